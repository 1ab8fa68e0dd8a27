#include "LibraryFont.h"

#include "FontMapper.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>

namespace quillet {

namespace {

// The printable ASCII of a name, without '-' and '"' (which XLFD and BDF strings reserve), trimmed.
std::string asciiName(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '-' && c != '"') {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out.substr(std::min(out.find_first_not_of(' '), out.size()));
}

} // namespace

int baselineByRule(const GlyphParams& params) {
    const int cell = params.logFont.lfHeight > 0 ? params.logFont.lfHeight : params.height;
    const long long baseline =
        static_cast<long long>(params.yOffset) + (static_cast<long long>(cell) * 7 + 4) / 8;
    return static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
}

LibraryFont libraryFontByRule(const GlyphParams& params) {
    LibraryFont font;
    font.baseline = baselineByRule(params);
    font.faceName = utf16ToUtf8(params.logFont.faceName());
    const std::string face = asciiName(font.faceName);
    font.family = face.empty() ? "Unknown" : face;
    font.bold = params.logFont.lfWeight >= 600;
    font.italic = params.logFont.lfItalic != 0;
    return font;
}

LibraryFont lookUpLibraryFont(const GlyphParams& params, const std::filesystem::path& libraryFolder) {
    LibraryFont font = libraryFontByRule(params);
    auto choice = mapLibraryFont(params.logFont, libraryFolder);
    if (!choice || choice->match == FontMatch::Fallback) {
        return font;
    }
    const std::string family = asciiName(choice->family);
    if (!family.empty() && family.size() == choice->family.size()) {
        font.family = family;
    }
    Rasteriser rasteriser;
    if (!rasteriser.selectFont(params.logFont, *choice) || rasteriser.currentSizing() == nullptr) {
        return font;
    }
    const long long baseline = static_cast<long long>(params.yOffset) + rasteriser.currentSizing()->ascent;
    font.baseline = static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
    font.spaces = fontSpaceAdvances(rasteriser, params);
    return font;
}

} // namespace quillet

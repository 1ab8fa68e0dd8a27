/*
 * Describes a library's font from its header alone, then, where the font mapper finds a real
 * match, adds the family and the base line and space advances read through a rasteriser.
 */
#include "LibraryFont.h"

#include "FontMapper.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>

namespace quillet {

int baselineByRule(const GlyphParams& params) {
    const int cell = params.logFont.lfHeight > 0 ? params.logFont.lfHeight : params.height;
    // Adding 4 before the division rounds to nearest: a cell of 12 gives (84 + 4) / 8 = 11 for
    // 10.5.
    const long long baseline =
        static_cast<long long>(params.yOffset) + (static_cast<long long>(cell) * 7 + 4) / 8;
    return static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
}

LibraryFont libraryFontByRule(const GlyphParams& params) {
    LibraryFont font;
    font.baseline = baselineByRule(params);
    font.faceName = utf16ToUtf8(params.logFont.faceName());
    font.bold = params.logFont.lfWeight >= 600;
    font.italic = params.logFont.lfItalic != 0;
    return font;
}

LibraryFont lookUpLibraryFont(const GlyphParams& params, const std::filesystem::path& libraryFolder) {
    LibraryFont font = libraryFontByRule(params);
    auto choice = mapLibraryFont(params.logFont, libraryFolder);
    // A fallback is a different font, so its metrics are not used.
    if (!choice || choice->match == FontMatch::Fallback) {
        return font;
    }
    font.installedFamily = choice->family;
    Rasteriser rasteriser;
    // The family found above stays set, while the base line remains the rule's and spaces stays
    // empty.
    if (!rasteriser.selectFont(params.logFont, *choice) || rasteriser.currentSizing() == nullptr) {
        return font;
    }
    const long long baseline = static_cast<long long>(params.yOffset) + rasteriser.currentSizing()->ascent;
    font.baseline = static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
    font.spaces = fontSpaceAdvances(rasteriser, params);
    return font;
}

} // namespace quillet

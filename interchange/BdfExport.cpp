#include "BdfExport.h"

#include "FontMapper.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>
#include <cstdio>

namespace quillet::interchange {

namespace {

// BDF strings are in double quotes; a quote inside one is written twice.
std::string bdfString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// The family as an XLFD field: no '-' (the field separator), no '"', no line breaks.
std::string xlfdField(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += (c == '-' || c == '"' || c == '\n' || c == '\r') ? ' ' : c;
    }
    return out.empty() ? "Unknown" : out;
}

void appendNumberLine(std::string& out, const char* key, long long a) {
    out += key;
    out += ' ';
    out += std::to_string(a);
    out += '\n';
}

} // namespace

int baselineByRule(const GlyphParams& params) {
    const int cell = params.logFont.lfHeight > 0 ? params.logFont.lfHeight : params.height;
    const long long baseline =
        static_cast<long long>(params.yOffset) + (static_cast<long long>(cell) * 7 + 4) / 8;
    return static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
}

int baselineFromFont(const GlyphParams& params, const std::filesystem::path& libraryFolder) {
    auto choice = mapLibraryFont(params.logFont, libraryFolder);
    if (!choice || choice->match == FontMatch::Fallback) {
        return baselineByRule(params);
    }
    Rasteriser rasteriser;
    if (!rasteriser.selectFont(params.logFont, *choice) || rasteriser.currentSizing() == nullptr) {
        return baselineByRule(params);
    }
    const long long baseline = static_cast<long long>(params.yOffset) + rasteriser.currentSizing()->ascent;
    return static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
}

std::string formatBdf(const GlyphParams& params, int ascent, const std::vector<BdfGlyph>& glyphs) {
    const int width = params.width;
    const int height = params.height;
    const int descent = height - ascent;
    const std::string family = utf16ToUtf8(params.logFont.faceName());
    const bool bold = params.logFont.lfWeight >= 600;
    const bool italic = params.logFont.lfItalic != 0;
    const std::string weightName = bold ? "Bold" : "Medium";
    const std::string slant = italic ? "I" : "R";

    std::string out;
    const std::size_t bytesPerRow = calcBytesPerRow(width);
    out.reserve(1024 + glyphs.size() * (96 + static_cast<std::size_t>(height) * (bytesPerRow * 2 + 1)));
    out += "STARTFONT 2.1\n";
    // Pixel size = the cell height at 72 dots per inch, so that a point is a dot.
    out += "FONT -Quillet-" + xlfdField(family) + "-" + weightName + "-" + slant + "-Normal--" +
           std::to_string(height) + "-" + std::to_string(height * 10) + "-72-72-C-" +
           std::to_string(width * 10) + "-ISO10646-1\n";
    out += "SIZE " + std::to_string(height) + " 72 72\n";
    out += "FONTBOUNDINGBOX " + std::to_string(width) + " " + std::to_string(height) + " 0 " +
           std::to_string(-descent) + "\n";
    out += "STARTPROPERTIES 15\n";
    out += "FOUNDRY \"Quillet\"\n";
    out += "FAMILY_NAME " + bdfString(family) + "\n";
    out += "WEIGHT_NAME " + bdfString(weightName) + "\n";
    out += "SLANT " + bdfString(slant) + "\n";
    out += "SETWIDTH_NAME \"Normal\"\n";
    appendNumberLine(out, "PIXEL_SIZE", height);
    appendNumberLine(out, "POINT_SIZE", height * 10);
    appendNumberLine(out, "RESOLUTION_X", 72);
    appendNumberLine(out, "RESOLUTION_Y", 72);
    out += "SPACING \"C\"\n";
    appendNumberLine(out, "AVERAGE_WIDTH", width * 10);
    out += "CHARSET_REGISTRY \"ISO10646\"\n";
    out += "CHARSET_ENCODING \"1\"\n";
    appendNumberLine(out, "FONT_ASCENT", ascent);
    appendNumberLine(out, "FONT_DESCENT", descent);
    out += "ENDPROPERTIES\n";
    appendNumberLine(out, "CHARS", static_cast<long long>(glyphs.size()));

    const std::string swidth =
        "SWIDTH " + std::to_string(height > 0 ? (width * 1000 + height / 2) / height : 0) + " 0\n";
    const std::string dwidth = "DWIDTH " + std::to_string(width) + " 0\n";
    const std::string bbx = "BBX " + std::to_string(width) + " " + std::to_string(height) + " 0 " +
                            std::to_string(-descent) + "\n";
    static constexpr char kHex[] = "0123456789ABCDEF";
    char name[32];
    for (const BdfGlyph& g : glyphs) {
        std::snprintf(name, sizeof name, "STARTCHAR uni%04X\n", static_cast<unsigned>(g.code));
        out += name;
        appendNumberLine(out, "ENCODING", g.code);
        out += swidth;
        out += dwidth;
        out += bbx;
        out += "BITMAP\n";
        for (int y = 0; y < height; ++y) {
            const auto row = g.glyph.row(y);
            for (std::size_t b = 0; b < bytesPerRow; ++b) {
                std::uint8_t byte = b < row.size() ? row[b] : 0;
                // The padding bits stay out of the font: its glyphs are exactly the width wide.
                if (b + 1 == bytesPerRow) {
                    byte &= g.glyph.lastByteMask();
                }
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            }
            out += '\n';
        }
        out += "ENDCHAR\n";
    }
    out += "ENDFONT\n";
    return out;
}

} // namespace quillet::interchange

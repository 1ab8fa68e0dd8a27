/*
 * Builds the text of a BDF 2.1 font from a library's parameters and a list of glyphs, and works
 * out two values such a font needs: where the baseline lies in the cell and which family name to
 * print. Both first ask the font mapper for the library's font and, when it gives no match or only
 * a fallback, use the library's own parameters instead. formatBdf calls neither: it takes ascent
 * and family ready made from its BdfFont. It measures the advances first, because the header
 * prints their average before any glyph is written.
 */
#include "BdfExport.h"

#include "FontMapper.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>
#include <cstdio>

namespace quillet::interchange {

namespace {

// BDF strings are in double quotes on one line; a quote inside one is written twice, and a control
// character (a line break would end the property and start a keyword of the face name's choosing)
// becomes a space.
std::string bdfString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte matters: as a signed char, the bytes of UTF-8 text from 0x80 up would
        // be negative, pass the < 0x20 test and turn into spaces.
        out += byte < 0x20 || byte == 0x7F ? ' ' : c;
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
        const auto byte = static_cast<unsigned char>(c);
        out += (c == '-' || c == '"' || byte < 0x20 || byte == 0x7F) ? ' ' : c;
    }
    // An empty field would leave two adjacent hyphens in the FONT line, so empty text gets a
    // placeholder.
    return out.empty() ? "Unknown" : out;
}

void appendNumberLine(std::string& out, const char* key, long long a) {
    out += key;
    out += ' ';
    out += std::to_string(a);
    out += '\n';
}

} // namespace

// Puts the baseline seven eighths of the way down the cell, rounded to nearest, then moves it by
// yOffset. A cell of 12 gives (84 + 4) / 8 = 11, one of 16 gives 14. A font height of zero or less
// is replaced by the glyph height, and the clamp keeps the result within 0 to height.
int baselineByRule(const GlyphParams& params) {
    const int cell = params.logFont.lfHeight > 0 ? params.logFont.lfHeight : params.height;
    const long long baseline =
        static_cast<long long>(params.yOffset) + (static_cast<long long>(cell) * 7 + 4) / 8;
    return static_cast<int>(std::clamp<long long>(baseline, 0, params.height));
}

// Uses the ascent measured from the selected font, with the same offset and clamp as
// baselineByRule, which answers whenever the font can't be mapped, selected or sized.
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

std::string bdfFamilyName(const GlyphParams& params, const std::filesystem::path& libraryFolder) {
    const auto ascii = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F && c != '-' && c != '"') {
                out += c;
            }
        }
        // Trailing spaces go first, then leading ones. For an empty string find_first_not_of gives
        // npos, which substr would reject by throwing, so min caps it at the size.
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        return out.substr(std::min(out.find_first_not_of(' '), out.size()));
    };
    if (auto choice = mapLibraryFont(params.logFont, libraryFolder);
        choice && choice->match != FontMatch::Fallback) {
        const std::string family = ascii(choice->family);
        // Equal sizes mean the filter removed nothing. A family with a non-ASCII byte, hyphen or
        // quote is passed over whole rather than printed with gaps; the face name below is taken
        // even if filtering shortened it.
        if (!family.empty() && family.size() == choice->family.size()) {
            return family;
        }
    }
    const std::string face = ascii(utf16ToUtf8(params.logFont.faceName()));
    return face.empty() ? "Unknown" : face;
}

std::string formatBdf(const GlyphParams& params, const BdfFont& font, const std::vector<BdfGlyph>& glyphs) {
    const int width = params.width;
    const int height = params.height;
    const int ascent = font.ascent;
    // Ascent and descent add up to the cell height, so glyph boxes that start at -descent fill the
    // cell exactly.
    const int descent = height - ascent;
    const std::string& family = font.family;
    const std::string faceName = utf16ToUtf8(params.logFont.faceName());
    const bool bold = params.logFont.lfWeight >= 600;
    const bool italic = params.logFont.lfItalic != 0;
    const std::string weightName = bold ? "Bold" : "Medium";
    const std::string slant = italic ? "I" : "R";
    const bool proportional = font.advance != AdvanceMode::Cell;
    const AdvanceRule rule{font.advance, font.gap, font.spaces};
    std::vector<int> advances;
    advances.reserve(glyphs.size());
    // Advances of 8, 8 and 16 sum to 32 and average (320 + 1) / 3 = 107 tenths. An empty list uses
    // the cell width, which avoids dividing by zero.
    long long advanceSum = 0;
    for (const BdfGlyph& g : glyphs) {
        advances.push_back(glyphAdvance(g.glyph, g.code, rule));
        advanceSum += advances.back();
    }
    // Tenths of a pixel, as XLFD counts it.
    const long long averageWidth = glyphs.empty()
                                       ? width * 10LL
                                       : (advanceSum * 10 + static_cast<long long>(glyphs.size()) / 2) /
                                             static_cast<long long>(glyphs.size());

    std::string out;
    const std::size_t bytesPerRow = calcBytesPerRow(width);
    // An estimate that saves reallocations: a row takes two hex digits per byte and a line break.
    out.reserve(1024 + glyphs.size() * (96 + static_cast<std::size_t>(height) * (bytesPerRow * 2 + 1)));
    out += "STARTFONT 2.1\n";
    // Pixel size = the cell height at 72 dots per inch, so that a point is a dot.
    out += "FONT -Quillet-" + xlfdField(family) + "-" + weightName + "-" + slant + "-Normal--" +
           std::to_string(height) + "-" + std::to_string(height * 10) + "-72-72-" +
           (proportional ? "P" : "C") + "-" + std::to_string(averageWidth) + "-ISO10646-1\n";
    out += "SIZE " + std::to_string(height) + " 72 72\n";
    out += "FONTBOUNDINGBOX " + std::to_string(width) + " " + std::to_string(height) + " 0 " +
           std::to_string(-descent) + "\n";
    // This count must equal the lines written up to ENDPROPERTIES; adding or removing a property
    // means changing both numbers.
    out += "STARTPROPERTIES " + std::to_string(font.defaultChar ? 18 : 17) + "\n";
    out += "FOUNDRY \"Quillet\"\n";
    out += "FAMILY_NAME " + bdfString(family) + "\n";
    out += "QUILLET_FACE_NAME " + bdfString(faceName) + "\n";
    out += "WEIGHT_NAME " + bdfString(weightName) + "\n";
    out += "SLANT " + bdfString(slant) + "\n";
    out += "SETWIDTH_NAME \"Normal\"\n";
    appendNumberLine(out, "PIXEL_SIZE", height);
    appendNumberLine(out, "POINT_SIZE", height * 10);
    appendNumberLine(out, "RESOLUTION_X", 72);
    appendNumberLine(out, "RESOLUTION_Y", 72);
    out += proportional ? "SPACING \"P\"\n" : "SPACING \"C\"\n";
    appendNumberLine(out, "AVERAGE_WIDTH", averageWidth);
    out += "QUILLET_ADVANCE " + bdfString(advanceModeName(font.advance)) + "\n";
    out += "CHARSET_REGISTRY \"ISO10646\"\n";
    out += "CHARSET_ENCODING \"1\"\n";
    appendNumberLine(out, "FONT_ASCENT", ascent);
    appendNumberLine(out, "FONT_DESCENT", descent);
    if (font.defaultChar) {
        appendNumberLine(out, "DEFAULT_CHAR", *font.defaultChar);
    }
    out += "ENDPROPERTIES\n";
    appendNumberLine(out, "CHARS", static_cast<long long>(glyphs.size()));

    // SWIDTH in thousandths of the pixel size.
    const auto swidth = [height](int advance) {
        // Rounded to nearest: advance 8 at height 16 gives (8000 + 8) / 16 = 500.
        return "SWIDTH " + std::to_string(height > 0 ? (advance * 1000 + height / 2) / height : 0) + " 0\n";
    };
    // A glyph's bitmap is the cell, or under AdvanceMode::Half the left half of it for a half-width
    // character.
    const auto bbx = [&](int bitmapWidth) {
        return "BBX " + std::to_string(bitmapWidth) + " " + std::to_string(height) + " 0 " +
               std::to_string(-descent) + "\n";
    };
    static constexpr char kHex[] = "0123456789ABCDEF";
    char name[32];
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const BdfGlyph& g = glyphs[i];
        std::snprintf(name, sizeof name, "STARTCHAR uni%04X\n", static_cast<unsigned>(g.code));
        out += name;
        appendNumberLine(out, "ENCODING", g.code);
        out += swidth(advances[i]);
        out += "DWIDTH " + std::to_string(advances[i]) + " 0\n";
        // May be narrower than the cell, so the row bytes, mask and BBX below all derive from this
        // width, not from the cell's.
        const int bitmapWidth = glyphBitmapWidth(width, g.code, font.advance);
        const std::size_t bitmapRowBytes = calcBytesPerRow(bitmapWidth);
        // The padding bits stay out of the font: its glyphs are exactly their width wide.
        const std::uint8_t lastMask = GlyphBitmap::leadingColumns(bitmapWidth % 8 == 0 ? 8 : bitmapWidth % 8);
        out += bbx(bitmapWidth);
        out += "BITMAP\n";
        for (int y = 0; y < height; ++y) {
            const auto row = g.glyph.row(y);
            for (std::size_t b = 0; b < bitmapRowBytes; ++b) {
                // A row shorter than the bitmap is filled up with blank bytes, so each line has
                // the length BBX implies.
                std::uint8_t byte = b < row.size() ? row[b] : 0;
                // A width of 12 takes two bytes, and only the four leading columns of the second
                // are kept.
                if (b + 1 == bitmapRowBytes) {
                    byte &= lastMask;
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

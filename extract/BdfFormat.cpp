// The BDF output: a BDF 2.1 font of one character per glyph, ENCODING its Unicode code (the CHARSET is
// ISO10646-1), every character the whole cell (BBX the cell's width, or the columns the advance rule keeps
// where it gives a character half the cell), DWIDTH its advance (SPACING "P" for any rule but cell), the
// rows exactly the record's dots with the padding bits cleared. The rule is named in the property
// QUILLET_ADVANCE. Every quoted property is one line: a line break or other control character of the face
// name becomes a space.

#include "Formats.h"
#include "OutputFormat.h"
#include "OutputText.h"

#include <algorithm>
#include <cstdio>

namespace quillet {

namespace {

constexpr std::string_view kBdfOptions[] = {"--advance", "--gap", "--default-char", "--ascent",
                                            "--keep-fillers"};

// BDF strings are in double quotes on one line; a quote inside one is written twice, and a control
// character (a line break would end the property and start a keyword of the face name's choosing)
// becomes a space.
std::string bdfString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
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
    return out.empty() ? "Unknown" : out;
}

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

// The family FAMILY_NAME and FONT name, in ASCII as other tools read it: the installed family the header's
// font maps to (the font that made the glyphs) where it is all ASCII, else the ASCII of the face name,
// else "Unknown".
std::string familyName(const LibraryFont& font) {
    const std::string installed = asciiName(font.installedFamily);
    if (!installed.empty() && installed.size() == font.installedFamily.size()) {
        return installed;
    }
    const std::string face = asciiName(font.faceName);
    return face.empty() ? "Unknown" : face;
}

std::string numberLine(const char* key, long long value) {
    return std::string(key) + " " + std::to_string(value) + "\n";
}

std::string properties(const FontModel& model, const GlyphSet& set, long long averageWidth) {
    const LibraryFont& font = model.libraryFont();
    const int height = model.lineHeight();
    const bool proportional = model.advanceRule().mode != AdvanceMode::Cell;
    const std::string family = familyName(font);
    const std::string weightName = font.bold ? "Bold" : "Medium";
    const std::string slant = font.italic ? "I" : "R";
    std::string out = "STARTFONT 2.1\n";
    // Pixel size = the cell height at 72 dots per inch, so that a point is a dot.
    out += "FONT -Quillet-" + xlfdField(family) + "-" + weightName + "-" + slant + "-Normal--" +
           std::to_string(height) + "-" + std::to_string(height * 10) + "-72-72-" +
           (proportional ? "P" : "C") + "-" + std::to_string(averageWidth) + "-ISO10646-1\n";
    out += "SIZE " + std::to_string(height) + " 72 72\n";
    out += "FONTBOUNDINGBOX " + std::to_string(model.geometry().width) + " " + std::to_string(height) +
           " 0 " + std::to_string(-model.descent()) + "\n";
    const auto defaultGlyph = model.defaultGlyph();
    out += "STARTPROPERTIES " + std::to_string(defaultGlyph ? 18 : 17) + "\n";
    out += "FOUNDRY \"Quillet\"\n";
    out += "FAMILY_NAME " + bdfString(family) + "\n";
    out += "QUILLET_FACE_NAME " + bdfString(font.faceName) + "\n";
    out += "WEIGHT_NAME " + bdfString(weightName) + "\n";
    out += "SLANT " + bdfString(slant) + "\n";
    out += "SETWIDTH_NAME \"Normal\"\n";
    out += numberLine("PIXEL_SIZE", height);
    out += numberLine("POINT_SIZE", height * 10);
    out += numberLine("RESOLUTION_X", 72);
    out += numberLine("RESOLUTION_Y", 72);
    out += proportional ? "SPACING \"P\"\n" : "SPACING \"C\"\n";
    out += numberLine("AVERAGE_WIDTH", averageWidth);
    out += "QUILLET_ADVANCE " + bdfString(advanceModeName(model.advanceRule().mode)) + "\n";
    out += "CHARSET_REGISTRY \"ISO10646\"\n";
    out += "CHARSET_ENCODING \"1\"\n";
    out += numberLine("FONT_ASCENT", model.baseline());
    out += numberLine("FONT_DESCENT", model.descent());
    if (defaultGlyph) {
        out += numberLine("DEFAULT_CHAR", model.glyph(*defaultGlyph).code);
    }
    out += "ENDPROPERTIES\n";
    out += numberLine("CHARS", static_cast<long long>(set.entries.size()));
    return out;
}

std::string character(const FontModel& model, const FontGlyph& glyph) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const int height = model.lineHeight();
    char name[32];
    std::snprintf(name, sizeof name, "STARTCHAR uni%04X\n", static_cast<unsigned>(glyph.code));
    std::string out = name;
    out += numberLine("ENCODING", glyph.code);
    // SWIDTH in thousandths of the pixel size.
    out += "SWIDTH " + std::to_string(height > 0 ? (glyph.advance * 1000 + height / 2) / height : 0) + " 0\n";
    out += "DWIDTH " + std::to_string(glyph.advance) + " 0\n";
    out += "BBX " + std::to_string(glyph.columns) + " " + std::to_string(height) + " 0 " +
           std::to_string(-model.descent()) + "\n";
    out += "BITMAP\n";
    const std::size_t rowBytes = calcBytesPerRow(glyph.columns);
    const std::size_t recordRowBytes = model.geometry().bytesPerRow;
    // The padding bits stay out of the font: its glyphs are exactly their width wide.
    const std::uint8_t lastMask = GlyphBitmap::leadingColumns(glyph.columns % 8 == 0 ? 8 : glyph.columns % 8);
    for (int y = 0; y < height; ++y) {
        const auto row = glyph.record.subspan(static_cast<std::size_t>(y) * recordRowBytes, recordRowBytes);
        for (std::size_t b = 0; b < rowBytes; ++b) {
            std::uint8_t byte = b < row.size() ? row[b] : 0;
            if (b + 1 == rowBytes) {
                byte &= lastMask;
            }
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
        out += '\n';
    }
    return out + "ENDCHAR\n";
}

class BdfFormat final : public OutputFormat {
public:
    const FormatRow& row() const override {
        static const FormatRow row{"--bdf",
                                   "BDF 字体",
                                   "BDF 字体",
                                   "BDF 字体 (*.bdf)",
                                   "FontLib.bdf",
                                   kBdfOptions,
                                   {},
                                   AdvanceMode::Cell,
                                   true,
                                   "BDF 2.1 点阵字体 (ENCODING 为 Unicode 码)"};
        return row;
    }

    // Control characters are characters of the encoding; surrogate halves are none.
    GlyphSelection selection(const FormatSettings& settings) const override {
        GlyphSelection selection = fontSelection(settings);
        selection.charactersOnly = false;
        selection.surrogatesOut = true;
        return selection;
    }

    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings&, OutputPlan& plan,
                       const PlannedFiles& files) const override {
        long long advanceSum = 0;
        for (const GlyphSet::Entry& entry : set.entries) {
            advanceSum += model.glyph(entry.glyph).advance;
        }
        // Tenths of a pixel, as XLFD counts it.
        const auto count = static_cast<long long>(set.entries.size());
        const long long averageWidth = (advanceSum * 10 + count / 2) / count;
        OutputStream out(plan.file(files.ids.front()));
        out << properties(model, set, averageWidth);
        for (const GlyphSet::Entry& entry : set.entries) {
            out << character(model, model.glyph(entry.glyph));
        }
        out << "ENDFONT\n";
        return out.finish();
    }
};

} // namespace

const OutputFormat& bdfFormat() {
    static const BdfFormat format;
    return format;
}

} // namespace quillet

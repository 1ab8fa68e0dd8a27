// The extraction as C: a header declaring the glyph table and a source defining it, both plain C99 that
// also compiles as C++ and on targets whose int has 16 bits. The codes go out ascending so that
// PREFIX_glyph can search them by halves.
//
// The header's macros are upper case (PREFIX_WIDTH for the prefix "font" is FONT_WIDTH) and describe the
// layout for #if and static assertions; where the prefix is not upper case already, the names of earlier
// versions (font_WIDTH, font_HEIGHT, font_GLYPH_BYTES, font_COUNT) stay as aliases. The table holds
// characters only: control characters and surrogate halves are left out.

#include "CFormat.h"

#include "CNames.h"
#include "CodeText.h"
#include "Formats.h"
#include "OutputFormat.h"
#include "OutputText.h"
#include "Utf.h"

#include <algorithm>

namespace quillet {

namespace {

// The largest object some targets take (AVR refuses any one over 32 KB) and what a 16-bit int holds.
constexpr std::size_t kLargestObject = 32767;

// --sorted changes nothing: the table is always in code order, so that PREFIX_glyph can search it.
constexpr std::string_view kCOptions[] = {"--scan",   "--bit-order",    "--invert",
                                          "--sorted", "--default-char", "--advance",
                                          "--gap",    "--ascent",       "--keep-fillers"};

Result<void> applyIndex(FormatSettings& settings, std::string_view word, std::string_view value) {
    if (!optionChoice(value, "unicode|gb2312")) {
        return notAChoice(word, "unicode|gb2312", value);
    }
    return keepOwnOption(settings, word, value);
}

Result<void> applySection(FormatSettings& settings, std::string_view word, std::string_view value) {
    if (!isCSectionName(value)) {
        return makeError(ErrorKind::Usage,
                         std::string(word) +
                             " 只能由字母、数字、'_'、'.' 和 '$' 组成 (至多 64 个): " + std::string(value));
    }
    return keepOwnOption(settings, word, value);
}

constexpr FormatOption kCOwnOptions[] = {
    {"--c-name", "PREFIX", keepName},
    {"--c-drawings", "", keepOwnOption},
    {"--c-index", "unicode|gb2312", applyIndex},
    {"--c-progmem", "", keepOwnOption},
    {"--c-section", "NAME", applySection},
};

// What the table is keyed by: --c-index.
GlyphKey keyOf(const FormatSettings& settings) {
    return optionChoice(settings.value("--c-index"), "unicode|gb2312") == 1 ? GlyphKey::Gb2312
                                                                            : GlyphKey::Unicode;
}

std::string define(const std::string& name, const std::string& value) {
    return "#define " + name + " " + value + "\n";
}

const char* scanName(ScanLayout scan) {
    switch (scan) {
    case ScanLayout::Rows:
        return "rows";
    case ScanLayout::Columns:
        return "columns";
    case ScanLayout::Pages:
        return "pages";
    }
    return "";
}

std::string layoutComment(const GlyphLayout& l) {
    std::string text = "Scanned by ";
    text += scanName(l.scan);
    text += l.scan == ScanLayout::Rows ? ", the leftmost" : ", the topmost";
    text += l.bitOrder == BitOrder::Msb ? " pixel of each byte in bit 7" : " pixel of each byte in bit 0";
    text += l.ink == Ink::One ? ", ink 1." : ", ink 0.";
    return text;
}

// Everything one pair of files is written from.
struct CTableShape {
    const FontModel& model;
    const GlyphSet& set;
    const FormatSettings& settings;
    std::string p; // the prefix
    std::string P; // its upper case
    std::size_t glyphBytes = 0;
    std::size_t count = 0;
    // With program memory the glyphs go into arrays of at most kLargestObject bytes, chunk glyphs each.
    std::size_t chunk = 0;
    std::size_t chunks() const { return chunk == 0 ? 1 : (count + chunk - 1) / chunk; }
    bool split() const { return chunks() > 1; }
    bool advances() const { return advanceFor(cFormat(), settings) != AdvanceMode::Cell; }
    bool gb2312() const { return keyOf(settings) == GlyphKey::Gb2312; }
};

// The storage macros the tables are defined with: program memory on AVR when asked, a section where
// asked, otherwise nothing beyond const.
std::string storageMacros(const FormatSettings& settings, const std::string& P) {
    std::string plain;
    const std::string section(settings.value("--c-section"));
    if (section.empty()) {
        plain += define(P + "_STORAGE", "");
    } else {
        plain += "#if defined(__GNUC__)\n";
        plain += define(P + "_STORAGE", "__attribute__((section(\"" + section + "\")))");
        plain += "#else\n";
        plain += define(P + "_STORAGE", "");
        plain += "#endif\n";
    }
    plain += define(P + "_READ_BYTE(address)", "(*(const uint8_t *)(address))");
    plain += define(P + "_READ_CODE(address)", "(*(const uint16_t *)(address))");
    if (!settings.has("--c-progmem")) {
        return plain;
    }
    std::string h = "/* On AVR the tables are in program memory: read a glyph's bytes with " + P +
                    "_READ_BYTE(address).\n   Elsewhere they are plain const data. */\n";
    h += "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n";
    h += define(P + "_STORAGE", "PROGMEM");
    h += define(P + "_READ_BYTE(address)", "pgm_read_byte(address)");
    h += define(P + "_READ_CODE(address)", "pgm_read_word(address)");
    h += "#else\n" + plain + "#endif\n";
    return h;
}

std::string layoutMacros(const CTableShape& t) {
    const std::string& P = t.P;
    const GlyphLayout& layout = t.model.layout();
    const AdvanceMode advance = advanceFor(cFormat(), t.settings);
    std::string h = "\n/* The layout, for #if and static assertions: " + P + "_SCAN is one of the three " +
                    P + "_SCAN_ values,\n   " + P + "_MSB_FIRST 1 when a byte's first pixel is in bit 7, " +
                    P + "_INK the value of an ink bit\n   (bits that hold no pixel are always blank). */\n";
    h += define(P + "_SCAN_ROWS", "0");
    h += define(P + "_SCAN_COLUMNS", "1");
    h += define(P + "_SCAN_PAGES", "2");
    h += define(P + "_SCAN", P + (layout.scan == ScanLayout::Rows      ? "_SCAN_ROWS"
                                  : layout.scan == ScanLayout::Columns ? "_SCAN_COLUMNS"
                                                                       : "_SCAN_PAGES"));
    h += define(P + "_MSB_FIRST", layout.bitOrder == BitOrder::Msb ? "1" : "0");
    h += define(P + "_INK", layout.ink == Ink::One ? "1" : "0");
    h += define(P + "_INDEX_GB2312", t.gb2312() ? "1" : "0");
    h += define(P + "_ADVANCE_CELL", "0");
    h += define(P + "_ADVANCE_INK", "1");
    h += define(P + "_ADVANCE_HALF", "2");
    h += define(P + "_ADVANCE_AUTO", "3");
    h += define(P + "_ADVANCE", P + "_ADVANCE_" + macroCase(advanceModeName(advance)));
    h += "/* The base line lies below row " + P + "_BASELINE - 1: " + P + "_ASCENT rows above it, " + P +
         "_DESCENT below. */\n";
    h += define(P + "_BASELINE", std::to_string(t.model.baseline()));
    h += define(P + "_ASCENT", std::to_string(t.model.baseline()));
    h += define(P + "_DESCENT", std::to_string(t.model.descent()));
    if (t.settings.defaultChar) {
        h += define(P + "_DEFAULT_CHAR", hex4(*t.settings.defaultChar));
    }
    return h;
}

std::string headerText(const CTableShape& t, const std::string& intro) {
    const std::string& p = t.p;
    const std::string& P = t.P;
    const GlyphGeometry& g = t.model.geometry();
    const std::string guard = P + "_H_INCLUDED";
    std::string h = intro;
    h += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
    h += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    h += define(P + "_WIDTH", std::to_string(g.width));
    h += define(P + "_HEIGHT", std::to_string(g.height));
    h += define(P + "_GLYPH_BYTES", std::to_string(t.glyphBytes));
    h += define(P + "_COUNT", std::to_string(t.count));
    // The table's size worked out here, unsigned long: COUNT * GLYPH_BYTES overflows a 16-bit int.
    h += define(P + "_TABLE_BYTES", std::to_string(t.count * t.glyphBytes) + "UL");
    h += layoutMacros(t);
    if (P != p) {
        h += "\n/* The names earlier versions declared. */\n";
        for (const char* name : {"_WIDTH", "_HEIGHT", "_GLYPH_BYTES", "_COUNT"}) {
            h += define(p + name, P + name);
        }
    }
    h += "\n" + storageMacros(t.settings, P) + "\n";
    h += t.gb2312()
             ? "/* The characters' GB2312 codes, lead byte high (0xB0A1 for the bytes B0 A1), ASCII as "
               "itself;\n   ascending and distinct. */\n"
             : "/* The characters' UTF-16 code units, ascending and distinct. */\n";
    h += "extern const uint16_t " + p + "_codes[" + P + "_COUNT];\n";
    if (t.split()) {
        h += "/* The glyphs are in " + std::to_string(t.chunks()) + " arrays of at most " +
             std::to_string(t.chunk) + " glyphs (no object over 32 KB):\n   find one with " + p +
             "_glyph(). */\n";
    } else {
        h += "/* The glyph of " + p + "_codes[i] at " + p + "_glyphs[i * " + P + "_GLYPH_BYTES]. */\n";
        h += "extern const uint8_t " + p + "_glyphs[" + P + "_TABLE_BYTES];\n";
    }
    h += "\n";
    h += t.gb2312()
             ? "/* The glyph of a GB2312 code, found by binary search; NULL when the table does not hold "
               "it. */\n"
             : "/* The glyph of a code point, found by binary search; NULL when the table does not hold "
               "it (always\n   above U+FFFF). */\n";
    if (t.advances()) {
        h += "/* How far the pen moves after " + p + "_codes[i], in pixels. */\n";
        h += "extern const uint8_t " + p + "_advance[" + P + "_COUNT];\n\n";
    }
    h += "const uint8_t *" + p + "_glyph(uint32_t code);\n";
    if (t.settings.defaultChar) {
        h += "/* The same, but the glyph of " + P + "_DEFAULT_CHAR for a code the table does not hold. */\n";
        h += "const uint8_t *" + p + "_glyph_or_default(uint32_t code);\n";
    }
    h += "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
    return h;
}

void writeCodes(OutputStream& c, const CTableShape& t) {
    c << "const uint16_t " << t.p << "_codes[" << t.P << "_COUNT] " << t.P << "_STORAGE = {\n";
    {
        CArrayLines lines(c, 8);
        for (const GlyphSet::Entry& entry : t.set.entries) {
            lines.item(hex4(entry.key));
        }
    }
    c << "};\n\n";
}

void writeGlyphComment(OutputStream& c, const CTableShape& t, const FontGlyph& glyph) {
    std::string comment = "    /* U+" + hex4(glyph.code).substr(2);
    // A space or a line break on both sides: the character never joins the comment's own '*' or '/'.
    comment += commentCharacter(glyph.code);
    if (t.settings.has("--c-drawings")) {
        comment += "\n";
        const GlyphBitmap bitmap = t.model.bitmap(glyph);
        for (int y = 0; y < bitmap.height(); ++y) {
            comment += "       " + drawingRow(bitmap, y) + "\n";
        }
        comment += "    */\n";
    } else {
        comment += " */\n";
    }
    c << comment;
}

void writeGlyphs(OutputStream& c, const CTableShape& t) {
    const GlyphGeometry& g = t.model.geometry();
    const GlyphLayout& layout = t.model.layout();
    const std::size_t lineBytes = laidOutLineBytes(layout.scan, g.width, g.height);
    std::vector<std::uint8_t> laidOut(t.glyphBytes);
    for (std::size_t part = 0; part < t.chunks(); ++part) {
        const std::size_t first = part * (t.split() ? t.chunk : t.count);
        const std::size_t last = std::min(t.count, first + (t.split() ? t.chunk : t.count));
        if (t.split()) {
            c << "static const uint8_t " << t.p << "_glyphs_" << std::to_string(part) << "["
              << std::to_string((last - first) * t.glyphBytes) << "u] " << t.P << "_STORAGE = {\n";
        } else {
            c << "const uint8_t " << t.p << "_glyphs[" << t.P << "_TABLE_BYTES] " << t.P << "_STORAGE = {\n";
        }
        CArrayLines lines(c, lineBytes);
        for (std::size_t i = first; i < last; ++i) {
            const FontGlyph& glyph = t.model.glyph(t.set.entries[i].glyph);
            lines.endLine();
            writeGlyphComment(c, t, glyph);
            layOutGlyph(glyph.record, g.width, g.height, layout, laidOut);
            for (std::uint8_t byte : laidOut) {
                lines.item(hexByte(byte));
            }
        }
        lines.endLine();
        c << "};\n\n";
    }
}

void writeAdvances(OutputStream& c, const CTableShape& t) {
    c << "const uint8_t " << t.p << "_advance[" << t.P << "_COUNT] " << t.P << "_STORAGE = {\n";
    {
        CArrayLines lines(c, 16);
        for (const GlyphSet::Entry& entry : t.set.entries) {
            lines.item(std::to_string(t.model.glyph(entry.glyph).advance));
        }
    }
    c << "};\n\n";
}

// Where glyph i lies: in the one table, or in its chunk.
std::string glyphAddress(const CTableShape& t, const std::string& i) {
    if (!t.split()) {
        return "&" + t.p + "_glyphs[" + i + " * " + t.P + "_GLYPH_BYTES]";
    }
    return t.p + "_chunk(" + i + ")";
}

void writeLookup(OutputStream& c, const CTableShape& t) {
    const std::string& p = t.p;
    const std::string& P = t.P;
    if (t.split()) {
        c << "static const uint8_t *" << p << "_chunk(size_t i)\n{\n";
        c << "    switch (i / " << std::to_string(t.chunk) << "u) {\n";
        for (std::size_t part = 0; part + 1 < t.chunks(); ++part) {
            c << "    case " << std::to_string(part) << ":\n        return &" << p << "_glyphs_"
              << std::to_string(part) << "[(i % " << std::to_string(t.chunk) << "u) * " << P
              << "_GLYPH_BYTES];\n";
        }
        c << "    default:\n        return &" << p << "_glyphs_" << std::to_string(t.chunks() - 1) << "[(i % "
          << std::to_string(t.chunk) << "u) * " << P << "_GLYPH_BYTES];\n    }\n}\n\n";
    }
    c << "const uint8_t *" << p << "_glyph(uint32_t code)\n{\n";
    c << "    size_t low = 0;\n";
    c << "    size_t high = " << P << "_COUNT;\n";
    c << "    if (code > 0xFFFFu) {\n        return NULL;\n    }\n";
    c << "    while (low < high) {\n";
    c << "        size_t middle = low + (high - low) / 2;\n";
    c << "        if ((uint32_t)" << P << "_READ_CODE(&" << p << "_codes[middle]) < code) {\n";
    c << "            low = middle + 1;\n";
    c << "        } else {\n";
    c << "            high = middle;\n";
    c << "        }\n";
    c << "    }\n";
    c << "    if (low < (size_t)" << P << "_COUNT && (uint32_t)" << P << "_READ_CODE(&" << p
      << "_codes[low]) == code) {\n";
    c << "        return " << glyphAddress(t, "low") << ";\n";
    c << "    }\n";
    c << "    return NULL;\n";
    c << "}\n";
    if (const auto at = t.model.defaultGlyph(); t.settings.defaultChar && at) {
        std::size_t position = 0;
        for (std::size_t i = 0; i < t.count; ++i) {
            position = t.set.entries[i].glyph == *at ? i : position;
        }
        c << "\nconst uint8_t *" << p << "_glyph_or_default(uint32_t code)\n{\n";
        c << "    const uint8_t *glyph = " << p << "_glyph(code);\n";
        c << "    return glyph != NULL ? glyph : " << glyphAddress(t, std::to_string(position) + "u")
          << ";\n";
        c << "}\n";
    }
}

class CFormat final : public OutputFormat {
public:
    const FormatRow& row() const override {
        static const FormatRow row{"--c",        "C 源文件",
                                   "C 文件",     "C 源文件 (*.c)",
                                   "FontLib.c",  kCOptions,
                                   kCOwnOptions, AdvanceMode::Cell,
                                   true,         "C 源文件与头文件 (NAME.c 与 NAME.h), 按码查找字形"};
        return row;
    }

    GlyphSelection selection(const FormatSettings& settings) const override {
        GlyphSelection selection = fontSelection(settings);
        selection.key = keyOf(settings);
        return selection;
    }

    // The names are the prefix and more (PREFIX_codes): a keyword as a prefix only gets a warning.
    Result<void> prepare(FormatSettings& settings, const std::filesystem::path& path) const override {
        if (settings.name.empty()) {
            settings.name = cIdentifierFrom(path.stem().string());
        } else {
            if (!isCIdentifier(settings.name)) {
                return makeError(ErrorKind::Usage, "--c-name 应为 C 标识符: " + settings.name);
            }
            if (auto problem = cPrefixProblem(settings.name);
                problem && problem->kind == CPrefixProblem::Kind::Refused) {
                return makeError(ErrorKind::Usage, "--c-name: " + problem->message);
            }
        }
        // The option checks it too, but settings may come from elsewhere: the name goes into the header.
        if (const std::string_view section = settings.value("--c-section");
            !section.empty() && !isCSectionName(section)) {
            return makeError(ErrorKind::Usage,
                             "--c-section 只能由字母、数字、'_'、'.' 和 '$' 组成: " + std::string(section));
        }
        return {};
    }

    std::vector<std::string> symbols(const FormatSettings& settings) const override {
        const std::string& p = settings.name;
        return {p + "_codes", p + "_glyphs", p + "_advance", p + "_glyph", p + "_glyph_or_default"};
    }

    Result<PlannedFiles> plan(OutputPlan& plan, const std::filesystem::path& path) const override {
        if (path.empty()) {
            // Said as the plan says it of every other empty name.
            return makeError(ErrorKind::Usage, "C 源文件: 没有给出文件名");
        }
        auto headerPath = cHeaderPath(path);
        if (!headerPath) {
            return headerPath.error();
        }
        PlannedFiles files;
        files.ids.push_back(plan.addOutput(path, "C 源文件"));
        files.ids.push_back(plan.addOutput(*headerPath, "C 头文件", CommitWith::Previous));
        files.headerName = headerPath->filename().string();
        return files;
    }

    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings& settings,
                       OutputPlan& plan, const PlannedFiles& files) const override {
        const GlyphGeometry& g = model.geometry();
        CTableShape t{model, set, settings, settings.name, macroCase(settings.name)};
        t.glyphBytes = laidOutSize(model.layout().scan, g.width, g.height);
        t.count = set.entries.size();
        if (t.glyphBytes == 0) {
            return makeError(ErrorKind::Refused, "字形没有点阵数据，无法写出 C 数组");
        }
        if (settings.has("--c-progmem") && t.count * t.glyphBytes > kLargestObject) {
            t.chunk = kLargestObject / t.glyphBytes;
        }
        const std::string intro = "/* " + std::to_string(t.count) + " glyphs of " + std::to_string(g.width) +
                                  " x " + std::to_string(g.height) + " pixels, written by Quillet.\n   " +
                                  layoutComment(model.layout()) + " */\n";
        OutputStream h(plan.file(files.ids[1]));
        h << headerText(t, intro);
        if (auto written = h.finish(); !written) {
            return written;
        }
        OutputStream c(plan.file(files.ids[0]));
        c << intro << "#include \"" << files.headerName << "\"\n\n#include <stddef.h>\n\n";
        writeCodes(c, t);
        writeGlyphs(c, t);
        if (t.advances()) {
            writeAdvances(c, t);
        }
        writeLookup(c, t);
        return c.finish();
    }

    std::vector<std::string> notes(const FontModel& model, const GlyphSet& set,
                                   const FormatSettings& settings) const override {
        std::vector<std::string> notes;
        if (auto problem = cPrefixProblem(settings.name)) {
            notes.push_back("警告: " + problem->message);
        }
        const GlyphGeometry& g = model.geometry();
        const std::size_t bytes = set.entries.size() * laidOutSize(model.layout().scan, g.width, g.height);
        if (bytes > kLargestObject && !settings.has("--c-progmem")) {
            notes.push_back("C 字形表有 " + std::to_string(bytes) +
                            " 字节, 超过 32 KB: AVR 等目标不收这么大的数组, 可加 --c-progmem 分成多个数组");
        }
        // pgm_read_byte takes a 16-bit address: a table the linker puts past the first 64 KB of flash
        // reads as other bytes, and tables of more than 64 KB cannot all lie below it.
        const std::size_t tables =
            bytes + set.entries.size() * (2 + (advanceFor(cFormat(), settings) != AdvanceMode::Cell ? 1 : 0));
        if (settings.has("--c-progmem") && tables > 65535) {
            notes.push_back("C 表共 " + std::to_string(tables) +
                            " 字节, 超过 64 KB: AVR 的 pgm_read_byte 只读得到程序存储器的前 64 KB, "
                            "放在其后的字形读出来是错的");
        }
        if (set.entries.size() * 2 > kLargestObject) {
            notes.push_back("C 码表有 " + std::to_string(set.entries.size() * 2) +
                            " 字节, 超过 32 KB: AVR 等目标不收这么大的数组");
        }
        return notes;
    }
};

} // namespace

Result<std::filesystem::path> cHeaderPath(const std::filesystem::path& sourcePath) {
    std::filesystem::path headerPath = sourcePath;
    headerPath.replace_extension(".h");
    const std::string headerName = headerPath.filename().string();
    // "??=" and its kin are trigraphs even inside #include "" where a compiler reads them.
    bool trigraph = false;
    for (std::size_t at = headerName.find("??"); at != std::string::npos;
         at = headerName.find("??", at + 1)) {
        trigraph =
            trigraph || (at + 2 < headerName.size() &&
                         std::string_view("=(/)'<!>-").find(headerName[at + 2]) != std::string_view::npos);
    }
    if (sourcePath.empty() || headerPath == sourcePath || trigraph ||
        headerName.find_first_of("\"\\\n\r") != std::string::npos) {
        return makeError(ErrorKind::Invalid, "C 源文件名不可用: " + sourcePath.filename().string());
    }
    return headerPath;
}

const OutputFormat& cFormat() {
    static const CFormat format;
    return format;
}

} // namespace quillet

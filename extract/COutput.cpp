#include "COutput.h"

#include "CodeText.h"
#include "ExtractMessages.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "Gb2312.h"
#include "GlyphBitmap.h"
#include "Utf.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillet {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// "0xNN, " for every byte value.
constexpr auto kByteItems = [] {
    std::array<std::array<char, 6>, 256> items{};
    for (std::size_t b = 0; b < 256; ++b) {
        items[b] = {'0', 'x', kHexDigits[b >> 4], kHexDigits[b & 0xF], ',', ' '};
    }
    return items;
}();

bool isIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void appendHex4(std::string& out, std::uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHexDigits[(value >> shift) & 0xF]);
    }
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

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string layoutComment(const ExtractionResult& result) {
    const GlyphLayout& l = result.layout;
    const char* first = l.scan == ScanLayout::Rows ? "leftmost" : "topmost";
    std::string text = "Scanned by ";
    text += scanName(l.scan);
    text += ", the ";
    text += first;
    text += l.bitOrder == BitOrder::Msb ? " pixel of each byte in bit 7" : " pixel of each byte in bit 0";
    text += l.ink == Ink::One ? ", ink 1." : ", ink 0.";
    return text;
}

void appendDrawing(std::string& out, std::span<const std::uint8_t> record, const GlyphGeometry& g) {
    const GlyphBitmap glyph(g.width, g.height, record);
    for (int y = 0; y < glyph.height(); ++y) {
        out += "       ";
        out += drawingRow(glyph, y);
        out.push_back('\n');
    }
}

} // namespace

// Whether the unit may stand inside a C comment as itself. Control characters would break the line or
// the compiler's reading, surrogate halves and noncharacters have no UTF-8 of their own, and the
// direction and separator marks make compilers warn (or editors show the source other than it is).
bool isShowableInComment(char16_t unit) {
    if (isControlCharacter(unit)) {
        return false;
    }
    if (isSurrogate(unit)) {
        return false;
    }
    if ((unit >= 0xFDD0 && unit <= 0xFDEF) || unit >= 0xFFFE || unit == 0xFEFF) {
        return false;
    }
    if (unit == 0x061C || unit == 0x00AD || (unit >= 0x200B && unit <= 0x200F) ||
        (unit >= 0x2028 && unit <= 0x202E) || (unit >= 0x2060 && unit <= 0x206F) ||
        (unit >= 0xFFF9 && unit <= 0xFFFB)) {
        return false;
    }
    return true;
}

namespace {

// FNV-1a over the stem's bytes: stable across runs and machines, so a file keeps its prefix.
std::uint32_t stemHash(std::string_view stem) {
    std::uint32_t hash = 2166136261u;
    for (char c : stem) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// The integer types whose NAME_WIDTH <stdint.h> and <limits.h> define (C23): a prefix that upper-cases
// to one of them would redefine it with PREFIX_WIDTH.
bool isStandardWidthName(std::string_view upper) {
    static constexpr std::string_view kNames[] = {
        "CHAR",  "SCHAR",  "UCHAR",   "SHRT",   "USHRT",   "INT",        "UINT", "LONG",
        "ULONG", "LLONG",  "ULLONG",  "BOOL",   "PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR",
        "WINT",  "INTPTR", "UINTPTR", "INTMAX", "UINTMAX", "BITINT"};
    for (std::string_view name : kNames) {
        if (upper == name) {
            return true;
        }
    }
    for (std::string_view stem : {"INT", "UINT", "INT_LEAST", "UINT_LEAST", "INT_FAST", "UINT_FAST"}) {
        if (upper.substr(0, stem.size()) == stem) {
            const std::string_view bits = upper.substr(stem.size());
            if (bits == "8" || bits == "16" || bits == "32" || bits == "64") {
                return true;
            }
        }
    }
    return false;
}

bool isCKeyword(std::string_view name) {
    static constexpr std::string_view kKeywords[] = {
        "auto",         "break",    "case",     "char",      "const",     "continue",  "default",
        "do",           "double",   "else",     "enum",      "extern",    "float",     "for",
        "goto",         "if",       "inline",   "int",       "long",      "register",  "restrict",
        "return",       "short",    "signed",   "sizeof",    "static",    "struct",    "switch",
        "typedef",      "union",    "unsigned", "void",      "volatile",  "while",     "bool",
        "true",         "false",    "nullptr",  "alignas",   "alignof",   "constexpr", "static_assert",
        "thread_local", "typeof",   "class",    "namespace", "template",  "this",      "new",
        "delete",       "operator", "private",  "public",    "protected", "virtual",   "friend"};
    for (std::string_view keyword : kKeywords) {
        if (name == keyword) {
            return true;
        }
    }
    return false;
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

} // namespace

std::optional<CPrefixProblem> cPrefixProblem(std::string_view prefix) {
    const std::string upper = upperCase(std::string(prefix));
    if (isStandardWidthName(upper)) {
        return CPrefixProblem{CPrefixProblem::Kind::Refused,
                              "C 名称前缀 " + std::string(prefix) + " 会重新定义标准宏 " + upper + "_WIDTH"};
    }
    // Names the C library reserves: '_' before a capital or another '_' anywhere, E before a digit or
    // a capital (<errno.h>), SIG before a capital or '_' (<signal.h>), and for the functions and tables
    // is, to, str, mem and wcs before a small letter.
    const auto startsWith = [&](std::string_view text, std::string_view head) {
        return text.substr(0, head.size()) == head;
    };
    const auto after = [](std::string_view text, std::size_t at) {
        return at < text.size() ? text[at] : '\0';
    };
    bool reserved =
        prefix[0] == '_' ||
        (upper[0] == 'E' && (isUpper(after(upper, 1)) || (after(upper, 1) >= '0' && after(upper, 1) <= '9')));
    reserved = reserved || (startsWith(upper, "SIG") && (isUpper(after(upper, 3)) || after(upper, 3) == '_'));
    for (std::string_view head : {"is", "to", "str", "mem", "wcs"}) {
        reserved = reserved || (startsWith(prefix, head) && isLower(after(prefix, head.size())));
    }
    if (reserved) {
        return CPrefixProblem{CPrefixProblem::Kind::Warned,
                              "C 名称前缀 " + std::string(prefix) + " 生成的名字属于 C 库的保留名"};
    }
    if (isCKeyword(prefix)) {
        return CPrefixProblem{CPrefixProblem::Kind::Warned,
                              "C 名称前缀 " + std::string(prefix) + " 是关键字"};
    }
    return std::nullopt;
}

bool isCSectionName(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    for (char c : name) {
        if (!isIdentifierChar(c) && c != '.' && c != '$') {
            return false;
        }
    }
    return true;
}

std::string cIdentifierFrom(std::string_view stem) {
    std::string name;
    bool beyondAscii = false;
    for (char c : stem) {
        beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
        if (isIdentifierChar(c) && c != '_') {
            name.push_back(c);
        } else if (!name.empty() && name.back() != '_') {
            name.push_back('_');
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    if (name.empty()) {
        name = "font";
    } else if (name[0] >= '0' && name[0] <= '9') {
        name = "font_" + name;
    }
    if (beyondAscii) {
        const std::uint32_t hash = stemHash(stem);
        name += '_';
        for (int shift = 28; shift >= 0; shift -= 4) {
            name.push_back(kHexDigits[(hash >> shift) & 0xF]);
        }
    }
    if (auto problem = cPrefixProblem(name); problem && problem->kind == CPrefixProblem::Kind::Refused) {
        name += "_font";
    }
    return name;
}

bool isCIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char c : name) {
        if (!isIdentifierChar(c)) {
            return false;
        }
    }
    return true;
}

CTable cTable(const ExtractionResult& result, CIndex index) {
    CTable table;
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        const char16_t code = result.codes[i];
        if (isControlCharacter(code) || isSurrogate(code)) {
            table.notCharacters.push_back(code);
            continue;
        }
        if (index == CIndex::Unicode || code < 0x80) {
            table.entries.push_back({code, i});
            continue;
        }
        if (auto gb = unicodeToGb2312(code)) {
            // The value holds the lead byte low; firmware reads the lead byte first and shifts it high.
            const auto key = static_cast<std::uint16_t>(((*gb & 0xFFu) << 8) | (*gb >> 8));
            table.entries.push_back({key, i});
        } else {
            table.noIndexCode.push_back(code);
        }
    }
    std::sort(table.entries.begin(), table.entries.end(),
              [](const CTable::Entry& a, const CTable::Entry& b) { return a.key < b.key; });
    std::sort(table.notCharacters.begin(), table.notCharacters.end());
    std::sort(table.noIndexCode.begin(), table.noIndexCode.end());
    return table;
}

std::vector<std::string> cTableNotes(const CTable& table) {
    std::vector<std::string> notes;
    if (!table.notCharacters.empty()) {
        notes.push_back("C 文件不收控制字符和代理项, 略去 " + std::to_string(table.notCharacters.size()) +
                        " 个: " + formatCodeRuns(table.notCharacters, 8));
    }
    if (!table.noIndexCode.empty()) {
        notes.push_back(std::to_string(table.noIndexCode.size()) +
                        " 个字符没有 GB2312 编码, 不在 C 文件中: " + formatCodeRuns(table.noIndexCode, 8));
    }
    return notes;
}

namespace {

std::string define(const std::string& name, const std::string& value) {
    return "#define " + name + " " + value + "\n";
}

// The storage macros the tables are defined with: program memory on AVR when asked, a section where
// asked, otherwise nothing beyond const.
std::string storageMacros(const COptions& options, const std::string& P) {
    std::string plain;
    if (options.section.empty()) {
        plain += define(P + "_STORAGE", "");
    } else {
        plain += "#if defined(__GNUC__)\n";
        plain += define(P + "_STORAGE", "__attribute__((section(\"" + options.section + "\")))");
        plain += "#else\n";
        plain += define(P + "_STORAGE", "");
        plain += "#endif\n";
    }
    plain += define(P + "_READ_BYTE(address)", "(*(const uint8_t *)(address))");
    plain += define(P + "_READ_CODE(address)", "(*(const uint16_t *)(address))");
    if (!options.progmem) {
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

} // namespace

CFiles formatCFiles(const ExtractionResult& result, const COptions& options, std::string_view headerName) {
    const GlyphGeometry& g = result.geometry;
    const std::string& p = options.prefix;
    const std::string P = upperCase(p);
    const GlyphLayout& layout = result.layout;
    const std::size_t glyphBytes = laidOutSize(layout.scan, g.width, g.height);
    const CTable table = cTable(result, options.index);
    const std::size_t count = table.entries.size();
    std::vector<std::size_t> order;
    order.reserve(count);
    for (const CTable::Entry& entry : table.entries) {
        order.push_back(entry.at);
    }
    const std::vector<std::uint8_t> glyphs = layOutRecords(result, order);
    const std::string counts = std::to_string(count);
    const bool gb2312 = options.index == CIndex::Gb2312;

    CFiles files;
    std::string& h = files.header;
    const std::string guard = P + "_H_INCLUDED";
    const std::string intro = "/* " + counts + " glyphs of " + std::to_string(g.width) + " x " +
                              std::to_string(g.height) + " pixels, written by Quillet.\n   " +
                              layoutComment(result) + " */\n";
    h += intro;
    h += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
    h += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    h += define(P + "_WIDTH", std::to_string(g.width));
    h += define(P + "_HEIGHT", std::to_string(g.height));
    h += define(P + "_GLYPH_BYTES", std::to_string(glyphBytes));
    h += define(P + "_COUNT", counts);
    h += "\n/* The layout, for #if and static assertions: " + P + "_SCAN is one of the three " + P +
         "_SCAN_ values,\n   " + P + "_MSB_FIRST 1 when a byte's first pixel is in bit 7, " + P +
         "_INK the value of an ink bit\n   (bits that hold no pixel are always blank). */\n";
    h += define(P + "_SCAN_ROWS", "0");
    h += define(P + "_SCAN_COLUMNS", "1");
    h += define(P + "_SCAN_PAGES", "2");
    h += define(P + "_SCAN", P + (layout.scan == ScanLayout::Rows      ? "_SCAN_ROWS"
                                  : layout.scan == ScanLayout::Columns ? "_SCAN_COLUMNS"
                                                                       : "_SCAN_PAGES"));
    h += define(P + "_MSB_FIRST", layout.bitOrder == BitOrder::Msb ? "1" : "0");
    h += define(P + "_INK", layout.ink == Ink::One ? "1" : "0");
    h += define(P + "_INDEX_GB2312", gb2312 ? "1" : "0");
    h += define(P + "_ADVANCE_CELL", "0");
    h += define(P + "_ADVANCE_INK", "1");
    h += define(P + "_ADVANCE_HALF", "2");
    h += define(P + "_ADVANCE", P + (options.advance == AdvanceMode::Cell  ? "_ADVANCE_CELL"
                                     : options.advance == AdvanceMode::Ink ? "_ADVANCE_INK"
                                                                           : "_ADVANCE_HALF"));
    if (options.baseline) {
        h += "/* The base line lies below row " + P + "_BASELINE - 1: " + P + "_ASCENT rows above it, " + P +
             "_DESCENT below. */\n";
        h += define(P + "_BASELINE", std::to_string(*options.baseline));
        h += define(P + "_ASCENT", std::to_string(*options.baseline));
        h += define(P + "_DESCENT", std::to_string(g.height - *options.baseline));
    }
    if (options.defaultChar) {
        std::string code;
        appendHex4(code, *options.defaultChar);
        h += define(P + "_DEFAULT_CHAR", "0x" + code);
    }
    if (P != p) {
        h += "\n/* The names earlier versions declared. */\n";
        for (const char* name : {"_WIDTH", "_HEIGHT", "_GLYPH_BYTES", "_COUNT"}) {
            h += define(p + name, P + name);
        }
    }
    h += "\n" + storageMacros(options, P) + "\n";
    h += gb2312 ? "/* The characters' GB2312 codes, lead byte high (0xB0A1 for the bytes B0 A1), ASCII as "
                  "itself;\n   ascending and distinct. */\n"
                : "/* The characters' UTF-16 code units, ascending and distinct. */\n";
    h += "extern const uint16_t " + p + "_codes[" + P + "_COUNT];\n";
    h += "/* The glyph of " + p + "_codes[i] at " + p + "_glyphs[i * " + P + "_GLYPH_BYTES]. */\n";
    h += "extern const uint8_t " + p + "_glyphs[" + P + "_COUNT * " + P + "_GLYPH_BYTES];\n\n";
    h += gb2312
             ? "/* The glyph of a GB2312 code, found by binary search; NULL when the table does not hold "
               "it. */\n"
             : "/* The glyph of a code point, found by binary search; NULL when the table does not hold it "
               "(always\n   above U+FFFF). */\n";
    if (options.advance != AdvanceMode::Cell) {
        h += "/* How far the pen moves after " + p + "_codes[i], in pixels. */\n";
        h += "extern const uint8_t " + p + "_advance[" + P + "_COUNT];\n\n";
    }
    h += "const uint8_t *" + p + "_glyph(uint32_t code);\n";
    if (options.defaultChar) {
        h += "/* The same, but the glyph of " + P + "_DEFAULT_CHAR for a code the table does not hold. */\n";
        h += "const uint8_t *" + p + "_glyph_or_default(uint32_t code);\n";
    }
    h += "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n";

    std::string& c = files.source;
    c.reserve(glyphs.size() * 6 + count * (g.height * (g.width + 9) + 40) + 1024);
    c += intro;
    c += "#include \"";
    c += headerName;
    c += "\"\n\n#include <stddef.h>\n\n";
    c += "const uint16_t " + p + "_codes[" + P + "_COUNT] " + P + "_STORAGE = {\n";
    for (std::size_t i = 0; i < count; ++i) {
        c += i % 8 == 0 ? "    " : " ";
        c += "0x";
        appendHex4(c, table.entries[i].key);
        c += ",";
        if (i % 8 == 7 || i + 1 == count) {
            c += "\n";
        }
    }
    c += "};\n\n";
    c += "const uint8_t " + p + "_glyphs[" + P + "_COUNT * " + P + "_GLYPH_BYTES] " + P + "_STORAGE = {\n";
    const std::size_t lineBytes = laidOutLineBytes(layout.scan, g.width, g.height);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t code = result.codes[order[i]];
        c += "    /* U+";
        appendHex4(c, code);
        if (isShowableInComment(code)) {
            // A space or a line break on both sides: the character never joins the comment's own '*' or
            // '/'.
            c += " ";
            appendUtf8(c, code);
        }
        if (options.drawings == CDrawings::Yes) {
            c += "\n";
            appendDrawing(c, result.record(order[i]), g);
            c += "    */\n";
        } else {
            c += " */\n";
        }
        const std::uint8_t* bytes = glyphs.data() + i * glyphBytes;
        for (std::size_t b = 0; b < glyphBytes; ++b) {
            if (b % lineBytes == 0) {
                c += "    ";
            }
            c.append(kByteItems[bytes[b]].data(), 6);
            if (b % lineBytes == lineBytes - 1 || b + 1 == glyphBytes) {
                c.back() = '\n';
            }
        }
    }
    c += "};\n\n";
    if (options.advance != AdvanceMode::Cell) {
        const AdvanceRule rule{options.advance, options.gap, options.spaces};
        c += "const uint8_t " + p + "_advance[" + P + "_COUNT] " + P + "_STORAGE = {\n";
        for (std::size_t i = 0; i < count; ++i) {
            const GlyphBitmap glyph(g.width, g.height, result.record(order[i]));
            c += i % 16 == 0 ? "    " : " ";
            c += std::to_string(glyphAdvance(glyph, result.codes[order[i]], rule));
            c += ",";
            if (i % 16 == 15 || i + 1 == count) {
                c += "\n";
            }
        }
        c += "};\n\n";
    }
    c += "const uint8_t *" + p + "_glyph(uint32_t code)\n{\n";
    c += "    size_t low = 0;\n";
    c += "    size_t high = " + P + "_COUNT;\n";
    c += "    if (code > 0xFFFFu) {\n        return NULL;\n    }\n";
    c += "    while (low < high) {\n";
    c += "        size_t middle = low + (high - low) / 2;\n";
    c += "        if ((uint32_t)" + P + "_READ_CODE(&" + p + "_codes[middle]) < code) {\n";
    c += "            low = middle + 1;\n";
    c += "        } else {\n";
    c += "            high = middle;\n";
    c += "        }\n";
    c += "    }\n";
    c += "    if (low < (size_t)" + P + "_COUNT && (uint32_t)" + P + "_READ_CODE(&" + p +
         "_codes[low]) == code) {\n";
    c += "        return &" + p + "_glyphs[low * " + P + "_GLYPH_BYTES];\n";
    c += "    }\n";
    c += "    return NULL;\n";
    c += "}\n";
    if (options.defaultChar) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (result.codes[order[i]] == *options.defaultChar) {
                at = i;
            }
        }
        c += "\nconst uint8_t *" + p + "_glyph_or_default(uint32_t code)\n{\n";
        c += "    const uint8_t *glyph = " + p + "_glyph(code);\n";
        c += "    return glyph != NULL ? glyph : &" + p + "_glyphs[" + std::to_string(at) + "u * " + P +
             "_GLYPH_BYTES];\n";
        c += "}\n";
    }
    return files;
}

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

Result<void> writeCFiles(OutputFile& source, OutputFile& header, const ExtractionResult& result,
                         const COptions& options, std::string_view headerName) {
    if (result.empty()) {
        return makeError(ErrorKind::Refused, msg::kConvertFirst);
    }
    if (laidOutSize(result.layout.scan, result.geometry.width, result.geometry.height) == 0) {
        return makeError(ErrorKind::Refused, "字形没有点阵数据，无法写出 C 数组");
    }
    if (!isCIdentifier(options.prefix)) {
        return makeError(ErrorKind::Invalid, "C 名称前缀应为 C 标识符: " + options.prefix);
    }
    if (auto problem = cPrefixProblem(options.prefix);
        problem && problem->kind == CPrefixProblem::Kind::Refused) {
        return makeError(ErrorKind::Invalid, problem->message);
    }
    if (!options.section.empty() && !isCSectionName(options.section)) {
        return makeError(ErrorKind::Invalid,
                         "段名只能由字母、数字、'_'、'.' 和 '$' 组成: " + options.section);
    }
    const CTable table = cTable(result, options.index);
    if (table.entries.empty()) {
        return makeError(ErrorKind::Refused, "没有可写入 C 文件的字符");
    }
    if (options.defaultChar &&
        std::none_of(table.entries.begin(), table.entries.end(),
                     [&](const CTable::Entry& e) { return result.codes[e.at] == *options.defaultChar; })) {
        return makeError(ErrorKind::Refused,
                         "默认字符 " + formatCode(*options.defaultChar) + " 不在 C 文件的字符中");
    }
    const CFiles files = formatCFiles(result, options, headerName);
    const auto bytes = [](const std::string& text) {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    if (auto written = header.write(bytes(files.header)); !written) {
        return written;
    }
    return source.write(bytes(files.source));
}

Result<void> addCFiles(OutputPlan& plan, const std::filesystem::path& sourcePath, CFileIds& ids) {
    if (sourcePath.empty()) {
        // Said as the plan says it of every other empty name.
        return makeError(ErrorKind::Usage, "C 源文件: 没有给出文件名");
    }
    auto headerPath = cHeaderPath(sourcePath);
    if (!headerPath) {
        return headerPath.error();
    }
    ids.source = plan.addOutput(sourcePath, "C 源文件");
    ids.header = plan.addOutput(*headerPath, "C 头文件", CommitWith::Previous);
    ids.headerName = headerPath->filename().string();
    return {};
}

Result<void> writeCFiles(const std::filesystem::path& sourcePath, const ExtractionResult& result,
                         const COptions& options, std::span<const PlanInput> inputs) {
    if (result.empty()) {
        return makeError(ErrorKind::Refused, msg::kConvertFirst);
    }
    OutputPlan plan;
    plan.addInputs(inputs);
    CFileIds ids;
    if (auto added = addCFiles(plan, sourcePath, ids); !added) {
        return added;
    }
    if (auto checked = plan.check(); !checked) {
        return checked;
    }
    if (auto opened = plan.open(); !opened) {
        return opened;
    }
    if (auto written =
            writeCFiles(plan.file(ids.source), plan.file(ids.header), result, options, ids.headerName);
        !written) {
        return written;
    }
    return plan.commit();
}

} // namespace quillet

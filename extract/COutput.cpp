#include "COutput.h"

#include "ExtractMessages.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "GlyphBitmap.h"
#include "Utf.h"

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

// Whether the unit may stand inside a C comment as itself. Control characters would break the line or
// the compiler's reading, surrogate halves and noncharacters have no UTF-8 of their own, and the
// direction and separator marks make compilers warn (or editors show the source other than it is).
bool isShowable(char16_t unit) {
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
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

std::string cIdentifierFrom(std::string_view stem) {
    std::string name;
    for (char c : stem) {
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
        return "font";
    }
    if (name[0] >= '0' && name[0] <= '9') {
        return "font_" + name;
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

CFiles formatCFiles(const ExtractionResult& result, const COptions& options, std::string_view headerName) {
    const GlyphGeometry& g = result.geometry;
    const std::string& p = options.prefix;
    const std::size_t glyphBytes = laidOutSize(result.layout.scan, g.width, g.height);
    const std::size_t count = result.codes.size();
    const std::vector<std::size_t> order = selectionOrder(result, RecordOrder::ByCode);
    const std::vector<std::uint8_t> glyphs = layOutRecords(result, order);
    const std::string counts = std::to_string(count);

    CFiles files;
    std::string& h = files.header;
    const std::string guard = upperCase(p) + "_H_INCLUDED";
    h += "/* " + std::to_string(count) + " glyphs of " + std::to_string(g.width) + " x " +
         std::to_string(g.height) + " pixels, written by Quillet.\n   " + layoutComment(result) + " */\n";
    h += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
    h += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    h += "#define " + p + "_WIDTH " + std::to_string(g.width) + "\n";
    h += "#define " + p + "_HEIGHT " + std::to_string(g.height) + "\n";
    h += "#define " + p + "_GLYPH_BYTES " + std::to_string(glyphBytes) + "\n";
    h += "#define " + p + "_COUNT " + counts + "\n\n";
    h += "/* The characters' UTF-16 code units, ascending and distinct. */\n";
    h += "extern const uint16_t " + p + "_codes[" + p + "_COUNT];\n";
    h += "/* The glyph of " + p + "_codes[i] at " + p + "_glyphs[i * " + p + "_GLYPH_BYTES]. */\n";
    h += "extern const uint8_t " + p + "_glyphs[" + p + "_COUNT * " + p + "_GLYPH_BYTES];\n\n";
    h += "/* The glyph of a code unit, found by binary search; NULL when the table does not hold it. */\n";
    h += "const uint8_t *" + p + "_glyph(uint16_t code);\n\n";
    h += "#ifdef __cplusplus\n}\n#endif\n\n#endif\n";

    std::string& c = files.source;
    c.reserve(glyphs.size() * 6 + count * (g.height * (g.width + 9) + 40) + 1024);
    c += "/* " + std::to_string(count) + " glyphs of " + std::to_string(g.width) + " x " +
         std::to_string(g.height) + " pixels, written by Quillet.\n   " + layoutComment(result) + " */\n";
    c += "#include \"";
    c += headerName;
    c += "\"\n\n#include <stddef.h>\n\n";
    c += "const uint16_t " + p + "_codes[" + p + "_COUNT] = {\n";
    for (std::size_t i = 0; i < count; ++i) {
        c += i % 8 == 0 ? "    " : " ";
        c += "0x";
        appendHex4(c, result.codes[order[i]]);
        c += ",";
        if (i % 8 == 7 || i + 1 == count) {
            c += "\n";
        }
    }
    c += "};\n\n";
    c += "const uint8_t " + p + "_glyphs[" + p + "_COUNT * " + p + "_GLYPH_BYTES] = {\n";
    const std::size_t lineBytes = laidOutLineBytes(result.layout.scan, g.width, g.height);
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t code = result.codes[order[i]];
        c += "    /* U+";
        appendHex4(c, code);
        if (isShowable(code)) {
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
    c += "const uint8_t *" + p + "_glyph(uint16_t code)\n{\n";
    c += "    size_t low = 0;\n";
    c += "    size_t high = " + p + "_COUNT;\n";
    c += "    while (low < high) {\n";
    c += "        size_t middle = low + (high - low) / 2;\n";
    c += "        if (" + p + "_codes[middle] < code) {\n";
    c += "            low = middle + 1;\n";
    c += "        } else {\n";
    c += "            high = middle;\n";
    c += "        }\n";
    c += "    }\n";
    c += "    if (low < (size_t)" + p + "_COUNT && " + p + "_codes[low] == code) {\n";
    c += "        return &" + p + "_glyphs[low * " + p + "_GLYPH_BYTES];\n";
    c += "    }\n";
    c += "    return NULL;\n";
    c += "}\n";
    return files;
}

Result<std::filesystem::path> cHeaderPath(const std::filesystem::path& sourcePath) {
    std::filesystem::path headerPath = sourcePath;
    headerPath.replace_extension(".h");
    const std::string headerName = headerPath.filename().string();
    if (sourcePath.empty() || headerPath == sourcePath ||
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

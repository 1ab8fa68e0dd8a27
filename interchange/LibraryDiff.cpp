/*
 * Compares two libraries, first by their headers and then glyph by glyph, and draws a pair of
 * glyphs as text. compareLibraries takes the header differences from compareHeaders, settles from
 * the two geometries how glyphs are compared, and then walks the codes in pieces, reading a and
 * then b for each piece. A read that fails ends the comparison with its error, and the differences
 * found so far are dropped.
 */
#include "LibraryDiff.h"

#include "Utf.h"

#include <algorithm>

namespace quillet::interchange {

std::vector<HeaderDifference> compareHeaders(const LibraryReader& a, const LibraryReader& b) {
    std::vector<HeaderDifference> out;
    // Values are compared as the text that is shown, so a field is listed just when its two texts
    // differ.
    const auto add = [&out](const char* field, const std::string& x, const std::string& y) {
        if (x != y) {
            out.push_back({field, x, y});
        }
    };
    const auto size = [](const GlyphParams& p) {
        return std::to_string(p.width) + " × " + std::to_string(p.height);
    };
    const auto offset = [](const GlyphParams& p) {
        return std::to_string(p.xOffset) + ", " + std::to_string(p.yOffset);
    };
    const auto flags = [](const LogFontW& f) {
        return std::string(f.lfItalic ? "是" : "否") + "/" + (f.lfUnderline ? "是" : "否") + "/" +
               (f.lfStrikeOut ? "是" : "否");
    };
    const GlyphParams& pa = a.params();
    const GlyphParams& pb = b.params();
    add("字体名称", utf16ToUtf8(pa.logFont.faceName()), utf16ToUtf8(pb.logFont.faceName()));
    add("宽 × 高", size(pa), size(pb));
    add("X/Y 偏移", offset(pa), offset(pb));
    add("扫描方式", std::to_string(pa.scanMode), std::to_string(pb.scanMode));
    add("lfHeight", std::to_string(pa.logFont.lfHeight), std::to_string(pb.logFont.lfHeight));
    add("lfWidth", std::to_string(pa.logFont.lfWidth), std::to_string(pb.logFont.lfWidth));
    add("lfWeight", std::to_string(pa.logFont.lfWeight), std::to_string(pb.logFont.lfWeight));
    add("斜体/下划线/删除线", flags(pa.logFont), flags(pb.logFont));
    // Catches headers that differ only in bytes none of the fields above shows. It has to come
    // before the file length, since a differing length would fill out and hide it. The entry skips
    // add, which would drop two equal empty texts.
    if (out.empty() && a.header() != b.header()) {
        out.push_back({"文件头其他字节", "", ""});
    }
    add("文件长度", std::to_string(a.fileLength()), std::to_string(b.fileLength()));
    return out;
}

Result<LibraryDifferences> compareLibraries(LibraryReader& a, LibraryReader& b,
                                            const std::vector<std::uint16_t>& codes) {
    LibraryDifferences result;
    result.header = compareHeaders(a, b);
    const GlyphParams& pa = a.params();
    const GlyphParams& pb = b.params();
    result.sameGeometry = pa.width == pb.width && pa.height == pb.height;
    result.commonWidth = std::min(pa.width, pb.width);
    result.commonHeight = std::min(pa.height, pb.height);

    // b is read alongside a, one piece of codes at a time, so neither library is held whole.
    constexpr std::size_t kPiece = 4096;
    // 10000 codes make pieces of 4096, 4096 and 1808, so at most 4096 glyphs of a are held at a
    // time.
    for (std::size_t start = 0; start < codes.size(); start += kPiece) {
        const std::vector<std::uint16_t> piece(
            codes.begin() + static_cast<std::ptrdiff_t>(start),
            codes.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), start + kPiece)));
        std::vector<GlyphBitmap> glyphsA;
        glyphsA.reserve(piece.size());
        auto readA = a.forEach(piece, [&](std::uint16_t, const GlyphBitmap& g) { glyphsA.push_back(g); });
        if (!readA) {
            return readA.error();
        }
        std::size_t i = 0;
        auto readB = b.forEach(piece, [&](std::uint16_t code, const GlyphBitmap& g) {
            // Pairs the glyphs by position, not by code: both forEach calls must visit the codes
            // of the piece in the same order and leave none out.
            const GlyphBitmap& other = glyphsA[i++];
            const bool same =
                result.sameGeometry
                    ? other.bytes().size() == g.bytes().size() &&
                          std::equal(other.bytes().begin(), other.bytes().end(), g.bytes().begin())
                    : sameDots(other, g, result.commonWidth, result.commonHeight);
            if (!same) {
                result.codes.push_back(code);
            }
        });
        if (!readB) {
            return readB.error();
        }
    }
    return result;
}

std::string drawSideBySide(const GlyphBitmap& a, const GlyphBitmap& b) {
    std::string out;
    const int rows = std::max(a.height(), b.height());
    for (int y = 0; y < rows; ++y) {
        // Blanks of a's full width keep b in its column when a is the shorter one.
        out += y < a.height() ? drawingRow(a, y) : std::string(static_cast<std::size_t>(a.width()), ' ');
        out += "   ";
        out += y < b.height() ? drawingRow(b, y) : std::string(static_cast<std::size_t>(b.width()), ' ');
        // Removes the blanks left where b has no more rows. The line break that ends the previous
        // row stops the loop, so earlier rows stay as they are.
        while (!out.empty() && out.back() == ' ') {
            out.pop_back();
        }
        out += '\n';
    }
    return out;
}

} // namespace quillet::interchange

/*
 * Imports .hex text in two separate steps. parseUnifontHex decodes the text line by line into
 * HexGlyph values and gives up at the first bad line; buildLibraryFromHex then draws those glyphs
 * into a blank library image held in memory. The second step returns no error: code points without
 * a record are left out, dots outside the cell are cut, and the report says which codes were
 * affected. The steps share nothing but the glyph list, whose order matters because a later glyph
 * replaces an earlier one of the same code.
 */
#include "UnifontHex.h"

#include "CodeText.h"

#include <algorithm>

namespace quillet::interchange {

namespace {

Error lineError(int line, const std::string& what) {
    return makeError(ErrorKind::Invalid, "第 " + std::to_string(line) + " 行: " + what);
}

} // namespace

Result<std::vector<HexGlyph>> parseUnifontHex(std::string_view text, int rows) {
    // Also keeps zero out of perRow, the divisor further down.
    if (rows < 1 || rows > kHexMaxRows) {
        return makeError(ErrorKind::Invalid, "字形行数应为 1-" + std::to_string(kHexMaxRows));
    }
    std::vector<HexGlyph> glyphs;
    int lineNumber = 0;
    // A byte-order mark that an editor put in front of the first line is no part of it.
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size()) {
        // Without a final '\n', find gives npos and min turns it into text.size(); start then
        // lands one past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so messages give the line number an
        // editor shows.
        ++lineNumber;
        // Spaces and tabs an editor left at the end of a line (and the '\r' of "\r\n") are no digits.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            return lineError(lineNumber, "缺少 ':' (应为 XXXX:十六进制点阵)");
        }
        // The colon's position is the number of digits before it.
        if (colon < 4 || colon > 6) {
            return lineError(lineNumber, "字符码应为 4-6 位十六进制数");
        }
        const auto number = parseHexNumber(line.substr(0, colon));
        if (!number) {
            return lineError(lineNumber, "字符码不是十六进制数");
        }
        const auto code = static_cast<char32_t>(*number);
        if (code > 0x10FFFF) {
            return lineError(lineNumber, "字符码超出 U+10FFFF");
        }
        const std::string_view digits = line.substr(colon + 1);
        if (digits.size() > kHexMaxDigits) {
            return lineError(lineNumber, "点阵过长 (最多 " + std::to_string(kHexMaxDigits) + " 位)");
        }
        // Whole bytes per row: the digit count is a multiple of 2 × rows.
        const std::size_t perRow = 2 * static_cast<std::size_t>(rows);
        // With 16 rows perRow is 32: 32 digits give 1 byte a row, 64 give 2, and 48 are refused.
        // Emptiness needs its own test because 0 % perRow is 0.
        if (digits.empty() || digits.size() % perRow != 0) {
            return lineError(lineNumber, std::to_string(digits.size()) + " 位十六进制数不能分成 " +
                                             std::to_string(rows) + " 行整字节");
        }
        // One row of 1024 digits passes the length check yet makes 512 bytes, 4096 dots, hence the
        // width check that follows.
        const int bytesPerRow = static_cast<int>(digits.size() / perRow);
        // A glyph holds at most 255 dots a row; with few rows the digits allowed would make a wider one.
        if (bytesPerRow * 8 > kHexMaxWidth) {
            return lineError(lineNumber, "字形宽 " + std::to_string(bytesPerRow * 8) + " 点, 最多 " +
                                             std::to_string(kHexMaxWidth) + " 点");
        }
        HexGlyph glyph{code, lineNumber, GlyphBitmap(bytesPerRow * 8, rows)};
        std::span<std::uint8_t> bytes = glyph.glyph.bytes();
        // The digit count is even by the check above, so i + 1 stays in range. "3C" becomes 3 * 16
        // + 12 = 60.
        for (std::size_t i = 0; i < digits.size(); i += 2) {
            const int high = hexDigitValue(digits[i]);
            const int low = hexDigitValue(digits[i + 1]);
            if (high < 0 || low < 0) {
                return lineError(lineNumber, "点阵中有非十六进制字符");
            }
            bytes[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
        }
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

HexImport buildLibraryFromHex(const std::vector<HexGlyph>& glyphs, const GlyphParams& params) {
    HexImport result;
    const HeaderBytes header = makeLibraryHeader(params);
    const std::size_t size = params.glyphSize;
    result.library.assign(header.begin(), header.end());
    result.library.resize(kHeaderSize + kGlyphCount * size, 0);
    std::vector<bool> seen(kGlyphCount, false);
    for (const HexGlyph& g : glyphs) {
        // Must come before the narrowing cast, which would turn U+10041 into 0x0041 and overwrite
        // that record.
        if (g.code > 0xFFFF) {
            result.report.beyondBmp.push_back(g.code);
            continue;
        }
        const auto code = static_cast<std::uint16_t>(g.code);
        // A repeated code is still drawn below; placed counts distinct codes, not lines.
        if (seen[code]) {
            result.report.repeated.push_back(code);
        } else {
            seen[code] = true;
            ++result.report.placed;
        }
        // A fresh cell for each glyph lets a repeated code replace the earlier record whole
        // instead of mixing the dots of both.
        GlyphBitmap cell(params.width, params.height);
        bool clipped = false;
        for (int y = 0; y < g.glyph.height(); ++y) {
            for (int x = 0; x < g.glyph.width(); ++x) {
                if (!g.glyph.dot(x, y)) {
                    continue;
                }
                // Only ink gets this far, so blank margins outside the cell do not count as
                // clipped. With xOffset -2, a dot at x = 1 falls on -1 and is lost.
                const long long cx = static_cast<long long>(x) + params.xOffset;
                const long long cy = static_cast<long long>(y) + params.yOffset;
                if (cx < 0 || cy < 0 || cx >= params.width || cy >= params.height) {
                    clipped = true;
                } else {
                    cell.setDot(static_cast<int>(cx), static_cast<int>(cy), true);
                }
            }
        }
        if (clipped) {
            result.report.clipped.push_back(code);
        }
        // Records lie in code order: with 32-byte glyphs, 0x0041 starts 65 * 32 = 2080 bytes after
        // the header. A glyphSize smaller than the cell's bytes would let the copy run into the
        // next record.
        std::copy(cell.bytes().begin(), cell.bytes().end(),
                  result.library.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + code * size));
    }
    // Each list names every code once, in code order, however often a line gave it.
    for (std::vector<std::uint16_t>* codes : {&result.report.clipped, &result.report.repeated}) {
        // unique drops only neighbouring duplicates, so the sort has to come first. beyondBmp is
        // not treated this way: it keeps input order and repeats.
        std::sort(codes->begin(), codes->end());
        codes->erase(std::unique(codes->begin(), codes->end()), codes->end());
    }
    return result;
}

} // namespace quillet::interchange

/*
 * Stores a glyph as one bit per dot in rows of whole bytes, edits it, and converts it to and from
 * text drawings of '#' and '.'. Columns from width() up to rowStride() are padding: dot and setDot
 * reach them, flips and inversion leave them alone, and shift moves them with the rest.
 * formatDrawing writes padding only when it holds ink, and parseDrawing accepts rows with or
 * without it. readDrawing takes the size from the text, then leaves the checking of rows to
 * parseDrawing.
 */
#include "GlyphBitmap.h"

#include "LibraryHeader.h"

#include <algorithm>
#include <bit>

namespace quillet {

namespace {

constexpr char kInk = '#';
constexpr char kEmpty = '.';
constexpr char kPaddingBar = '|';
// The largest side the constructor's & 0xFF keeps unchanged.
constexpr int kMaxSide = 255;

// Characters as the user sees them, not bytes: a row typed with "＃" or "■" is counted right.
std::size_t characterCount(std::string_view line) {
    // Skips UTF-8 continuation bytes (10xxxxxx), so the three bytes of "■" count as one character.
    return static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final line break adds no empty line: "#.\n" gives one line. The views point into text,
    // which must outlive them.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The rows of a drawing: the lines from first up to last, without the code line above and the empty
// lines below.
struct DrawingLines {
    std::vector<std::string_view> lines;
    std::size_t first = 0;
    std::size_t last = 0;
};

// Empty lines between rows stay and later fail the width check; only those at the end are dropped.
// The trimming stops at first, so first == last means there are no rows.
DrawingLines drawingLines(std::string_view text) {
    DrawingLines d{splitLines(text)};
    d.first = !d.lines.empty() && d.lines.front().starts_with("U+") ? 1 : 0;
    d.last = d.lines.size();
    while (d.last > d.first && d.lines[d.last - 1].empty()) {
        --d.last;
    }
    return d;
}

std::string lineError(std::size_t lineNumber, const std::string& what) {
    return "第 " + std::to_string(lineNumber) + " 行: " + what;
}

} // namespace

GlyphBitmap::GlyphBitmap(int width, int height)
    : m_width(width & 0xFF), m_height(height & 0xFF), m_bytesPerRow(calcBytesPerRow(width)),
      m_bytes(calcGlyphSize(width, height), 0) {}

GlyphBitmap::GlyphBitmap(int width, int height, std::span<const std::uint8_t> record)
    : GlyphBitmap(width, height) {
    // A short record leaves the remaining dots blank, and bytes beyond the glyph's size are
    // ignored.
    std::copy_n(record.begin(), std::min(record.size(), m_bytes.size()), m_bytes.begin());
}

bool GlyphBitmap::dot(int x, int y) const {
    // The limit is the stride, not the width, so padding can be read. Anything outside reads as no
    // ink, which shift and sameDots rely on.
    if (x < 0 || y < 0 || x >= rowStride() || y >= m_height) {
        return false;
    }
    return (m_bytes[static_cast<std::size_t>(y * m_bytesPerRow + x / 8)] & columnBit(x)) != 0;
}

void GlyphBitmap::setDot(int x, int y, bool ink) {
    if (x < 0 || y < 0 || x >= rowStride() || y >= m_height) {
        return;
    }
    std::uint8_t& byte = m_bytes[static_cast<std::size_t>(y * m_bytesPerRow + x / 8)];
    const std::uint8_t mask = columnBit(x);
    byte = ink ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

std::span<const std::uint8_t> GlyphBitmap::row(int y) const {
    if (y < 0 || y >= m_height) {
        return {};
    }
    return std::span<const std::uint8_t>(m_bytes).subspan(static_cast<std::size_t>(y * m_bytesPerRow),
                                                          static_cast<std::size_t>(m_bytesPerRow));
}

std::uint8_t GlyphBitmap::lastByteMask() const {
    // A width that is a multiple of 8 fills its last byte, where the plain remainder would give a
    // mask of 0 columns. Width 12 gives 4 columns, width 16 gives 8.
    return leadingColumns(m_width % 8 == 0 ? 8 : m_width % 8);
}

// Padding counts here: a glyph with ink only in its padding is not blank, yet hasVisibleInk
// returns false for it.
bool GlyphBitmap::isBlank() const {
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool GlyphBitmap::hasVisibleInk() const {
    for (int y = 0; y < m_height; ++y) {
        const auto bytes = row(y);
        for (int b = 0; b < m_bytesPerRow; ++b) {
            const std::uint8_t mask = b + 1 == m_bytesPerRow ? lastByteMask() : 0xFF;
            if ((bytes[static_cast<std::size_t>(b)] & mask) != 0) {
                return true;
            }
        }
    }
    return false;
}

bool GlyphBitmap::hasPaddingInk() const {
    const auto padding = static_cast<std::uint8_t>(~lastByteMask());
    // Without bytes in a row there is no last byte, and the index below would be -1; hence the
    // test in the loop condition.
    for (int y = 0; y < m_height && m_bytesPerRow > 0; ++y) {
        if ((row(y)[static_cast<std::size_t>(m_bytesPerRow - 1)] & padding) != 0) {
            return true;
        }
    }
    return false;
}

// Counts padding dots as well as visible ones.
int GlyphBitmap::inkCount() const {
    int count = 0;
    for (std::uint8_t byte : m_bytes) {
        count += std::popcount(byte);
    }
    return count;
}

void GlyphBitmap::flipHorizontally() {
    for (int y = 0; y < m_height; ++y) {
        // Stops at the middle, since going on would swap each pair back. Width 5 swaps 0 with 4
        // and 1 with 3, and column 2 stays.
        for (int x = 0; x < m_width / 2; ++x) {
            const bool left = dot(x, y);
            setDot(x, y, dot(m_width - 1 - x, y));
            setDot(m_width - 1 - x, y, left);
        }
    }
}

void GlyphBitmap::flipVertically() {
    for (int y = 0; y < m_height / 2; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const bool top = dot(x, y);
            setDot(x, y, dot(x, m_height - 1 - y));
            setDot(x, m_height - 1 - y, top);
        }
    }
}

void GlyphBitmap::invert() {
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            setDot(x, y, !dot(x, y));
        }
    }
}

void GlyphBitmap::clear() {
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
}

bool GlyphBitmap::shift(ShiftDirection direction) {
    const int stride = rowStride();
    if (stride <= 0 || m_height <= 0) {
        return false;
    }
    int dx = 0;
    int dy = 0;
    switch (direction) {
    case ShiftDirection::Left:
        dx = -1;
        break;
    case ShiftDirection::Right:
        dx = 1;
        break;
    case ShiftDirection::Up:
        dy = -1;
        break;
    case ShiftDirection::Down:
        dy = 1;
        break;
    }
    // The column or row that would be pushed out must be empty.
    const int outColumn = dx < 0 ? 0 : stride - 1;
    const int outRow = dy < 0 ? 0 : m_height - 1;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < stride; ++x) {
            // The whole edge is tested before anything moves, so a refused shift leaves the glyph
            // as it was. The edge is the stride's: with width 12 and stride 16, a right shift
            // takes ink from column 11 into padding and is refused only once ink stands in column
            // 15.
            if (((dx != 0 && x == outColumn) || (dy != 0 && y == outRow)) && dot(x, y)) {
                return false;
            }
        }
    }
    // Reads come from a copy because setDot overwrites in place; otherwise a right shift would
    // smear column 0 across the row.
    const GlyphBitmap before = *this;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < stride; ++x) {
            // The vacated column or row reads from outside the copy and so becomes blank.
            setDot(x, y, before.dot(x - dx, y - dy));
        }
    }
    return true;
}

void GlyphBitmap::placeTopLeft(const GlyphBitmap& source) {
    // Padding is carried over only between glyphs of equal width; with different widths, the
    // source's padding would land on visible columns or its visible ink in this glyph's padding.
    const int columns = source.width() == m_width ? std::min(rowStride(), source.rowStride())
                                                  : std::min(m_width, source.width());
    const int rows = std::min(m_height, source.height());
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < rowStride(); ++x) {
            // Writes every dot, so old ink outside the copied area is cleared.
            setDot(x, y, y < rows && x < columns && source.dot(x, y));
        }
    }
}

// The area may be larger than either glyph: dots beyond a glyph's edge compare as no ink.
bool sameDots(const GlyphBitmap& a, const GlyphBitmap& b, int width, int height) {
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (a.dot(x, y) != b.dot(x, y)) {
                return false;
            }
        }
    }
    return true;
}

std::string drawingRow(const GlyphBitmap& glyph, int y) {
    std::string text;
    text.reserve(static_cast<std::size_t>(glyph.width()));
    for (int x = 0; x < glyph.width(); ++x) {
        text += glyph.dot(x, y) ? kInk : kEmpty;
    }
    return text;
}

std::string formatDrawing(const GlyphBitmap& glyph) {
    // Decided once for the whole glyph, so all rows of a drawing have the same form.
    const bool paddingInk = glyph.hasPaddingInk();
    std::string text;
    for (int y = 0; y < glyph.height(); ++y) {
        text += drawingRow(glyph, y);
        if (paddingInk) {
            text += kPaddingBar;
            for (int x = glyph.width(); x < glyph.rowStride(); ++x) {
                text += glyph.dot(x, y) ? kInk : kEmpty;
            }
        }
        text += '\n';
    }
    return text;
}

Result<GlyphBitmap> parseDrawing(std::string_view text, int width, int height) {
    const DrawingLines d = drawingLines(text);
    GlyphBitmap glyph(width, height);
    const auto rows = static_cast<std::size_t>(glyph.height());
    if (d.last - d.first < rows) {
        return makeError(ErrorKind::Invalid,
                         lineError(d.last + 1, "缺少点阵行, 应有 " + std::to_string(glyph.height()) +
                                                   " 行, 只有 " + std::to_string(d.last - d.first) + " 行"));
    }
    if (d.last - d.first > rows) {
        return makeError(
            ErrorKind::Invalid,
            lineError(d.first + rows + 1, "多余的行, 点阵只有 " + std::to_string(glyph.height()) + " 行"));
    }

    const auto w = static_cast<std::size_t>(glyph.width());
    const auto stride = static_cast<std::size_t>(glyph.rowStride());
    std::string expected = std::to_string(w) + " 列";
    if (stride != w) {
        expected += "、" + std::to_string(stride) + " 列或 " + std::to_string(w) + " 列 + '|' + " +
                    std::to_string(stride - w) + " 列";
    }
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t lineNumber = d.first + r + 1;
        const std::string_view line = d.lines[d.first + r];
        std::string cells(line);
        // With padding after a bar the bar must sit right after the glyph's width.
        if (line.size() == stride + 1 && stride != w && line[w] == kPaddingBar) {
            cells.erase(w, 1);
        }
        // Length is checked in characters before content, so a row of the right length typed with
        // "■" is told which characters to use, not that its length is wrong.
        const std::size_t characters = characterCount(cells);
        if (characters != w && characters != stride) {
            return makeError(ErrorKind::Invalid,
                             lineError(lineNumber, "应有 " + expected + ", 实有 " +
                                                       std::to_string(characterCount(line)) + " 个字符"));
        }
        auto bad = std::find_if(cells.begin(), cells.end(), [](char c) { return c != kInk && c != kEmpty; });
        if (bad != cells.end()) {
            return makeError(ErrorKind::Invalid, lineError(lineNumber, "只能用 '#' (有点) 和 '.' (无点)"));
        }
        // Only one-byte characters are left by now, so the byte index is the column. A row without
        // padding leaves those dots blank, as the glyph started empty.
        for (std::size_t c = 0; c < cells.size(); ++c) {
            glyph.setDot(static_cast<int>(c), static_cast<int>(r), cells[c] == kInk);
        }
    }
    return glyph;
}

Result<GlyphBitmap> readDrawing(std::string_view text) {
    const DrawingLines d = drawingLines(text);
    if (d.last == d.first) {
        return makeError(ErrorKind::Invalid, "没有点阵行");
    }
    const std::string_view first = d.lines[d.first];
    // The first row sets the width: "####....####|...." gives 12, the part before the bar. Without
    // a bar the whole row counts as width.
    const std::size_t bar = first.find(kPaddingBar);
    const std::size_t width = bar == std::string_view::npos ? first.size() : bar;
    const std::size_t height = d.last - d.first;
    // Checked before the glyph is made, because the constructor keeps only the low eight bits of
    // each side.
    if (width == 0 || width > kMaxSide || height > kMaxSide) {
        return makeError(ErrorKind::Invalid, "点阵应为 1 到 255 列、1 到 255 行");
    }
    return parseDrawing(text, static_cast<int>(width), static_cast<int>(height));
}

} // namespace quillet

/*
 * Edits dots stored one per byte, row after row, and converts such images to and from clipboard
 * text. The edits change the caller's span in place and reach each dot through at, which turns a
 * row and column into an index. Reading the clipboard first measures the drawing from its lines,
 * then lets parseDrawing produce the dots for that size.
 */
#include "GlyphTransform.h"

#include "GlyphDrawing.h"
#include "LibraryHeader.h"

#include <algorithm>

namespace quillet::editor {

namespace {

// The clipboard holds a glyph of one library; anything larger than the biggest glyph a record can hold
// is no drawing of ours.
constexpr std::size_t kMaxClipboardText = 1 << 20;
constexpr int kMaxSide = 255;

std::uint8_t& at(std::span<std::uint8_t> dots, int rowStride, int r, int c) {
    // The span must hold height rows of rowStride entries, as nothing is checked here. With a
    // stride of 16, row 2, column 3 is entry 35.
    return dots[static_cast<std::size_t>(r * rowStride + c)];
}

Error notADrawing(const std::string& why) {
    return makeError(ErrorKind::Invalid, "剪贴板中不是点阵: " + why);
}

} // namespace

void flipHorizontally(std::span<std::uint8_t> dots, int width, int height, int rowStride) {
    for (int r = 0; r < height; ++r) {
        // Going only to the middle swaps each pair once; a full pass would undo itself. With width
        // 5, columns 0 and 4 and columns 1 and 3 change places and column 2 stays.
        for (int c = 0; c < width / 2; ++c) {
            std::swap(at(dots, rowStride, r, c), at(dots, rowStride, r, width - 1 - c));
        }
    }
}

void flipVertically(std::span<std::uint8_t> dots, int width, int height, int rowStride) {
    for (int r = 0; r < height / 2; ++r) {
        for (int c = 0; c < width; ++c) {
            std::swap(at(dots, rowStride, r, c), at(dots, rowStride, height - 1 - r, c));
        }
    }
}

void invertDots(std::span<std::uint8_t> dots, int width, int height, int rowStride) {
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            std::uint8_t& dot = at(dots, rowStride, r, c);
            dot = dot != 0 ? 0 : 1;
        }
    }
}

void placeTopLeft(std::span<std::uint8_t> dots, int width, int height, int rowStride,
                  const DotImage& source) {
    // With equal widths of 12 and strides of 16, 16 columns are copied, padding included. A source
    // 10 wide placed into 12 gives only its 10 glyph columns, as its padding would land on glyph
    // columns.
    const int columns =
        source.width == width ? std::min(rowStride, source.rowStride) : std::min(width, source.width);
    const int rows = std::min(height, source.height);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < rowStride; ++c) {
            const bool inside = r < rows && c < columns;
            // The source is read only inside the common area; the rest is set to 0, and any
            // nonzero source dot becomes 1.
            at(dots, rowStride, r, c) =
                inside && source.dots[static_cast<std::size_t>(r * source.rowStride + c)] != 0 ? 1 : 0;
        }
    }
}

std::string clipboardText(const DotImage& image, std::uint16_t code) {
    return formatCodeLine(code) + "\n" +
           formatDrawing(image.dots, image.width, image.height, image.rowStride);
}

Result<DotImage> readClipboardDrawing(std::string_view text) {
    if (text.size() > kMaxClipboardText) {
        return notADrawing("文本过长");
    }
    // The rows, without their line ends, the code line above and the empty lines below.
    std::vector<std::string_view> lines;
    // The <= lets a final line end yield one more empty line: "ab\n" gives "ab" and "". Setting
    // start to end + 1 then ends the loop.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    std::size_t first = !lines.empty() && lines.front().starts_with("U+") ? 1 : 0;
    std::size_t last = lines.size();
    // Only empty lines at the end are dropped; one between rows still counts towards the height.
    while (last > first && lines[last - 1].empty()) {
        --last;
    }
    if (last == first) {
        return notADrawing("没有点阵行");
    }
    const std::string_view row = lines[first];
    const std::size_t bar = row.find('|');
    const std::size_t width = bar == std::string_view::npos ? row.size() : bar;
    const std::size_t height = last - first;
    // Width is 0 when the first row is empty or begins with '|'. The limits are checked before the
    // sizes are narrowed to int.
    if (width == 0 || width > kMaxSide || height > kMaxSide) {
        return notADrawing("点阵应为 1 到 255 列、1 到 255 行");
    }
    DotImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rowStride = calcBytesPerRow(image.width) * 8;
    auto dots = parseDrawing(text, image.width, image.height, image.rowStride);
    if (!dots) {
        return notADrawing(dots.error().message);
    }
    image.dots = std::move(*dots);
    return image;
}

} // namespace quillet::editor

#include "GlyphDrawing.h"

#include "Utf.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quillet::editor {

namespace {

// Characters as the user sees them, not bytes: a row typed with "＃" or "■" is counted right.
std::size_t characterCount(std::string_view line) {
    return static_cast<std::size_t>(std::count_if(
        line.begin(), line.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

constexpr char kInk = '#';
constexpr char kEmpty = '.';
constexpr char kPaddingBar = '|';

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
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

std::string lineError(std::size_t lineNumber, const std::string& what) {
    return "第 " + std::to_string(lineNumber) + " 行: " + what;
}

bool printable(char16_t unit) {
    const bool control = unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
    const bool surrogate = isSurrogate(unit);
    const bool lineBreak = unit == 0x2028 || unit == 0x2029;
    return !control && !surrogate && !lineBreak;
}

} // namespace

std::string formatCodeLine(std::uint16_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    std::string line = text;
    if (printable(static_cast<char16_t>(code))) {
        line += ' ';
        line += utf16ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
    }
    return line;
}

std::string formatDrawing(std::span<const std::uint8_t> dots, int width, int height, int rowStride) {
    const auto at = [&](int r, int c) { return dots[static_cast<std::size_t>(r * rowStride + c)] != 0; };
    bool paddingInk = false;
    for (int r = 0; r < height && !paddingInk; ++r) {
        for (int c = width; c < rowStride; ++c) {
            paddingInk = paddingInk || at(r, c);
        }
    }
    std::string text;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            text += at(r, c) ? kInk : kEmpty;
        }
        if (paddingInk) {
            text += kPaddingBar;
            for (int c = width; c < rowStride; ++c) {
                text += at(r, c) ? kInk : kEmpty;
            }
        }
        text += '\n';
    }
    return text;
}

Result<std::vector<std::uint8_t>> parseDrawing(std::string_view text, int width, int height, int rowStride) {
    std::vector<std::string_view> lines = splitLines(text);
    std::size_t first = 0;
    if (!lines.empty() && lines.front().starts_with("U+")) {
        first = 1;
    }
    std::size_t last = lines.size();
    while (last > first && lines[last - 1].empty()) {
        --last;
    }
    const auto rows = static_cast<std::size_t>(height);
    if (last - first < rows) {
        return makeError(ErrorKind::Invalid,
                         lineError(last + 1, "缺少点阵行, 应有 " + std::to_string(height) + " 行, 只有 " +
                                                 std::to_string(last - first) + " 行"));
    }
    if (last - first > rows) {
        return makeError(ErrorKind::Invalid,
                         lineError(first + rows + 1, "多余的行, 点阵只有 " + std::to_string(height) + " 行"));
    }

    const auto w = static_cast<std::size_t>(width);
    const auto stride = static_cast<std::size_t>(rowStride);
    std::string expected = std::to_string(width) + " 列";
    if (rowStride != width) {
        expected += "、" + std::to_string(rowStride) + " 列或 " + std::to_string(width) + " 列 + '|' + " +
                    std::to_string(rowStride - width) + " 列";
    }
    std::vector<std::uint8_t> dots(rows * stride, 0);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t lineNumber = first + r + 1;
        std::string_view line = lines[first + r];
        std::string cells(line);
        // With padding after a bar the bar must sit right after the glyph's width.
        if (line.size() == stride + 1 && stride != w && line[w] == kPaddingBar) {
            cells.erase(w, 1);
        }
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
        for (std::size_t c = 0; c < cells.size(); ++c) {
            dots[r * stride + c] = cells[c] == kInk ? 1 : 0;
        }
    }
    return dots;
}

} // namespace quillet::editor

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

std::optional<std::uint16_t> hexCode(std::string_view digits) {
    if (digits.empty() || digits.size() > 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return static_cast<std::uint16_t>(value);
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

Result<std::uint16_t> parseGlyphCode(std::string_view text) {
    const std::string accepted = "应为单个字符、U+XXXX 或 0xXXXX";
    if (text.size() > 2 && (text.starts_with("U+") || text.starts_with("u+") || text.starts_with("0x") ||
                            text.starts_with("0X"))) {
        if (auto code = hexCode(text.substr(2))) {
            return *code;
        }
        return makeError(ErrorKind::Invalid,
                         "无效的字符码 " + std::string(text) + " (" + accepted + ", 最多 4 位十六进制)");
    }
    const std::u16string units = utf8ToUtf16(text);
    // Anything that does not survive the round trip was not valid UTF-8.
    if (utf16ToUtf8(units) == text) {
        if (units.size() == 1) {
            return static_cast<std::uint16_t>(units.front());
        }
        if (units.size() == 2 && isHighSurrogate(units[0])) {
            return makeError(ErrorKind::Invalid,
                             "字符 " + std::string(text) + " 超出 U+FFFF: 字库只收 0000-FFFF 的 UTF-16 码元");
        }
    }
    return makeError(ErrorKind::Invalid, "无效的字符码 " + std::string(text) + " (" + accepted + ")");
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

#include "GlyphDrawing.h"

#include "Utf.h"

#include <cstdio>
#include <optional>

namespace quillet::editor {

namespace {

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

} // namespace quillet::editor

#include "HexText.h"

#include "CodeText.h"

namespace quillet::editor {

namespace {

// Beyond the end of the view reads as the terminating NUL.
char charAt(std::string_view text, std::size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}

} // namespace

int parseHexText(std::string_view text, std::int32_t& valueOut) {
    constexpr std::size_t kPositionLimit = 11;
    std::size_t pos = 0;
    if (charAt(text, 0) == '0' && (charAt(text, 1) == 'x' || charAt(text, 1) == 'X')) {
        pos = 2;
    }
    if (charAt(text, pos) == '\0') {
        valueOut = 0;
        return 0;
    }
    std::uint32_t value = 0; // unsigned so that a ninth digit wraps instead of overflowing
    int count = 0;
    for (;;) {
        char c = charAt(text, pos);
        if (pos >= kPositionLimit || c == '/' || c == ';' || c == '#') {
            break;
        }
        if (c == '@') {
            // The character after '@' is taken as a digit unseen: no stop character, no position limit.
            ++pos;
            c = charAt(text, pos);
        }
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
        ++pos;
        ++count;
        if (charAt(text, pos) == '\0') {
            break;
        }
    }
    valueOut = static_cast<std::int32_t>(value);
    return count;
}

std::string narrowToLowBytes(std::u16string_view text) {
    std::string narrow;
    for (char16_t unit : text) {
        const auto low = static_cast<char>(unit & 0xFF);
        if (low == '\0') {
            break;
        }
        narrow += low;
    }
    return narrow;
}

} // namespace quillet::editor

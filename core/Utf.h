#pragma once

// Conversions between the UTF-8 of files, terminals and messages and the UTF-16 code units the library
// is indexed by. Nothing here throws: what cannot be carried becomes U+FFFD.

#include <string>
#include <string_view>

namespace quillet {

// The halves of a surrogate pair: a high surrogate (U+D800..U+DBFF) followed by a low one
// (U+DC00..U+DFFF) stands for one character beyond the BMP. A code point above U+FFFF is neither.
constexpr bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool isSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Invalid UTF-8 becomes U+FFFD; characters beyond the BMP become surrogate pairs.
std::u16string utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD (UTF-8 cannot carry it).
std::string utf16ToUtf8(std::u16string_view text);

} // namespace quillet

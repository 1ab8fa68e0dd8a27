#pragma once

// Conversions between the UTF-8 of files, terminals and messages and the UTF-16 code units the library
// is indexed by. Nothing here throws: what cannot be carried becomes U+FFFD.

#include <cstddef>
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

// The C0 and C1 control characters, U+0000-U+001F and U+007F-U+009F.
constexpr bool isControlCharacter(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// The space characters: blank by nature, so a blank glyph of one is the character as it should look, and
// a font for text needs them (U+3000 separates CJK text). Every other blank glyph is a missing one.
constexpr bool isSpaceCharacter(char32_t code) {
    return code == 0x20 || code == 0xA0 || (code >= 0x2000 && code <= 0x200A) || code == 0x202F ||
           code == 0x205F || code == 0x3000;
}

// The UTF-8 sequence that starts at text[at] (at < text.size()): its code point and how many bytes it
// takes. A bad lead byte or a missing continuation byte makes an invalid sequence of one byte; a complete
// sequence that is overlong, a surrogate or beyond U+10FFFF is invalid over its whole length.
struct Utf8Sequence {
    char32_t code = 0;
    std::size_t length = 1;
    bool valid = false;
};
Utf8Sequence readUtf8Sequence(std::string_view text, std::size_t at);

// The UTF-8 bytes of one code point (at most U+10FFFF, no surrogate half) added to out.
void appendUtf8(std::string& out, char32_t code);

// Each invalid sequence becomes one U+FFFD; characters beyond the BMP become surrogate pairs.
std::u16string utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD (UTF-8 cannot carry it).
std::string utf16ToUtf8(std::u16string_view text);

// UTF-8 text from a file, made safe to print on a terminal: control characters (U+0000-U+001F, U+007F-
// U+009F) and the line and paragraph separators are written as \x1B or \u2028 and an invalid sequence as
// U+FFFD; everything else stays as it is.
std::string escapeForTerminal(std::string_view text);

} // namespace quillet

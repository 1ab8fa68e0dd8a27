/*
 * Converts between UTF-8 and UTF-16 one code point at a time and escapes text for a terminal.
 * utf8ToUtf16 and escapeForTerminal both step through their input by the length readUtf8Sequence
 * returns, valid or not, while appendUtf8 and appendUtf16 write what they are given without
 * checks. Bad input does not stop a conversion: U+FFFD is written and reading goes on behind it.
 */
#include "Utf.h"

#include <cstdint>
#include <cstdio>

namespace quillet {

namespace {

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The 20 bits left after the subtraction are split in two: U+1F600 gives 0xF600, hence
        // D83D and DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+4E00 becomes E4 B8 80: the top 4 bits, then 6 and 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

Utf8Sequence readUtf8Sequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    int extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes; anything below it is an overlong form.
    char32_t minimum = 0;
    if (lead < 0x80) {
        return {lead, 1, true};
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        // A stray continuation byte or F8..FF. The default result is invalid with length 1, so
        // callers still move forward.
        return {};
    }
    std::size_t j = at + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        // Length 1 here gives the following bytes their own reading: E4 41 becomes U+FFFD and then
        // "A".
        if (j >= text.size() || (static_cast<std::uint8_t>(text[j]) & 0xC0) != 0x80) {
            return {};
        }
        c = (c << 6) | (static_cast<std::uint8_t>(text[j]) & 0x3F);
    }
    // C0 80 combines to 0, below the minimum of 0x80, and is rejected with length 2, so it yields
    // one U+FFFD rather than two.
    return {c, j - at, c >= minimum && c <= 0x10FFFF && !isSurrogate(c)};
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = readUtf8Sequence(text, i);
        if (sequence.valid) {
            appendUtf16(out, sequence.code);
        } else {
            out += u'\uFFFD';
        }
        i += sequence.length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // Three bytes per unit is the most needed; a surrogate pair takes four for its two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The pair test must come first, as isSurrogate is also true for the high half of a good
        // pair.
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isSurrogate(c)) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::string escapeForTerminal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = readUtf8Sequence(text, i);
        const char32_t c = sequence.valid ? sequence.code : 0xFFFD;
        char escaped[12];
        // Line feeds and tabs are escaped as well: a newline prints as \x0A, so the result stays
        // on one line.
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            out += escaped;
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        } else {
            appendUtf8(out, c);
        }
        i += sequence.length;
    }
    return out;
}

} // namespace quillet

#pragma once

// Codes and sets of codes as a user types them: the arguments of show, put, export, sheet and diff and the
// editor's code fields all read them here. A code is one UTF-16 code unit, U+0000-U+FFFF:
//   "U+4E00", "u+4e00", "0x4E00", "0X4e00": the prefix and one to four hexadecimal digits;
//   "41", "0041", "4E00": two to four hexadecimal digits;
//   "字", "A", "7": one character, which stands for itself (a character beyond U+FFFF is refused).
// A set of codes is a comma-separated list of codes and ranges "first-last", "0020-007E,4E00-9FFF". A
// bound of a range that is a single hexadecimal digit is that digit's value ("0-7F" starts at U+0000),
// as lists of ranges have always been read; anywhere else a single character is the character. The
// editor's code fields read hexadecimal digits with the lenient rules at the end of this file.

#include "Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The value of one hexadecimal digit (either case), or -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One to eight hexadecimal digits and nothing else, as a number; nothing otherwise.
std::optional<std::uint32_t> parseHexNumber(std::string_view digits);

// How a text of one hexadecimal digit reads.
enum class LoneDigit {
    Character, // "7" is the character 7, U+0037 (a code argument)
    Value,     // "7" is U+0007 (a bound of a range)
};

// Refused (ErrorKind::Invalid) with a message that quotes the text and says what is accepted.
[[nodiscard]] Result<std::uint16_t> parseCode(std::string_view text, LoneDigit lone = LoneDigit::Character);

// first <= last, both inclusive.
struct CodeRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;

    bool operator==(const CodeRange&) const = default;
};

// Ranges in the order given; overlaps are allowed and a code in two ranges counts once (codes() sorts).
struct CodeRanges {
    std::vector<CodeRange> ranges;

    static CodeRanges all() { return {{{0x0000, 0xFFFF}}}; }
    bool contains(std::uint16_t code) const;
    // Every code of the ranges once, in ascending order.
    std::vector<std::uint16_t> codes() const;
};

// Refused (ErrorKind::Invalid) with a message that quotes the part that could not be read.
[[nodiscard]] Result<CodeRanges> parseCodeRanges(std::string_view text);
// The same for an option that may be absent (`--range`): nullopt then.
[[nodiscard]] Result<std::optional<CodeRanges>>
parseOptionalCodeRanges(const std::optional<std::string>& text);

// "U+4E00": how every command names a code in its messages.
std::string formatCode(std::uint16_t code);

// Runs of consecutive codes as "U+0041-U+0043, U+0050" (sorted input), at most maxRuns of them and "…".
std::string formatCodeRuns(const std::vector<std::uint16_t>& codes, std::size_t maxRuns);

// The editor's code fields read their text more leniently, in the places users of the window rely on (an
// optional 0x, a comment after '/', ';' or '#'), and strictly about anything else; the fields' length
// limit and messages are their own (CodeFields.h). parseHexText reads hex digits from text, which ends
// at its first NUL (or at its end):
// - a leading "0x" or "0X" is skipped; an empty rest gives 0;
// - reading stops at position 11 (counted from the start of text, prefix included) or at '/', ';', '#';
// - '@' is skipped and the character after it must be a hex digit, whatever it is;
// - any other non-digit, a space included, returns -1 and leaves valueOut unchanged.
// Returns the number of digits read (0 when none, with valueOut set to 0). The digits are combined in
// 32 bits; more than 8 digits keep only the low 32 bits.
int parseHexText(std::string_view text, std::int32_t& valueOut);

// The code fields read their text as 8-bit characters: each UTF-16 unit keeps only its low byte, so a
// unit such as U+4E00 becomes NUL and ends the text there.
std::string narrowToLowBytes(std::u16string_view text);

} // namespace quillet

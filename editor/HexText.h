#pragma once

// The hexadecimal reader behind the two code fields. It is deliberately lenient in the places users rely
// on (an optional 0x, a comment after '/', ';' or '#') and strict about anything else.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::editor {

// Reads hex digits from text, which ends at its first NUL (or at its end):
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

} // namespace quillet::editor

#pragma once

// The program's one rule for converting between Unicode and GB2312, through code page 936.
//
// A GB2312 code value holds the two bytes of a code with the lead byte low and the trail byte high, so
// that written little-endian it gives the bytes in their encoded order: 啊 is B0 A1, value 0xA1B0.

#include <cstdint>
#include <optional>
#include <string>

namespace quillet {

// The GB2312 code value of a code unit, when code page 936 encodes it as two bytes that both lie in
// 0xA1..0xFE with the lead byte no higher than 0xF7 (this includes the user-defined rows 0xAA..0xAF).
// ASCII, the GBK characters outside GB2312 and anything the code page lacks have none.
std::optional<std::uint16_t> unicodeToGb2312(char16_t unit);

// What the value's two bytes (low byte first) decode to: both bytes as they stand, without a range
// test, so one double-byte character or two single-byte ones (0x4241 gives "AB", NULs included).
std::u16string gb2312ToText(std::uint16_t value);

// The first code unit of gb2312ToText.
char16_t gb2312ToUnicode(std::uint16_t value);

} // namespace quillet

#pragma once

// Code page 936 (GBK with the Windows private-use assignments), built in so that results never depend on
// the host's locale. Decoding and encoding behave like the Windows conversions MultiByteToWideChar and
// WideCharToMultiByte with default flags for that code page.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// Bytes 0x00..0x7F are ASCII, 0x80 is U+20AC and 0xFF is U+F8F5. A lead byte 0x81..0xFE followed by a
// trail byte (0x40..0x7E or 0x80..0xFE) is one double-byte character; every such pair has one. A lead
// byte without a trail byte after it (at the end, or before 0x00..0x3F, 0x7F or 0xFF) becomes the
// default character '?', and the byte after it is decoded on its own.
std::u16string decodeCp936(std::span<const std::uint8_t> bytes);

// One code unit encoded: one byte or two (lead first). A character the code page lacks is replaced by
// its "best fit" where Windows has one (À gives the pinyin à of A8 A4) and otherwise by '?'; so is a
// lone surrogate half.
std::vector<std::uint8_t> encodeCp936(char16_t unit);

// The same encoding as a number: a single byte as its value (below 0x100), two bytes as
// lead × 256 + trail (0x8140 and above).
std::uint16_t cp936Code(char16_t unit);

} // namespace quillet

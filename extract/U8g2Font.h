#pragma once

// Glyphs as a font for u8g2, the graphics library of many small monochrome displays: the library's
// compressed font format, which u8g2_SetFont() takes and u8g2_DrawUTF8() draws from.
//
// The format: a 23-byte header (glyph count, box mode 0 "proportional", the bit widths of the run
// lengths and of each glyph's width, height, x, y and advance, the largest box, the ascents of 'A' and
// '(' and descents of 'g' and '(', and where the glyphs from 'A', from 'a' and above U+00FF begin), then
// the glyphs below U+0100 (code, size, bits), ended by two zero bytes, then a lookup table of the glyphs
// above U+00FF in blocks of 101 (16-bit offset and last code each, the last code of the last block
// 0xFFFF) and those glyphs (16-bit code, size, bits), ended by a zero code. A glyph's bits, least
// significant first, are its ink box's width and height, its x and y from the pen and the base line, its
// advance, then the box's dots row by row as pairs of run lengths (blank, ink), each pair followed by a
// bit that says whether it repeats.

#include "FontModel.h"
#include "OutputText.h"
#include "Result.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillet {

// The font bytes for a model's glyph set (ascending by code), each glyph its ink box and advance as the
// model gives them. Refused when the format cannot hold the font: an advance above 127 pixels, a glyph of
// more than 254 bytes, more than 64 KiB of glyphs below U+0100.
[[nodiscard]] Result<std::vector<std::uint8_t>> encodeU8g2Font(const FontModel& model, const GlyphSet& set);

// The C source that defines the font as `const uint8_t name[] U8G2_FONT_SECTION("name")`; `about` is
// the opening comment's text (lines without "*/").
void writeU8g2Source(OutputStream& out, std::span<const std::uint8_t> font, std::string_view name,
                     std::string_view about);

} // namespace quillet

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

#include "ExtractionEngine.h"
#include "GlyphAdvance.h"
#include "GlyphBitmap.h"
#include "OutputPlan.h"
#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

struct U8g2Glyph {
    char16_t code = 0; // a character: no control character, no surrogate half
    GlyphBitmap glyph;
};

// What every glyph of one font shares.
struct U8g2Metrics {
    int ascent = 0; // rows of the cell above the base line (0..height)
    AdvanceRule advance{AdvanceMode::Half};
};

// The font bytes for glyphs in ascending code order, each cropped to its ink and, under Half, to its
// bitmap width (glyphBitmapWidth). Refused when the format cannot hold the font: an advance above 127
// pixels, a glyph of more than 254 bytes, more than 64 KiB of glyphs below U+0100.
[[nodiscard]] Result<std::vector<std::uint8_t>> encodeU8g2Font(const std::vector<U8g2Glyph>& glyphs,
                                                               const U8g2Metrics& metrics);

// The C source that defines the font as `const uint8_t name[] U8G2_FONT_SECTION("name")`; `about` is
// the opening comment's text (lines without "*/").
std::string formatU8g2Source(std::span<const std::uint8_t> font, std::string_view name,
                             std::string_view about);

// The extraction's characters as one u8g2 font in a C file: the characters only (as the C output's
// table holds them, see cTable), in code order. Refused for an empty result ("请先转换好字库!"), a
// name that is not a C identifier, a result of no characters and what encodeU8g2Font refuses.
struct U8g2FileOptions {
    std::string name; // the array's name
    U8g2Metrics metrics;
};
[[nodiscard]] Result<void> writeU8g2File(OutputFile& file, const ExtractionResult& result,
                                         const U8g2FileOptions& options);

} // namespace quillet

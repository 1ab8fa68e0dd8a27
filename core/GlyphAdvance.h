#pragma once

// How far the pen moves after a glyph, for the outputs that carry a width per glyph (BDF DWIDTH, the C
// file's advance table).
//
//   Cell  every glyph by the cell width.
//   Ink   by the glyph's ink: one past its rightmost dot plus a gap; a blank glyph (a space) by a third
//         of the cell, rounded up, and U+3000, the ideographic space, by the whole cell.

#include "GlyphBitmap.h"

#include <optional>
#include <string_view>

namespace quillet {

enum class AdvanceMode { Cell = 0, Ink = 1 };

// "cell", "ink".
std::optional<AdvanceMode> parseAdvanceMode(std::string_view name);
const char* advanceModeName(AdvanceMode mode);

// The gap --gap gives when not told otherwise, and the largest it takes.
inline constexpr int kDefaultAdvanceGap = 1;
inline constexpr int kMaxAdvanceGap = 64;

// The advance of the glyph of `code`, in pixels (0 .. width + gap).
int glyphAdvance(const GlyphBitmap& glyph, char32_t code, AdvanceMode mode, int gap = kDefaultAdvanceGap);

} // namespace quillet

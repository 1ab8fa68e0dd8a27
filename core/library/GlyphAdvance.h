#pragma once

// How far the pen moves after a glyph, and how wide its bitmap is, for the outputs that carry a width
// per glyph (BDF DWIDTH and BBX, the C file's advance table, u8g2 fonts).
//
//   Cell  every glyph by the cell width.
//   Half  characters of East Asian Width N, Na and H (ASCII, Latin, digits, half-width kana) by half the
//         cell, rounded up, their bitmaps cropped to that width; W, F and A (ambiguous, taken as wide)
//         keep the whole cell: the classic 8 x 16 beside 16 x 16.
//   Ink   by the glyph's ink: one past its rightmost dot plus a gap; a blank glyph (a space) by the
//         advance of the font that made the library where that font is installed (see
//         fontSpaceAdvances), otherwise by a third of the cell, rounded up; U+3000, the ideographic
//         space, by the whole cell.

#include "GlyphBitmap.h"
#include "LibraryHeader.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

enum class AdvanceMode { Cell = 0, Ink = 1, Half = 2 };

// "cell", "half", "ink".
std::optional<AdvanceMode> parseAdvanceMode(std::string_view name);
const char* advanceModeName(AdvanceMode mode);

// The gap --gap gives when not told otherwise, and the largest it takes.
inline constexpr int kDefaultAdvanceGap = 1;
inline constexpr int kMaxAdvanceGap = 64;

// Unicode's East Asian Width classes.
enum class EastAsianWidth : std::uint8_t { Neutral, Ambiguous, HalfWidth, Wide, FullWidth, Narrow };

// The class of a code point from the built-in table of the BMP; beyond it, W for the ideograph planes 2
// and 3 and N elsewhere.
EastAsianWidth eastAsianWidth(char32_t code);
// N, Na and H: what AdvanceMode::Half gives half a cell.
bool isHalfWidthCharacter(char32_t code);

// The blank glyphs' advances that the font which made a library gives (code, pixels), for the space
// characters (isSpaceCharacter) it has a glyph for; empty when the header's font is not installed (only
// a stand-in would be found) or cannot be opened. Each advance is at most the cell width.
using SpaceAdvances = std::vector<std::pair<char16_t, int>>;
SpaceAdvances fontSpaceAdvances(const GlyphParams& params, const std::filesystem::path& libraryFolder);

struct AdvanceRule {
    AdvanceMode mode = AdvanceMode::Cell;
    int gap = kDefaultAdvanceGap; // Ink only
    SpaceAdvances spaces = {};    // Ink only: blank glyphs of these codes advance by the font's advance
};

// The advance of the glyph of `code`, in pixels (0 .. width + gap).
int glyphAdvance(const GlyphBitmap& glyph, char32_t code, AdvanceMode mode, int gap = kDefaultAdvanceGap);
int glyphAdvance(const GlyphBitmap& glyph, char32_t code, const AdvanceRule& rule);

// How many columns of the glyph's bitmap an output that carries per-glyph widths keeps: ⌈W/2⌉ for a
// half-width character under Half, the whole width otherwise.
int glyphBitmapWidth(int width, char32_t code, AdvanceMode mode);
// Whether the columns glyphBitmapWidth leaves out hold ink: a half-width character drawn wider than half
// the cell (a proportional font's W or M) loses its right side under Half.
bool bitmapWidthCutsInk(const GlyphBitmap& glyph, char32_t code, AdvanceMode mode);

} // namespace quillet

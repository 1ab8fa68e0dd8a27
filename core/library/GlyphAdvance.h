#pragma once

// How far the pen moves after a glyph, and how wide its bitmap is, for the outputs that carry a width
// per glyph (through the font model, which every such output reads).
//
//   Cell  every glyph by the cell width.
//   Half  characters of East Asian Width N, Na and H (ASCII, Latin, digits, half-width kana) by half the
//         cell, rounded up, their bitmaps cropped to that width; W, F and A (ambiguous, taken as wide)
//         keep the whole cell: the classic 8 x 16 beside 16 x 16.
//   Ink   by the glyph's ink: one past its rightmost dot plus a gap; a blank glyph (a space) by the
//         advance of the font that made the library where that font is installed (see
//         fontSpaceAdvances), otherwise by a third of the cell, rounded up; U+3000, the ideographic
//         space, by the whole cell.
//   Auto  Half where it cuts no ink, Ink where it would: a half-width character whose ink lies within
//         the left half of the cell (or that has none) advances by half the cell and keeps those
//         columns; one drawn wider (a proportional font's W or M) advances by its ink; W, F and A keep
//         the whole cell. Latin beside Chinese never loses a stroke, and a monospaced font stays even.
//
// A font whose advances follow the ink gives the digits 0-9 one shared advance (see the font model), so
// that a changing number does not move sideways.

#include "GlyphBitmap.h"
#include "LibraryHeader.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

class Rasteriser;

enum class AdvanceMode { Cell = 0, Ink = 1, Half = 2, Auto = 3 };

// "cell", "half", "ink", "auto" (as typed: the caller folds the letter case).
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
// The same from a rasteriser that has the header's font selected already.
SpaceAdvances fontSpaceAdvances(Rasteriser& selected, const GlyphParams& params);

struct AdvanceRule {
    AdvanceMode mode = AdvanceMode::Cell;
    int gap = kDefaultAdvanceGap; // Ink only
    SpaceAdvances spaces = {};    // Ink only: blank glyphs of these codes advance by the font's advance
};

// Whether the mode's advances follow the glyphs' ink (Ink, Auto): the digits then share one advance.
bool followsInk(AdvanceMode mode);

// How far the pen moves after one glyph (0 .. width + gap) and how many of its columns, from the left,
// an output that carries per-glyph widths keeps (the cell width, or half of it where the rule gives the
// glyph half the cell). inkRight is the rightmost column holding ink, -1 for a blank glyph.
struct GlyphWidths {
    int advance = 0;
    int columns = 0;
};
GlyphWidths glyphWidths(int width, int inkRight, char32_t code, const AdvanceRule& rule);

// The advance of the glyph of `code`, in pixels: glyphWidths for the glyph's own ink.
int glyphAdvance(const GlyphBitmap& glyph, char32_t code, AdvanceMode mode, int gap = kDefaultAdvanceGap);
int glyphAdvance(const GlyphBitmap& glyph, char32_t code, const AdvanceRule& rule);

} // namespace quillet

#pragma once

// The limits and starting values of a glyph's parameters and the progress of a generation run, shared by
// the main window's fields and the command line's options so that both offer the same choices.

#include "LibraryHeader.h"

#include <cstdint>

namespace quillet {

// Glyphs are at most this many dots wide and high; 0 is allowed (a library of empty records).
inline constexpr int kMaxGlyphDots = 64;
// The offsets' up-down controls run from kMinGlyphOffset to kMaxGlyphOffset. Fonts with tall line
// metrics need the base line well above one ascent below the cell's top (the glyph fit asks for about
// −0.3 × the height), so offsets reach down to minus the largest glyph.
inline constexpr int kMinGlyphOffset = -kMaxGlyphDots;
inline constexpr int kMaxGlyphOffset = kMaxGlyphDots;
// An offset field takes two typed digits, so a typed offset reaches 99; the command line accepts as much.
inline constexpr int kMaxTypedGlyphOffset = 99;

// A font height (lfHeight) reaches from -kMaxFontHeight to kMaxFontHeight pixels, and a point size is
// limited to match. Larger heights are drawn at kMaxFontHeight: a cell is at most 255 dots wide, so a
// bigger em only shows a corner of a glyph while the rasteriser's memory and time grow with its square.
inline constexpr int kMaxFontHeight = 1024;
inline constexpr int kMaxPointSize = 768;

// A new glyph is 24 × 24 dots at offsets 0, 0.
inline constexpr int kDefaultGlyphWidth = 24;
inline constexpr int kDefaultGlyphHeight = 24;

// The default font: 宋体 with a cell height of 16 points.
inline constexpr const char16_t* kDefaultFaceName = u"宋体";
inline constexpr int kDefaultPointSize = 16;

inline constexpr int kPointsPerInch = 72;
// The pixels per inch assumed where no screen tells (the command line, or a screen that reports 0).
inline constexpr int kDefaultDpi = 96;

constexpr int usableDpi(int dpi) {
    return dpi > 0 ? dpi : kDefaultDpi;
}

// A point size as the platform turns it into a cell height: round(points × dpi / 72), a half rounded up.
// 21 for 16 points at 96 dpi, 27 at 120 dpi. Points are positive.
constexpr std::int32_t cellHeightForPoints(std::int64_t points, int dpi) {
    return static_cast<std::int32_t>((points * usableDpi(dpi) * 2 + kPointsPerInch) / (kPointsPerInch * 2));
}

// The other way, and the one conversion every size shown to the user goes through: a height in pixels as
// whole points, round(pixels × 72 / dpi), a half rounded up. 18 for 24 pixels at 96 dpi, 16 for 21.
constexpr std::int64_t pointsForPixels(std::int64_t pixels, int dpi) {
    return (pixels * kPointsPerInch * 2 + usableDpi(dpi)) / (usableDpi(dpi) * 2);
}

// The default font as a LOGFONTW: face name and a positive (cell) height; every other field 0.
inline LogFontW defaultLogFont(int dpi) {
    LogFontW logFont;
    logFont.lfHeight = cellHeightForPoints(kDefaultPointSize, dpi);
    logFont.setFaceName(kDefaultFaceName);
    return logFont;
}

// The parameters a new library starts with: the default size and font, offsets 0, 0, horizontal rows.
inline GlyphParams defaultGlyphParams(int dpi) {
    GlyphParams params;
    params.setSize(kDefaultGlyphWidth, kDefaultGlyphHeight);
    params.xOffset = 0;
    params.yOffset = 0;
    params.scanMode = 0;
    params.logFont = defaultLogFont(dpi);
    return params;
}

// How far a generation run is after n of the 65536 glyphs: the integer part of n × 100 / 65536.
constexpr int generationPercent(std::uint64_t glyphsDone) {
    return static_cast<int>(glyphsDone * 100 / kGlyphCount);
}

} // namespace quillet

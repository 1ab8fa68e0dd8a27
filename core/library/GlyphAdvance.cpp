/*
 * Works out how far the pen moves past a glyph and how many of its columns are kept. A bitmap is
 * scanned for its rightmost inked column, and glyphWidths turns that column, the character's width
 * class and the rule's mode into an advance. Blank glyphs in Ink mode look in the rule's spaces,
 * so a caller wanting the font's own spacing fills that list from fontSpaceAdvances first.
 */
#include "GlyphAdvance.h"

#include "EastAsianWidthTable.h"
#include "FontMapper.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>

namespace quillet {

std::optional<AdvanceMode> parseAdvanceMode(std::string_view name) {
    if (name == "cell") {
        return AdvanceMode::Cell;
    }
    if (name == "half") {
        return AdvanceMode::Half;
    }
    if (name == "ink") {
        return AdvanceMode::Ink;
    }
    if (name == "auto") {
        return AdvanceMode::Auto;
    }
    return std::nullopt;
}

const char* advanceModeName(AdvanceMode mode) {
    switch (mode) {
    case AdvanceMode::Ink:
        return "ink";
    case AdvanceMode::Half:
        return "half";
    case AdvanceMode::Auto:
        return "auto";
    case AdvanceMode::Cell:
        break;
    }
    return "cell";
}

EastAsianWidth eastAsianWidth(char32_t code) {
    if (code > 0xFFFF) {
        return (code >= 0x20000 && code <= 0x3FFFD) ? EastAsianWidth::Wide : EastAsianWidth::Neutral;
    }
    const eaw::Run* end = eaw::kRuns + eaw::kRunCount;
    // Finds the first run starting after code, so the run before it is the one candidate; this
    // needs kRuns sorted by first without overlaps. With runs 10..12 and 20..25, code 15 lands on
    // 10..12, lies past its end and is Neutral.
    const eaw::Run* run =
        std::upper_bound(eaw::kRuns, end, code, [](char32_t c, const eaw::Run& r) { return c < r.first; });
    if (run == eaw::kRuns || code > (run - 1)->last) {
        return EastAsianWidth::Neutral;
    }
    return (run - 1)->width;
}

bool isHalfWidthCharacter(char32_t code) {
    const EastAsianWidth width = eastAsianWidth(code);
    return width == EastAsianWidth::Neutral || width == EastAsianWidth::Narrow ||
           width == EastAsianWidth::HalfWidth;
}

SpaceAdvances fontSpaceAdvances(const GlyphParams& params, const std::filesystem::path& libraryFolder) {
    SpaceAdvances spaces;
    auto choice = mapLibraryFont(params.logFont, libraryFolder);
    if (!choice || choice->match == FontMatch::Fallback) {
        return spaces;
    }
    Rasteriser rasteriser;
    if (!rasteriser.selectFont(params.logFont, *choice)) {
        return spaces;
    }
    return fontSpaceAdvances(rasteriser, params);
}

SpaceAdvances fontSpaceAdvances(Rasteriser& selected, const GlyphParams& params) {
    SpaceAdvances spaces;
    // Stops short of U+3000, which glyphWidths gives the whole cell before it looks at the spaces.
    for (char16_t code = 0x20; code < 0x3000; ++code) {
        if (!isSpaceCharacter(code)) {
            continue;
        }
        if (auto advance = selected.fontAdvance(code, params.logFont)) {
            // A negative advance becomes 0, so the pen never moves back over a blank.
            spaces.emplace_back(code, std::clamp(*advance, 0, params.width));
        }
    }
    return spaces;
}

bool followsInk(AdvanceMode mode) {
    return mode == AdvanceMode::Ink || mode == AdvanceMode::Auto;
}

GlyphWidths glyphWidths(int width, int inkRight, char32_t code, const AdvanceRule& rule) {
    const int half = (width + 1) / 2;
    const bool halfWidth = isHalfWidthCharacter(code);
    switch (rule.mode) {
    case AdvanceMode::Cell:
        return {width, width};
    case AdvanceMode::Half:
        return halfWidth ? GlyphWidths{half, half} : GlyphWidths{width, width};
    case AdvanceMode::Auto:
        if (!halfWidth) {
            return {width, width};
        }
        // inkRight counts from 0 and is -1 for a blank, which passes too. In a 16-wide cell half
        // is 8: ink up to column 7 gives 8, ink at column 8 with gap 1 gives 10.
        if (inkRight < half) {
            return {half, half};
        }
        return {inkRight + 1 + rule.gap, width};
    case AdvanceMode::Ink:
        break;
    }
    if (code == 0x3000) {
        return {width, width};
    }
    if (inkRight >= 0) {
        return {inkRight + 1 + rule.gap, width};
    }
    for (const auto& [space, advance] : rule.spaces) {
        if (space == code) {
            return {std::min(advance, width), width};
        }
    }
    // A third rounded up: 16 gives 6.
    return {(width + 2) / 3, width};
}

int glyphAdvance(const GlyphBitmap& glyph, char32_t code, const AdvanceRule& rule) {
    int inkRight = -1;
    // The break leaves the inner loop only; the inkRight < 0 test ends the outer one at the first
    // inked column from the right.
    for (int x = glyph.width() - 1; x >= 0 && inkRight < 0; --x) {
        for (int y = 0; y < glyph.height(); ++y) {
            if (glyph.dot(x, y)) {
                inkRight = x;
                break;
            }
        }
    }
    return glyphWidths(glyph.width(), inkRight, code, rule).advance;
}

int glyphAdvance(const GlyphBitmap& glyph, char32_t code, AdvanceMode mode, int gap) {
    return glyphAdvance(glyph, code, AdvanceRule{mode, gap, {}});
}

} // namespace quillet

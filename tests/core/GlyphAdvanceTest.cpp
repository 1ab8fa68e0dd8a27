#include "GlyphAdvance.h"
#include "FontFiles.h"
#include "Rasteriser.h"

#include <gtest/gtest.h>

#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quillet {
namespace {

// Unicode's own classes for a table of characters, and what --advance half makes of them in a 16 px cell.
TEST(EastAsianWidthTest, ClassesAndHalfAdvances) {
    struct Case {
        char32_t code;
        EastAsianWidth width;
        int halfAdvance;
    };
    const Case cases[] = {
        {U' ', EastAsianWidth::Narrow, 8},       {U'A', EastAsianWidth::Narrow, 8},
        {U'~', EastAsianWidth::Narrow, 8},       {0x7F, EastAsianWidth::Neutral, 8},
        {U'é', EastAsianWidth::Ambiguous, 16},   {U'ß', EastAsianWidth::Ambiguous, 16},
        {U'Ñ', EastAsianWidth::Neutral, 8},      {U'½', EastAsianWidth::Ambiguous, 16},
        {U'°', EastAsianWidth::Ambiguous, 16},   {U'中', EastAsianWidth::Wide, 16},
        {U'，', EastAsianWidth::FullWidth, 16},  {U'Ａ', EastAsianWidth::FullWidth, 16},
        {U'ｱ', EastAsianWidth::HalfWidth, 8},    {0x3000, EastAsianWidth::FullWidth, 16},
        {U'。', EastAsianWidth::Wide, 16},       {U'가', EastAsianWidth::Wide, 16},
        {0xE000, EastAsianWidth::Ambiguous, 16}, {0xFFFD, EastAsianWidth::Ambiguous, 16},
        {0x9FFF, EastAsianWidth::Wide, 16},      {0x20000, EastAsianWidth::Wide, 16},
        {0x1F600, EastAsianWidth::Neutral, 8},
    };
    const GlyphBitmap blank(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.code));
        EXPECT_EQ(eastAsianWidth(c.code), c.width);
        EXPECT_EQ(glyphAdvance(blank, c.code, AdvanceMode::Half), c.halfAdvance);
        EXPECT_EQ(glyphWidths(16, -1, c.code, {AdvanceMode::Half}).columns, c.halfAdvance);
        EXPECT_EQ(glyphWidths(16, -1, c.code, {AdvanceMode::Cell}).columns, 16);
        EXPECT_EQ(glyphWidths(16, -1, c.code, {AdvanceMode::Ink}).columns, 16);
    }
    // Half of an odd cell is rounded up.
    EXPECT_EQ(glyphAdvance(GlyphBitmap(11, 12), U'A', AdvanceMode::Half), 6);
}

// Each mode's advance and kept columns for a glyph in an 11-px cell (half: 6) by its rightmost ink
// column: Half keeps half the cell whatever the ink, Auto only where the ink fits it.
TEST(GlyphAdvanceTest, WidthsByModeAndInk) {
    struct Case {
        AdvanceMode mode;
        char32_t code;
        int inkRight;
        GlyphWidths widths;
    };
    const Case cases[] = {
        {AdvanceMode::Cell, U'W', 9, {11, 11}},  {AdvanceMode::Half, U'W', 9, {6, 6}},
        {AdvanceMode::Half, U'中', 9, {11, 11}}, {AdvanceMode::Ink, U'W', 9, {11, 11}},
        {AdvanceMode::Ink, U'i', 2, {4, 11}},    {AdvanceMode::Auto, U'i', 2, {6, 6}},
        {AdvanceMode::Auto, U'i', 5, {6, 6}},    {AdvanceMode::Auto, U'W', 6, {8, 11}},
        {AdvanceMode::Auto, U'W', 10, {12, 11}}, {AdvanceMode::Auto, U' ', -1, {6, 6}},
        {AdvanceMode::Auto, U'中', 3, {11, 11}}, {AdvanceMode::Auto, 0x3000, -1, {11, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(advanceModeName(c.mode)) + " " + std::to_string(c.code) + " " +
                     std::to_string(c.inkRight));
        const GlyphWidths widths = glyphWidths(11, c.inkRight, c.code, {c.mode});
        EXPECT_EQ(widths.advance, c.widths.advance);
        EXPECT_EQ(widths.columns, c.widths.columns);
    }
}

TEST(GlyphAdvanceTest, ModesByName) {
    for (AdvanceMode mode : {AdvanceMode::Cell, AdvanceMode::Half, AdvanceMode::Ink, AdvanceMode::Auto}) {
        EXPECT_EQ(parseAdvanceMode(advanceModeName(mode)), mode);
    }
    EXPECT_FALSE(parseAdvanceMode("wide"));
}

// A blank glyph advances by the font's own advance of that space where the rule has one, else by a
// third of the cell; the ideographic space always by the cell; ink always by its right edge.
TEST(GlyphAdvanceTest, InkAdvancesOfBlankGlyphs) {
    const GlyphBitmap blank(16, 16);
    GlyphBitmap dotted(16, 16);
    dotted.setDot(4, 8, true);
    const AdvanceRule rule{AdvanceMode::Ink, 1, {{u' ', 5}, {0x2003, 40}}};
    EXPECT_EQ(glyphAdvance(blank, U' ', rule), 5);
    EXPECT_EQ(glyphAdvance(blank, 0x2003, rule), 16); // never wider than the cell
    EXPECT_EQ(glyphAdvance(blank, 0xA0, rule), 6);
    EXPECT_EQ(glyphAdvance(blank, 0x3000, rule), 16);
    EXPECT_EQ(glyphAdvance(dotted, U' ', rule), 6);
    EXPECT_EQ(glyphAdvance(blank, U' ', AdvanceMode::Ink), 6);
}

// The space's advance is the one FreeType gives for the font at the library's size.
TEST(GlyphAdvanceTest, SpaceAdvancesFromTheInstalledFont) {
    GlyphParams params;
    params.setSize(16, 16);
    params.logFont.lfHeight = -16;
    params.logFont.setFaceName(u"DejaVu Sans");
    Rasteriser rasteriser;
    auto choice = rasteriser.selectFont(params.logFont);
    if (!choice || choice->match == FontMatch::Fallback) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(openChosenFace(library, *choice, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 16, 16), 0);
    ASSERT_EQ(FT_Load_Char(face, U' ', FT_LOAD_TARGET_MONO), 0);
    const int expected = static_cast<int>((face->glyph->advance.x + 32) / 64);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    const SpaceAdvances spaces = fontSpaceAdvances(params, {});
    ASSERT_FALSE(spaces.empty());
    EXPECT_EQ(spaces.front().first, u' ');
    EXPECT_EQ(spaces.front().second, expected);
    EXPECT_NE(expected, 6); // not what the rule without a font gives
    EXPECT_EQ(glyphAdvance(GlyphBitmap(16, 16), U' ', AdvanceRule{AdvanceMode::Ink, 1, spaces}), expected);

    params.logFont.setFaceName(u"No Such Face Anywhere");
    EXPECT_TRUE(fontSpaceAdvances(params, {}).empty());
}

} // namespace
} // namespace quillet

#include "Rasteriser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillet {
namespace {

GlyphParams makeParams(std::u16string_view face, int width, int height, std::int32_t lfHeight = 21) {
    GlyphParams params;
    params.setSize(width, height);
    params.logFont.lfHeight = lfHeight;
    params.logFont.setFaceName(face);
    return params;
}

int inkCount(const GlyphBitmap& glyph) {
    int count = 0;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            count += glyph.dot(x, y) ? 1 : 0;
        }
    }
    return count;
}

int firstInkColumn(const GlyphBitmap& glyph, int y) {
    for (int x = 0; x < glyph.width(); ++x) {
        if (glyph.dot(x, y)) {
            return x;
        }
    }
    return -1;
}

std::vector<int> inkRows(const GlyphBitmap& glyph) {
    std::vector<int> rows;
    for (int y = 0; y < glyph.height(); ++y) {
        if (firstInkColumn(glyph, y) >= 0) {
            rows.push_back(y);
        }
    }
    return rows;
}

// Horizontal strokes of a glyph: groups of adjacent rows whose longest run of ink spans at least half
// the width of the glyph's ink. 字 has three: the roof of 宀, the top of 子 and its cross bar.
int horizontalStrokes(const GlyphBitmap& glyph) {
    int left = glyph.width();
    int right = -1;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (glyph.dot(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    const int inkWidth = right - left + 1;
    int strokes = 0;
    bool previousWide = false;
    for (int y = 0; y < glyph.height(); ++y) {
        int longest = 0;
        int run = 0;
        for (int x = 0; x < glyph.width(); ++x) {
            run = glyph.dot(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const bool wide = longest * 2 >= inkWidth;
        strokes += wide && !previousWide ? 1 : 0;
        previousWide = wide;
    }
    return strokes;
}

// The size the platform gives a LOGFONTW: a positive height is the cell (usWinAscent + usWinDescent),
// a negative one the em, 0 a 16-pixel cell; lfWidth scales against xAvgCharWidth. AR PL UMing CN has
// 1024 units per em, usWinAscent 917, usWinDescent 155, xAvgCharWidth 512; WenQuanYi Zen Hei 986, 304.
// At 15 and 16 pixels UMing draws its embedded strikes, placed by their own ascents (14 and 15), one
// row below the outline's.
TEST(RasteriserTest, SizesFollowTheLogFont) {
    struct Case {
        std::u16string_view face;
        std::int32_t lfHeight;
        std::int32_t lfWidth;
        FontSizing expected;
    };
    const Case cases[] = {
        {u"宋体", 21, 0, {20, 20, 18}},          {u"宋体", -21, 0, {21, 21, 19}},
        {u"宋体", 0, 0, {15, 15, 14}},           {u"宋体", 56, 0, {53, 53, 47}},
        {u"宋体", -16, 8, {16, 16, 15}},         {u"黑体", 21, 0, {17, 17, 16}},
        {u"宋体", 100000, 0, {1024, 1024, 917}},
    };
    for (const Case& c : cases) {
        GlyphParams params = makeParams(c.face, 24, 24, c.lfHeight);
        params.logFont.lfWidth = c.lfWidth;
        Rasteriser rasteriser;
        ASSERT_TRUE(rasteriser.selectFont(params.logFont).ok());
        const FontSizing* sizing = rasteriser.currentSizing();
        ASSERT_NE(sizing, nullptr);
        EXPECT_EQ(sizing->pixelWidth, c.expected.pixelWidth) << c.lfHeight;
        EXPECT_EQ(sizing->pixelHeight, c.expected.pixelHeight) << c.lfHeight;
        EXPECT_EQ(sizing->ascent, c.expected.ascent) << c.lfHeight;
    }
}

// The cell's top-left corner sits at the offsets and the base line one ascent below it; whatever falls
// left of or above the offsets, or beyond the glyph, is clipped.
TEST(RasteriserTest, PlacementAndClipping) {
    Rasteriser rasteriser;
    GlyphParams params = makeParams(u"DejaVu Sans", 24, 24, 21);
    const GlyphBitmap atOrigin = rasteriser.renderGlyph(u'H', params);
    ASSERT_FALSE(atOrigin.isBlank());
    const int ascent = rasteriser.currentSizing()->ascent;
    EXPECT_EQ(inkRows(atOrigin).back(), ascent - 1) << "H stands on the base line";

    for (auto [dx, dy] : {std::pair{2, 3}, std::pair{-3, -2}, std::pair{-6, 5}}) {
        params.xOffset = dx;
        params.yOffset = dy;
        const GlyphBitmap moved = rasteriser.renderGlyph(u'H', params);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                const bool inside = x >= std::max(dx, 0) && y >= std::max(dy, 0);
                const bool expected = inside && atOrigin.dot(x - dx, y - dy);
                ASSERT_EQ(moved.dot(x, y), expected) << dx << "," << dy << " at " << x << "," << y;
            }
        }
    }
    // The left stem of H starts one pixel in; at -6 it is cut off, and nothing wraps to the right.
    params.xOffset = -6;
    params.yOffset = 0;
    EXPECT_LT(inkCount(rasteriser.renderGlyph(u'H', params)), inkCount(atOrigin));
}

TEST(RasteriserTest, OffsetsAtOrBeyondTheSizeGiveBlankGlyphs) {
    Rasteriser rasteriser;
    for (auto [x, y] : {std::pair{24, 0}, std::pair{0, 24}, std::pair{99, 99}, std::pair{64, -6}}) {
        GlyphParams params = makeParams(u"宋体", 24, 24);
        params.xOffset = x;
        params.yOffset = y;
        for (char16_t code : {u'字', u'A', u'_'}) {
            EXPECT_TRUE(rasteriser.renderGlyph(code, params).isBlank()) << x << "," << y;
        }
    }
}

// Width 17: three bytes a row, pixel 16 in bit 7 of the third byte, the other seven bits zero.
TEST(RasteriserTest, OddWidthPacksRowsWithZeroPadding) {
    Rasteriser rasteriser;
    const GlyphParams params = makeParams(u"宋体", 17, 20, -24);
    const GlyphBitmap glyph = rasteriser.renderGlyph(u'一', params);
    std::vector<std::uint8_t> record;
    ASSERT_TRUE(writeGlyphRows(record, glyph, params));
    ASSERT_EQ(record.size(), 60u);
    bool pixel16 = false;
    for (std::size_t row = 0; row < 20; ++row) {
        EXPECT_EQ(record[row * 3 + 2] & 0x7F, 0) << "row " << row;
        pixel16 = pixel16 || (record[row * 3 + 2] & 0x80) != 0;
    }
    EXPECT_TRUE(pixel16) << "the stroke of 一 reaches column 16";
}

// Blank: control characters, surrogate halves and code units the font has no glyph for (never its
// "missing glyph" box). The ampersand is an ordinary character.
TEST(RasteriserTest, WhatHasNoGlyphIsBlank) {
    Rasteriser rasteriser;
    const GlyphParams params = makeParams(u"宋体", 24, 24);
    for (char16_t code : {u'\0', u'\n', u'\x1F', u'\xD800', u'\xDBFF', u'\xDFFF', u'\x0378', u'\xFFFF'}) {
        EXPECT_TRUE(rasteriser.renderGlyph(code, params).isBlank()) << std::hex << int(code);
    }
    for (char16_t code : {u'&', u'A', u'字', u'!'}) {
        EXPECT_FALSE(rasteriser.renderGlyph(code, params).isBlank()) << std::hex << int(code);
    }
}

TEST(RasteriserTest, BoldAddsInkAndItalicSlants) {
    Rasteriser rasteriser;
    GlyphParams params = makeParams(u"宋体", 24, 24);
    const int regular = inkCount(rasteriser.renderGlyph(u'字', params));
    params.logFont.lfWeight = 700;
    EXPECT_GT(inkCount(rasteriser.renderGlyph(u'字', params)), regular);
    EXPECT_TRUE(rasteriser.currentSizing()->syntheticBold);

    // fontconfig would answer DejaVu Sans Oblique for an italic request; with the upright file given,
    // the slant is synthetic and the stem of 'l' leans right.
    params = makeParams(u"DejaVu Sans", 24, 24);
    FontChoice upright{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "DejaVu Sans", FontMatch::Exact};
    params.logFont.lfItalic = 1;
    ASSERT_TRUE(rasteriser.selectFont(params.logFont, upright).ok());
    EXPECT_TRUE(rasteriser.currentSizing()->syntheticOblique);
    const GlyphBitmap slanted = rasteriser.renderGlyph(u'l', params);
    const std::vector<int> rows = inkRows(slanted);
    ASSERT_FALSE(rows.empty());
    EXPECT_GT(firstInkColumn(slanted, rows.front()), firstInkColumn(slanted, rows.back()) + 1);
}

// A space with underline is one row of ink below the base line from the pen position across its
// advance; strike-out is one row above the base line.
TEST(RasteriserTest, UnderlineAndStrikeOutFollowTheAdvance) {
    Rasteriser rasteriser;
    for (bool strikeOut : {false, true}) {
        GlyphParams params = makeParams(u"宋体", 24, 24);
        params.xOffset = 2;
        params.logFont.lfUnderline = strikeOut ? 0 : 1;
        params.logFont.lfStrikeOut = strikeOut ? 1 : 0;
        const GlyphBitmap glyph = rasteriser.renderGlyph(u' ', params);
        const int ascent = rasteriser.currentSizing()->ascent;
        const std::vector<int> rows = inkRows(glyph);
        ASSERT_EQ(rows.size(), 1u) << strikeOut;
        EXPECT_EQ(rows[0] < ascent, strikeOut);
        EXPECT_EQ(firstInkColumn(glyph, rows[0]), 2);
        EXPECT_GE(inkCount(glyph), 4) << "a space is several pixels wide";
        int run = 0;
        while (glyph.dot(2 + run, rows[0])) {
            ++run;
        }
        EXPECT_EQ(run, inkCount(glyph)) << "one unbroken line";
    }
}

// FreeType's hinter turns dropout control off for fonts that never ask for it, and the 1-bit rasteriser
// then drops thin strokes: at 17 px the roof of 宀 in WenQuanYi Zen Hei vanished. Every size from 11 to
// 24 pixels per em must keep all three horizontal strokes of 字, in both faces (AR PL UMing CN draws
// 11-16 px from its embedded bitmaps). The Hei face is named by its family: 黑体 at 12-16 px now picks the
// hand-made strikes of WenQuanYi Zen Hei Sharp, whose 12-px 字 breaks its middle stroke on purpose.
TEST(RasteriserTest, ThinStrokesSurviveAtSmallSizes) {
    Rasteriser rasteriser;
    for (std::u16string_view face :
         {std::u16string_view(u"WenQuanYi Zen Hei"), std::u16string_view(u"宋体")}) {
        for (int ppem = 11; ppem <= 24; ++ppem) {
            const GlyphBitmap glyph = rasteriser.renderGlyph(u'字', makeParams(face, 32, 32, -ppem));
            EXPECT_EQ(horizontalStrokes(glyph), 3) << (face == u"宋体" ? "Song" : "Hei") << " at " << ppem;
        }
    }
}

// The window's preview switches fonts back and forth on one rasteriser; each glyph must be what a
// fresh rasteriser draws.
TEST(RasteriserTest, SwitchingFontsMatchesFreshRasterisers) {
    Rasteriser shared;
    const GlyphParams song = makeParams(u"宋体", 24, 24);
    const GlyphParams hei = makeParams(u"黑体", 24, 24, -20);
    for (const GlyphParams* params : {&song, &hei, &song, &hei}) {
        Rasteriser fresh;
        EXPECT_EQ(shared.renderGlyph(u'字', *params), fresh.renderGlyph(u'字', *params));
        ASSERT_NE(shared.currentFont(), nullptr);
        EXPECT_EQ(*shared.currentFont(), *fresh.currentFont());
    }
}

// Glyphs one rasteriser kept are placed by another exactly as it would draw them itself, at the same
// font and size whatever the clipping rule; at another size or font it draws its own.
TEST(RasteriserTest, KeptGlyphsAreReusedOnlyAtTheirFontAndSize) {
    const std::u16string codes = u"中國字Agj，";
    Rasteriser keeper;
    keeper.keepDrawnGlyphs();
    const GlyphParams drawnAt = makeParams(u"宋体", 24, 24, -20);
    for (const char16_t code : codes) {
        (void)keeper.glyphInk(code, drawnAt.logFont);
    }
    const std::uint64_t drawnOnce = keeper.glyphsDrawn();
    for (const char16_t code : codes) {
        (void)keeper.glyphInk(code, drawnAt.logFont);
    }
    EXPECT_EQ(keeper.glyphsDrawn(), drawnOnce) << "the keeper drew a glyph it had kept";

    GlyphParams placed = drawnAt;
    placed.logFont.lfClipPrecision = kClipAtGlyphEdges;
    placed.xOffset = 2;
    placed.yOffset = -3;
    const auto kept = keeper.keptGlyphs(placed.logFont);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(keeper.keptGlyphs(makeParams(u"宋体", 24, 24, -21).logFont), nullptr);

    struct Case {
        GlyphParams params;
        std::u16string codes;
        std::uint64_t drawn; // by FreeType in the reusing rasteriser
    };
    const Case cases[] = {
        {placed, codes, 0},
        {placed, u"中文", 1},                               // 文 was not kept
        {makeParams(u"宋体", 24, 24, -22), u"中", 1},       // another size
        {makeParams(u"DejaVu Sans", 24, 24, -20), u"A", 1}, // another font
    };
    for (const Case& c : cases) {
        Rasteriser reusing;
        reusing.reuseDrawnGlyphs(kept);
        Rasteriser fresh;
        for (const char16_t code : c.codes) {
            unsigned cutReused = 0;
            unsigned cutFresh = 0;
            EXPECT_EQ(reusing.renderGlyph(code, c.params, &cutReused),
                      fresh.renderGlyph(code, c.params, &cutFresh))
                << static_cast<int>(code);
            EXPECT_EQ(cutReused, cutFresh);
        }
        EXPECT_EQ(reusing.glyphsDrawn(), c.drawn) << static_cast<int>(c.params.logFont.lfHeight);
    }
}

TEST(RasteriserTest, FontFileThatCannotBeOpened) {
    Rasteriser rasteriser;
    FontChoice missing{"/nonexistent/font.ttf", 0, "Missing", FontMatch::Exact};
    auto selected = rasteriser.selectFont(makeParams(u"Missing", 8, 8).logFont, missing);
    ASSERT_FALSE(selected.ok());
    EXPECT_EQ(selected.error().kind, ErrorKind::FileError);
    EXPECT_NE(selected.error().message.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_EQ(rasteriser.currentFont(), nullptr);
}

TEST(WriteGlyphRowsTest, AppendsExactlyTheRecordOrNothing) {
    struct Case {
        int width;
        int height;
        std::int32_t scanMode;
        int glyphWidth; // the glyph handed in; differs from width for a mismatch
        bool result;
        std::size_t appended;
    };
    const Case cases[] = {
        {24, 24, 0, 24, true, 72}, {17, 20, 0, 17, true, 60}, {0, 24, 0, 0, true, 0},
        {24, 0, 0, 24, true, 0},   {24, 24, 1, 24, true, 0},  {24, 24, 0, 16, false, 0},
    };
    for (const Case& c : cases) {
        GlyphParams params = makeParams(u"宋体", c.width, c.height);
        params.scanMode = c.scanMode;
        GlyphBitmap glyph(c.glyphWidth, c.height);
        for (auto& byte : glyph.bytes()) {
            byte = 0x5A;
        }
        std::vector<std::uint8_t> out{1, 2};
        EXPECT_EQ(writeGlyphRows(out, glyph, params), c.result) << c.width << "x" << c.height;
        ASSERT_EQ(out.size(), 2 + c.appended) << c.width << "x" << c.height;
        EXPECT_TRUE(std::all_of(out.begin() + 2, out.end(), [](std::uint8_t b) { return b == 0x5A; }));
    }
}

} // namespace
} // namespace quillet

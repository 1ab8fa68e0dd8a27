// The one glyph in memory: its bits in record order, the edits on it, its ink tests and its drawing.

#include "GlyphBitmap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace quillet {
namespace {

// A glyph of the given width whose stored columns (padding included) are drawn as '#' and '.'.
GlyphBitmap glyphOf(int width, std::initializer_list<const char*> rows) {
    GlyphBitmap glyph(width, static_cast<int>(rows.size()));
    int y = 0;
    for (const char* row : rows) {
        // The string's own length sets how many columns are written, not `width`: a 5-wide glyph
        // given eight characters gets columns 5 to 7 in its padding. `y` is the index of the row.
        for (int x = 0; row[x] != '\0'; ++x) {
            glyph.setDot(x, y, row[x] == '#');
        }
        ++y;
    }
    return glyph;
}

// Every stored column, padding included.
std::string storedOf(const GlyphBitmap& glyph) {
    // Unlike `formatDrawing`, this puts in the padding even when it is blank and draws no bar, so
    // a stray or lost padding dot shows up in a plain string comparison.
    std::string text;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.rowStride(); ++x) {
            text += glyph.dot(x, y) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

TEST(GlyphBitmapTest, LeftmostDotIsTheHighBitAndPaddingTravels) {
    GlyphBitmap g(17, 2);
    // 17 columns need three bytes, which leaves columns 17 to 23 as padding.
    EXPECT_EQ(g.bytesPerRow(), 3);
    g.setDot(16, 1, true);
    // Row 1 starts at byte 3 and column 16 is the first bit of that row's third byte, hence index
    // 3 + 16 / 8 = 5 and the high bit.
    EXPECT_EQ(g.bytes()[5], 0x80);
    g.setDot(23, 0, true); // a padding column
    EXPECT_EQ(g.bytes()[2], 0x01);
    EXPECT_TRUE(g.dot(23, 0));
    // Column 24 is one past the stride of row 0; reading there gives an empty dot.
    EXPECT_FALSE(g.dot(24, 0));
    g.setDot(16, 1, false);
    EXPECT_EQ(g.bytes()[5], 0x00);
}

TEST(GlyphBitmapTest, InkTestsTellTheGlyphFromItsPadding) {
    // `blank` looks at the stored dots, padding included, while `visible` stops at the width. That
    // is why "padding only" is neither blank nor visible.
    const struct {
        const char* name;
        GlyphBitmap glyph;
        bool blank;
        bool visible;
        bool padding;
    } cases[] = {
        {"empty", glyphOf(5, {"........", "........"}), true, false, false},
        {"ink", glyphOf(5, {"....#...", "........"}), false, true, false},
        {"padding only", glyphOf(5, {".....#..", "........"}), false, false, true},
        {"both", glyphOf(5, {"#.......", ".......#"}), false, true, true},
        {"whole bytes", glyphOf(8, {"........", ".......#"}), false, true, false},
        {"no dots", GlyphBitmap(0, 0), true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.glyph.isBlank(), c.blank);
        EXPECT_EQ(c.glyph.hasVisibleInk(), c.visible);
        EXPECT_EQ(c.glyph.hasPaddingInk(), c.padding);
    }
    // Padding counts as ink here: columns 0, 2 and 5 of the first row and 0 and 7 of the second
    // make 5, though only three of them lie within the width.
    EXPECT_EQ(glyphOf(5, {"#.#..#..", "#......#"}).inkCount(), 5);
    EXPECT_EQ(GlyphBitmap(5, 1).lastByteMask(), 0xF8);
    EXPECT_EQ(GlyphBitmap::columnBit(0), 0x80);
    // Bits repeat per byte: column 9 is the second column of its byte, so 0x80 >> 1 = 0x40.
    EXPECT_EQ(GlyphBitmap::columnBit(9), 0x40);
    EXPECT_EQ(GlyphBitmap::leadingColumns(0), 0x00);
    EXPECT_EQ(GlyphBitmap::leadingColumns(3), 0xE0);
    EXPECT_EQ(GlyphBitmap::leadingColumns(8), 0xFF);
    // A width that fills its last byte keeps all eight bits. 16 % 8 is 0, and a mask built from
    // that remainder alone would drop the whole byte.
    EXPECT_EQ(GlyphBitmap(16, 1).lastByteMask(), 0xFF);
}

TEST(GlyphBitmapTest, ShiftMovesEveryStoredRowOrColumnByOne) {
    // The outermost rows and columns are empty, so a step in any direction has room and must
    // succeed.
    const GlyphBitmap start = glyphOf(8, {"........", ".#..##..", "..#.....", "........"});
    const struct {
        ShiftDirection direction;
        GlyphBitmap expected;
    } cases[] = {
        {ShiftDirection::Left, glyphOf(8, {"........", "#..##...", ".#......", "........"})},
        {ShiftDirection::Right, glyphOf(8, {"........", "..#..##.", "...#....", "........"})},
        {ShiftDirection::Up, glyphOf(8, {".#..##..", "..#.....", "........", "........"})},
        {ShiftDirection::Down, glyphOf(8, {"........", "........", ".#..##..", "..#....."})},
    };
    for (const auto& c : cases) {
        GlyphBitmap glyph = start;
        EXPECT_TRUE(glyph.shift(c.direction));
        EXPECT_EQ(glyph, c.expected) << static_cast<int>(c.direction);
    }
    // The padding columns move with the glyph.
    GlyphBitmap narrow = glyphOf(5, {"....#...", "........"});
    // The dot leaves the visible width, from column 4 to 5, yet the shift is accepted: the limit
    // is the stride of 8, not the width of 5.
    ASSERT_TRUE(narrow.shift(ShiftDirection::Right));
    EXPECT_EQ(storedOf(narrow), ".....#..\n........\n");
}

TEST(GlyphBitmapTest, ShiftRefusesToPushInkOut) {
    const struct {
        ShiftDirection direction;
        GlyphBitmap glyph;
    } cases[] = {
        {ShiftDirection::Left, glyphOf(8, {"........", "........", "#......."})},
        {ShiftDirection::Right, glyphOf(8, {".......#", "........", "........"})}, // the last stored column
        {ShiftDirection::Right, glyphOf(5, {".......#", "........", "........"})}, // padding counts
        {ShiftDirection::Up, glyphOf(8, {"...#....", "........", "........"})},
        {ShiftDirection::Down, glyphOf(8, {"........", "........", "....#..."})},
    };
    for (const auto& c : cases) {
        GlyphBitmap glyph = c.glyph;
        EXPECT_FALSE(glyph.shift(c.direction)) << static_cast<int>(c.direction);
        // A refused shift must be all or nothing, with no row or column already moved.
        EXPECT_EQ(glyph, c.glyph);
    }
}

// 12 wide: a row stride of 16, so the flips and inversion must leave the padding columns alone.
TEST(GlyphBitmapTest, FlipsAndInversionKeepToTheWidth) {
    // Column 12 of the middle row is the first padding column. Its dot must survive the flips and
    // the inversion, which turns the 12 columns before it to ink and so gives 13 in a row; `clear`
    // alone removes it.
    const GlyphBitmap start = glyphOf(12, {"##..............", "............#...", "................"});
    const struct {
        const char* name;
        void (GlyphBitmap::*edit)();
        const char* after;
    } cases[] = {
        {"flip horizontally", &GlyphBitmap::flipHorizontally,
         "..........##....\n............#...\n................\n"},
        {"flip vertically", &GlyphBitmap::flipVertically,
         "................\n............#...\n##..............\n"},
        {"invert", &GlyphBitmap::invert, "..##########....\n#############...\n############....\n"},
        {"clear", &GlyphBitmap::clear, "................\n................\n................\n"},
    };
    for (const auto& c : cases) {
        GlyphBitmap glyph = start;
        (glyph.*c.edit)();
        EXPECT_EQ(storedOf(glyph), c.after) << c.name;
    }
}

TEST(GlyphBitmapTest, PlaceTopLeftClipsAndFillsTheRestWithEmpty) {
    // The target starts full of ink, padding too, so any dot that placing fails to overwrite or
    // empty stays visible in the result.
    const GlyphBitmap target = glyphOf(5, {"########", "########", "########"});
    const struct {
        const char* name;
        GlyphBitmap source;
        const char* after;
    } cases[] = {
        {"smaller", glyphOf(2, {"#.......", ".#......"}), "#.......\n.#......\n........\n"},
        {"larger",
         glyphOf(9, {"#########.......", "................", "#...............", "#..............."}),
         "#####...\n........\n#.......\n"},
        // Of the same width the padding columns come along; of another width they do not.
        {"same width", glyphOf(5, {"#....#..", "........"}), "#....#..\n........\n........\n"},
        {"other width", glyphOf(6, {"#....#..", "........"}), "#.......\n........\n........\n"},
    };
    for (const auto& c : cases) {
        GlyphBitmap glyph = target;
        glyph.placeTopLeft(c.source);
        EXPECT_EQ(storedOf(glyph), c.after) << c.name;
    }
}

// 3 rows of a 5-wide glyph (stride 8).
GlyphBitmap sample(bool paddingInk) {
    // The dots sit at the edges that matter: the first column, the last visible one (4) and, on
    // request, the last stored one (7).
    GlyphBitmap glyph(5, 3);
    glyph.setDot(0, 0, true);
    glyph.setDot(4, 1, true);
    if (paddingInk) {
        glyph.setDot(7, 2, true);
    }
    return glyph;
}

TEST(GlyphDrawingTest, PaddingIsShownOnlyWhenInked) {
    EXPECT_EQ(formatDrawing(sample(false)), "#....\n....#\n.....\n");
    // One padding dot in the last row is enough to give all three rows the bar and their padding,
    // which keeps the lines equally long.
    EXPECT_EQ(formatDrawing(sample(true)), "#....|...\n....#|...\n.....|..#\n");
    EXPECT_EQ(formatDrawing(GlyphBitmap()), "");
    // A single row is drawn to the width only, even when the glyph has padding ink.
    EXPECT_EQ(drawingRow(sample(true), 1), "....#");
}

TEST(GlyphDrawingTest, ReadsWhatItWrites) {
    for (bool paddingInk : {false, true}) {
        const std::string text = formatDrawing(sample(paddingInk));
        auto plain = parseDrawing(text, 5, 3);
        ASSERT_TRUE(plain.ok()) << plain.error().message;
        EXPECT_EQ(*plain, sample(paddingInk));
        // A leading code line, a CR LF ending and blank lines after the last row are all skipped
        // without counting as rows.
        auto withCodeLine = parseDrawing("U+0041 A\r\n" + text + "\n\n", 5, 3);
        ASSERT_TRUE(withCodeLine.ok()) << withCodeLine.error().message;
        EXPECT_EQ(*withCodeLine, sample(paddingInk));
        // A drawing of any size takes its size from the text.
        auto anySize = readDrawing(text);
        // The width is what stands before the bar, so both forms of the sample come back 5 wide.
        ASSERT_TRUE(anySize.ok()) << anySize.error().message;
        EXPECT_EQ(*anySize, sample(paddingInk));
    }
    // Rows as long as the stride are accepted without a bar, the last three columns going to the
    // padding; the final row needs no line break.
    auto fullStride = parseDrawing("#.......\n....#...\n.......#", 5, 3);
    ASSERT_TRUE(fullStride.ok());
    EXPECT_EQ(*fullStride, sample(true));
}

TEST(GlyphDrawingTest, MalformedDrawingsNameTheLine) {
    struct Case {
        std::string text;
        std::string line;
    };
    const Case cases[] = {
        {"#....\n....#\n", "第 3 行"},                 // a row short
        {"#....\n....#\n.....\n.....\n", "第 4 行"},   // a row too many
        {"U+0041 A\n#....\n...#\n.....\n", "第 3 行"}, // 4 columns
        {"#....\n....#\n..x..\n", "第 3 行"},
        {"#....\n\n.....\n", "第 2 行"},
        {"#....\n....#|..\n.....\n", "第 2 行"},  // padding must be complete
        {"#...|....\n....#\n.....\n", "第 1 行"}, // the bar belongs after the width
    };
    for (const Case& c : cases) {
        auto parsed = parseDrawing(c.text, 5, 3);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error().kind, ErrorKind::Invalid);
        EXPECT_NE(parsed.error().message.find(c.line), std::string::npos) << parsed.error().message;
    }
}

} // namespace
} // namespace quillet

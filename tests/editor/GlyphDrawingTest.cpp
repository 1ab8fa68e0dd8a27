#include "GlyphDrawing.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

// 3 rows of a 5-wide glyph (stride 8).
std::vector<std::uint8_t> sample(bool paddingInk) {
    std::vector<std::uint8_t> dots(24, 0);
    dots[0] = 1;
    dots[8 + 4] = 1;
    if (paddingInk) {
        dots[16 + 7] = 1;
    }
    return dots;
}

TEST(GlyphDrawingTest, PaddingIsShownOnlyWhenInked) {
    EXPECT_EQ(formatDrawing(sample(false), 5, 3, 8), "#....\n....#\n.....\n");
    EXPECT_EQ(formatDrawing(sample(true), 5, 3, 8), "#....|...\n....#|...\n.....|..#\n");
    EXPECT_EQ(formatDrawing({}, 0, 0, 0), "");
}

TEST(GlyphDrawingTest, ReadsWhatItWrites) {
    for (bool paddingInk : {false, true}) {
        const std::string text = formatDrawing(sample(paddingInk), 5, 3, 8);
        auto plain = parseDrawing(text, 5, 3, 8);
        ASSERT_TRUE(plain.ok()) << plain.error().message;
        EXPECT_EQ(*plain, sample(paddingInk));
        auto withCodeLine = parseDrawing("U+0041 A\r\n" + text + "\n\n", 5, 3, 8);
        ASSERT_TRUE(withCodeLine.ok()) << withCodeLine.error().message;
        EXPECT_EQ(*withCodeLine, sample(paddingInk));
    }
    auto fullStride = parseDrawing("#.......\n....#...\n.......#", 5, 3, 8);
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
        auto parsed = parseDrawing(c.text, 5, 3, 8);
        ASSERT_FALSE(parsed.ok()) << c.text;
        EXPECT_EQ(parsed.error().kind, ErrorKind::Invalid);
        EXPECT_NE(parsed.error().message.find(c.line), std::string::npos) << parsed.error().message;
    }
}

TEST(GlyphCodeTest, CodeLines) {
    EXPECT_EQ(formatCodeLine(0x5B57), "U+5B57 字");
    EXPECT_EQ(formatCodeLine(0x41), "U+0041 A");
    EXPECT_EQ(formatCodeLine(0x0A), "U+000A");
    EXPECT_EQ(formatCodeLine(0xD800), "U+D800");
}

} // namespace
} // namespace quillet::editor

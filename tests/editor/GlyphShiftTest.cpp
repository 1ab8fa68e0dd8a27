#include "GlyphShift.h"

#include <gtest/gtest.h>
#include <vector>

namespace quillet::editor {
namespace {

// A buffer of rows of stride 8, drawn as '#' and '.'.
std::vector<std::uint8_t> dotsOf(std::initializer_list<const char*> rows) {
    std::vector<std::uint8_t> dots;
    for (const char* row : rows) {
        for (const char* p = row; *p != '\0'; ++p) {
            dots.push_back(*p == '#' ? 1 : 0);
        }
    }
    return dots;
}

TEST(ShiftDotsTest, MovesEveryRowOrColumnByOne) {
    struct Case {
        ShiftDirection direction;
        std::vector<std::uint8_t> expected;
    };
    const std::vector<std::uint8_t> start = dotsOf({"........", ".#..##..", "..#.....", "........"});
    const Case cases[] = {
        {ShiftDirection::Left, dotsOf({"........", "#..##...", ".#......", "........"})},
        {ShiftDirection::Right, dotsOf({"........", "..#..##.", "...#....", "........"})},
        {ShiftDirection::Up, dotsOf({".#..##..", "..#.....", "........", "........"})},
        {ShiftDirection::Down, dotsOf({"........", "........", ".#..##..", "..#....."})},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dots = start;
        EXPECT_TRUE(shiftDots(dots, 8, 4, c.direction));
        EXPECT_EQ(dots, c.expected) << static_cast<int>(c.direction);
    }
}

TEST(ShiftDotsTest, RefusesToPushInkOut) {
    struct Case {
        ShiftDirection direction;
        std::vector<std::uint8_t> dots;
    };
    const Case cases[] = {
        {ShiftDirection::Left, dotsOf({"........", "........", "#......."})},
        {ShiftDirection::Right, dotsOf({".......#", "........", "........"})}, // the last stored column
        {ShiftDirection::Up, dotsOf({"...#....", "........", "........"})},
        {ShiftDirection::Down, dotsOf({"........", "........", "....#..."})},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> dots = c.dots;
        EXPECT_FALSE(shiftDots(dots, 8, 3, c.direction)) << static_cast<int>(c.direction);
        EXPECT_EQ(dots, c.dots);
    }
}

TEST(ShiftDotsTest, ArrowsAndDirections) {
    EXPECT_EQ(shiftDirection(ShiftAxis::X, -1), ShiftDirection::Left);
    EXPECT_EQ(shiftDirection(ShiftAxis::X, 1), ShiftDirection::Right);
    EXPECT_EQ(shiftDirection(ShiftAxis::Y, -1), ShiftDirection::Down);
    EXPECT_EQ(shiftDirection(ShiftAxis::Y, 1), ShiftDirection::Up);
    EXPECT_EQ(shiftDirection(ShiftAxis::Y, 0), std::nullopt);
    EXPECT_EQ(stepFromText(u"-1"), -1);
    EXPECT_EQ(stepFromText(u"1"), 1);
    EXPECT_EQ(stepFromText(u"0"), 0);
    EXPECT_EQ(stepFromText(u""), 0);
}

TEST(ShiftStepperTest, StaysAtItsEndUntilTheOppositeArrow) {
    ShiftStepper stepper;
    EXPECT_EQ(stepper.press(1), 1);
    EXPECT_EQ(stepper.press(1), std::nullopt); // at the end of the range: no text change
    EXPECT_EQ(stepper.press(-1), 0);
    EXPECT_FALSE(stepper.reset());
    EXPECT_EQ(stepper.press(-1), -1);
    EXPECT_TRUE(stepper.reset());
    EXPECT_EQ(stepper.position(), 0);
}

} // namespace
} // namespace quillet::editor

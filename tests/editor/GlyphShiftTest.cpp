/*
 * Checks the arrow-to-direction mapping, the parsing of step text, and a stepper that holds a
 * position between -1 and 1 and reports only real moves.
 */
#include "GlyphShift.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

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
    // False because the press before already brought the position from 1 back to 0; after the next
    // press, at -1, the reset has something to undo.
    EXPECT_FALSE(stepper.reset());
    EXPECT_EQ(stepper.press(-1), -1);
    EXPECT_TRUE(stepper.reset());
    EXPECT_EQ(stepper.position(), 0);
}

} // namespace
} // namespace quillet::editor

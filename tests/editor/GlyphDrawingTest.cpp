/*
 * Checks formatCodeLine: four uppercase hex digits, then the character, left out for a control
 * code or lone surrogate.
 */
#include "GlyphDrawing.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

TEST(GlyphCodeTest, CodeLines) {
    EXPECT_EQ(formatCodeLine(0x5B57), "U+5B57 字");
    EXPECT_EQ(formatCodeLine(0x41), "U+0041 A");
    EXPECT_EQ(formatCodeLine(0x0A), "U+000A");
    EXPECT_EQ(formatCodeLine(0xD800), "U+D800");
}

} // namespace
} // namespace quillet::editor

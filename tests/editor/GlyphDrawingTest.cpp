#include "GlyphDrawing.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

TEST(GlyphCodeTest, CodeLinesAndCodeArguments) {
    EXPECT_EQ(formatCodeLine(0x5B57), "U+5B57 字");
    EXPECT_EQ(formatCodeLine(0x41), "U+0041 A");
    EXPECT_EQ(formatCodeLine(0x0A), "U+000A");
    EXPECT_EQ(formatCodeLine(0xD800), "U+D800");

    struct Case {
        const char* text;
        std::optional<std::uint16_t> code;
    };
    const Case cases[] = {
        {"字", 0x5B57}, {"A", 0x41},    {"U", 0x55},        {"0", 0x30},     {"U+5B57", 0x5B57},
        {"u+41", 0x41}, {"0x41", 0x41}, {"0XFFFF", 0xFFFF}, {"U+10000", {}}, {"0x", {}},
        {"AB", {}},     {"U+12G4", {}}, {"", {}},           {"\xFF", {}},    {"😀", {}},
    };
    for (const Case& c : cases) {
        auto code = parseGlyphCode(c.text);
        EXPECT_EQ(code.ok(), c.code.has_value()) << c.text;
        if (code.ok() && c.code) {
            EXPECT_EQ(*code, *c.code) << c.text;
        }
    }
    EXPECT_NE(parseGlyphCode("😀").error().message.find("U+FFFF"), std::string::npos);
}

} // namespace
} // namespace quillet::editor

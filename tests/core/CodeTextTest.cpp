/*
 * Pins down the grammar for character codes that the commands take: single codes, comma-separated
 * ranges and plain hexadecimal numbers, with the wording of some refusals. The parsers hand back
 * either a value or an error, so the tables give the expected value or an empty optional, and one
 * loop checks both outcomes.
 */
#include "CodeText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quillet {
namespace {

TEST(CodeTextTest, CodesInEveryForm) {
    struct Case {
        const char* text;
        std::optional<std::uint16_t> code;
        // Decides how a single hex digit reads: "7" is the character U+0037 by default but the
        // number 7 with Value. Longer texts and 字 are not affected.
        LoneDigit lone = LoneDigit::Character;
    };
    const Case cases[] = {
        // One character stands for itself, a lone digit too unless it is a range's bound.
        {"字", 0x5B57},
        {"A", 0x41},
        {"U", 0x55},
        {"0", 0x30},
        {"7", 0x07, LoneDigit::Value},
        {"F", 0x0F, LoneDigit::Value},
        {"字", 0x5B57, LoneDigit::Value},
        // Two to four bare digits, and one to four after U+ or 0x.
        {"41", 0x41},
        {"0041", 0x41},
        {"AB", 0xAB},
        {"4e00", 0x4E00},
        {"FFFF", 0xFFFF},
        {"U+5B57", 0x5B57},
        {"u+41", 0x41},
        {"0x41", 0x41},
        {"0XFFFF", 0xFFFF},
        {"U+0", 0x0},
        // Refused.
        {"12345", {}},
        {"U+10000", {}},
        {"0x", {}},
        {"U+", {}},
        {"U+12G4", {}},
        {"12G", {}},
        {"字体", {}},
        {" 41", {}},
        {"41 ", {}},
        {"", {}},
        {"", {}, LoneDigit::Value},
        {"\xFF", {}},
        {"😀", {}},
        {"+41", {}},
        {"-41", {}},
    };
    for (const Case& c : cases) {
        auto code = parseCode(c.text, c.lone);
        EXPECT_EQ(code.ok(), c.code.has_value()) << c.text;
        if (code.ok() && c.code) {
            EXPECT_EQ(*code, *c.code) << c.text;
        }
        // Malformed text and characters beyond U+FFFF share one error kind; the two messages
        // checked after the loop tell them apart.
        if (!code.ok()) {
            EXPECT_EQ(code.error().kind, ErrorKind::Invalid);
        }
    }
    EXPECT_NE(parseCode("😀").error().message.find("超出 U+FFFF"), std::string::npos);
    EXPECT_NE(parseCode("U+12345").error().message.find(
                  "无效的字符码 U+12345 (应为单个字符、U+XXXX 或 0xXXXX, 最多 4 位十六进制)"),
              std::string::npos);
}

TEST(CodeTextTest, RangesAndTheirCodes) {
    struct Case {
        const char* text;
        std::optional<std::vector<CodeRange>> ranges;
    };
    // Bounds are read with a lone digit as its value, so "A" is 0xA here although parseCode gives
    // 0x41 by default. Repeated ranges are kept as written, while a reversed one, an empty item or
    // a third bound refuses the whole text.
    const Case cases[] = {
        {"0020-007E,4E00-9FFF", std::vector<CodeRange>{{0x20, 0x7E}, {0x4E00, 0x9FFF}}},
        {"0041", std::vector<CodeRange>{{0x41, 0x41}}},
        {"41", std::vector<CodeRange>{{0x41, 0x41}}},
        {"0-7F", std::vector<CodeRange>{{0x0, 0x7F}}},
        {"U+0020-0x7e", std::vector<CodeRange>{{0x20, 0x7E}}},
        {"字-字,A", std::vector<CodeRange>{{0x5B57, 0x5B57}, {0xA, 0xA}}},
        {"0041,0041", std::vector<CodeRange>{{0x41, 0x41}, {0x41, 0x41}}},
        {"4E00-41", {}},
        {"12345", {}},
        {"", {}},
        {",", {}},
        {"0041,", {}},
        {"0041-", {}},
        {"zz", {}},
        {"0020-007E-0080", {}},
    };
    for (const Case& c : cases) {
        auto ranges = parseCodeRanges(c.text);
        EXPECT_EQ(ranges.ok(), c.ranges.has_value()) << c.text;
        if (ranges.ok() && c.ranges) {
            EXPECT_EQ(ranges->ranges, *c.ranges) << c.text;
        }
        if (!ranges.ok()) {
            EXPECT_NE(ranges.error().message.find("无效的字符码范围"), std::string::npos) << c.text;
        }
    }
    EXPECT_EQ(parseCodeRanges("0043-0041").error().message.find("0043-0041") != std::string::npos, true);
    // codes() merges overlaps: 0042 already lies within the first range and appears once.
    EXPECT_EQ(parseCodeRanges("0041-0043,0042")->codes(), (std::vector<std::uint16_t>{0x41, 0x42, 0x43}));
    // The limit counts runs, not codes: of the three runs 41-43, 50 and 60, two are printed and
    // the ellipsis stands for the rest.
    EXPECT_EQ(formatCodeRuns({0x41, 0x42, 0x43, 0x50, 0x60}, 2), "U+0041-U+0043, U+0050, …");
}

TEST(CodeTextTest, HexNumbers) {
    EXPECT_EQ(parseHexNumber("10FFFF"), 0x10FFFFu);
    EXPECT_EQ(parseHexNumber("ffffffff"), 0xFFFFFFFFu);
    // Eight digits fill 32 bits; a ninth is refused rather than wrapped round.
    EXPECT_EQ(parseHexNumber("123456789"), std::nullopt);
    EXPECT_EQ(parseHexNumber(""), std::nullopt);
    EXPECT_EQ(parseHexNumber("4 "), std::nullopt);
    EXPECT_EQ(hexDigitValue('g'), -1);
    EXPECT_EQ(hexDigitValue('a'), 10);
}

} // namespace
} // namespace quillet

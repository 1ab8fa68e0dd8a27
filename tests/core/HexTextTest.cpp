#include "CodeText.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

constexpr std::int32_t kUntouched = 0x7777;

TEST(ParseHexTextTest, ReadsDigitsPrefixAndStopCharacters) {
    struct Case {
        const char* text;
        int result;
        std::int32_t value; // kUntouched: left as it was
    };
    const Case cases[] = {
        {"4E00", 4, 0x4E00},
        {"0x41", 2, 0x41},
        {"0X1f", 2, 0x1F},
        {"41", 2, 0x41},
        {"0", 1, 0},
        {"", 0, 0},
        {"0x", 0, 0},
        {"#", 0, 0},
        {"12345", 5, 0x12345},
        {"4#1", 1, 4},
        {"41;comment", 2, 0x41},
        {"41/x", 2, 0x41},
        {"@41", 2, 0x41},
        {"12G", -1, kUntouched},
        {" 41", -1, kUntouched},
        {"4@", -1, kUntouched},
        {"@", -1, kUntouched},
        {"@#", -1, kUntouched}, // the character after '@' must be a digit, even a stop character
        {"0xG", -1, kUntouched},
        // Eleven positions at most, counted with the prefix; the value keeps its low 32 bits.
        {"123456789ABC", 11, 0x456789AB},
        {"0x123456789ABC", 9, 0x23456789},
        // A digit after '@' is read even at position 11.
        {"1234567890@A", 11, 0x4567890A},
    };
    for (const Case& c : cases) {
        std::int32_t value = kUntouched;
        EXPECT_EQ(parseHexText(c.text, value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ParseHexTextTest, EndsAtAnEmbeddedNul) {
    std::int32_t value = kUntouched;
    EXPECT_EQ(parseHexText(std::string_view("4\0"
                                            "1",
                                            3),
                           value),
              1);
    EXPECT_EQ(value, 4);
}

TEST(NarrowToLowBytesTest, KeepsLowBytesUpToTheFirstNul) {
    EXPECT_EQ(narrowToLowBytes(u"\u4E34\u4E31"), "41");
    EXPECT_EQ(narrowToLowBytes(u"4\u4E00"
                               "1"),
              "4");
    EXPECT_EQ(narrowToLowBytes(u""), "");
}

} // namespace
} // namespace quillet

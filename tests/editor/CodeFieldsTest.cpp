#include "CodeFields.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

struct FieldCase {
    std::u16string text;
    std::u16string box;
    std::uint16_t code;
};

void expectLoads(const Result<CodeField>& outcome, const FieldCase& c) {
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_EQ(outcome->characterBox, c.box);
    EXPECT_EQ(outcome->code, c.code);
}

TEST(UnicodeCodeFieldTest, AcceptedTexts) {
    const FieldCase cases[] = {
        {u"4E00", u"一", 0x4E00},
        {u"0x41", u"A", 0x41},
        {u"41", u"A", 0x41},
        {u"0", u"", 0},
        {u"", u"", 0},
        {u"4#1", u"\u0004", 4},
        {u"@41", u"A", 0x41},
        {u"#", u"", 0},
        {u"FFFF", u"\uFFFF", 0xFFFF},
        {u"\u4E34\u4E31", u"A", 0x41}, // each unit keeps its low byte: "41"
        {u"4\u4E00", u"\u0004", 4},    // U+4E00 narrows to NUL and ends the text
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        expectLoads(unicodeCodeChange(c.text), c);
    }
}

TEST(UnicodeCodeFieldTest, RefusedTexts) {
    const Error tooLong{ErrorKind::TooLong, msg::kCodeTooLong};
    const Error illegal{ErrorKind::Invalid, msg::kIllegalCode};
    EXPECT_EQ(errorOf(unicodeCodeChange(u"12345")), tooLong);
    EXPECT_EQ(errorOf(unicodeCodeChange(u"0x414")), tooLong);
    for (std::u16string text : {u"12G", u" 41", u"4@", u"x"}) {
        EXPECT_EQ(errorOf(unicodeCodeChange(text)), illegal);
    }
    // The length limit counts UTF-16 units, not what is left after narrowing.
    EXPECT_EQ(errorOf(gb2312CodeChange(u"12345")), tooLong);
    EXPECT_EQ(errorOf(gb2312CodeChange(u"12G")), illegal);
}

TEST(Gb2312CodeFieldTest, DecodesThroughCodePage936) {
    const FieldCase cases[] = {
        {u"B0A1", u"啊", 0x554A}, {u"D7D6", u"字", 0x5B57}, {u"A1B0", u"\u201C", 0x201C}, // bytes A1 B0
        {u"4142", u"AB", 0x41}, // two single-byte characters: the first is loaded
        {u"41", u"A", 0x41},      {u"0", u"", 0},           {u"", u"", 0},
        {u"0041", u"A", 0x41}, // up to FF: one byte
        {u"4100", u"A", 0x41}, // bytes 41 00: the box ends at the NUL
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        expectLoads(gb2312CodeChange(c.text), c);
    }
}

// The field shows each glyph's code so that typing it back loads the same glyph.
TEST(Gb2312CodeFieldTest, ShowsTheCodeItReads) {
    const std::pair<char16_t, std::u16string> cases[] = {
        {u'字', u"D7D6"}, {u'啊', u"B0A1"}, {u'A', u"0041"},
        {0, u"0000"},     {u'\u00FF', u""}, {u'\u4E02', u""}, // no GB2312 code; 丂 only in GBK
    };
    for (const auto& [unit, text] : cases) {
        SCOPED_TRACE(static_cast<int>(unit));
        EXPECT_EQ(gb2312FieldText(unit), text);
        if (!text.empty()) {
            auto field = gb2312CodeChange(text);
            ASSERT_TRUE(field.ok());
            EXPECT_EQ(field->code, unit);
        }
    }
}

TEST(TextWalkTest, NextSkipsOnlyCarriageReturns) {
    const std::u16string text = u"ab\r\ncd";
    EXPECT_EQ(nextCharacter(text, 0), (WalkStep{0, 1, u'a', u"0061"}));
    EXPECT_EQ(nextCharacter(text, 2), (WalkStep{3, 4, u'\n', u"000a"})); // on the CR: the LF follows
    EXPECT_EQ(nextCharacter(text, 4), (WalkStep{4, 5, u'c', u"0063"}));
    EXPECT_EQ(nextCharacter(text, 6), std::nullopt); // after the last character
    EXPECT_EQ(nextCharacter(u"ab\r", 2), std::nullopt);
    EXPECT_EQ(nextCharacter(u"", 0), std::nullopt);
    EXPECT_EQ(nextCharacter(u"字", 0)->unicodeFieldText, u"5b57");
}

TEST(TextWalkTest, PreviousWalksBackwards) {
    const std::u16string text = u"ab\r\ncd";
    EXPECT_EQ(previousCharacter(text, 0), std::nullopt);
    EXPECT_EQ(previousCharacter(text, 1), (WalkStep{1, 0, u'a', u"0061"}));
    EXPECT_EQ(previousCharacter(text, 3), (WalkStep{3, 2, u'\r', u"000d"})); // going back, CR is not skipped
    EXPECT_EQ(previousCharacter(text, 6), (WalkStep{6, 5, u'd', u"0064"}));
    EXPECT_EQ(previousCharacter(text, 99), (WalkStep{6, 5, u'd', u"0064"}));
}

} // namespace
} // namespace quillet::editor

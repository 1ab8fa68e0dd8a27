/*
 * Checks LineText, which splits UTF-16 text into lines at CR LF pairs, and the withCrLfBreaks
 * conversion. Tables of named cases drive parameterized tests for line splitting, edits, cursor
 * steps and break conversion, and a plain test checks which line a position belongs to. Edits are
 * judged by two oracles: std::u16string::replace gives the expected text, and a LineText built
 * afresh from that text gives the expected line starts. A seeded random run applies the same two
 * checks after each of its edits.
 */
#include "LineText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

std::vector<std::u16string> linesOf(const LineText& text) {
    std::vector<std::u16string> lines;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        lines.emplace_back(text.line(i));
    }
    return lines;
}

// Comparing these vectors compares the line count as well as each start, so a missing, extra or
// shifted break shows up as a difference.
std::vector<std::size_t> startsOf(const LineText& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.lineCount(); ++i) {
        starts.push_back(text.lineStart(i));
    }
    return starts;
}

// Every case table below names its rows; the name is what the test is called and what a failure prints.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // GoogleTest accepts only ASCII letters, digits and underscores here, so "CR LF" becomes
    // "CR_LF". Names within one table must still differ after this replacement, because duplicate
    // test names are rejected.
    std::string name = info.param.name;
    // The parameter is unsigned char because std::isalnum is undefined for negative values, which
    // a plain char may hold.
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) == 0; }, '_');
    return name;
}

struct LineBreakCase {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> lines;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the case type. Without it a failure would show the struct as raw bytes.
void PrintTo(const LineBreakCase& c, std::ostream* out) {
    *out << c.name;
}

class LineBreakTest : public ::testing::TestWithParam<LineBreakCase> {};

TEST_P(LineBreakTest, BreaksLinesAtCrLfOnly) {
    const LineBreakCase& c = GetParam();
    const LineText indexed(c.text);
    EXPECT_EQ(linesOf(indexed), c.lines);
    // The last line has no break after it, so its end is the end of the text. Subtracting 1 relies
    // on there being at least one line, which the "empty" case confirms.
    EXPECT_EQ(indexed.lineEnd(indexed.lineCount() - 1), indexed.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LineBreakTest,
    ::testing::Values(LineBreakCase{"empty", u"", {u""}}, LineBreakCase{"one line", u"ab", {u"ab"}},
                      LineBreakCase{"CR LF", u"a\r\nb", {u"a", u"b"}},
                      LineBreakCase{"lone LF and CR", u"a\nb\rc", {u"a\nb\rc"}},
                      LineBreakCase{"CR before CR LF, LF after", u"\r\r\n\n", {u"\r", u"\n"}},
                      LineBreakCase{"ends with a break", u"x\r\n", {u"x", u""}},
                      LineBreakCase{"comment line of a line feed",
                                    u"//000a    \n\r\n0x00,\r\n",
                                    {u"//000a    \n", u"0x00,", u""}}),
    caseName<LineBreakCase>);

TEST(LineTextTest, PositionsBelongToTheLineTheyEnd) {
    const LineText text(u"ab\r\ncd");
    const std::size_t expected[] = {0, 0, 0, 0, 1, 1, 1};
    for (std::size_t position = 0; position <= text.size(); ++position) {
        EXPECT_EQ(text.lineOf(position), expected[position]) << "position " << position;
    }
}

// The row holds no expected result, since the test derives it from text, from, count and with.
struct ReplaceCase {
    const char* name;
    std::u16string text;
    std::size_t from;
    std::size_t count;
    std::u16string with;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.name;
}

class ReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceTest, KeepsTheIndexExact) {
    const ReplaceCase& c = GetParam();
    LineText edited(c.text);
    edited.replace(c.from, c.count, c.with);
    const std::u16string expected = std::u16string(c.text).replace(c.from, c.count, c.with);
    EXPECT_EQ(edited.text(), expected);
    // Equal text is not enough, because line starts left stale by an edit would not show in it.
    EXPECT_EQ(startsOf(edited), startsOf(LineText(expected)));
}

// Breaks can form or vanish at the seams of an edit, outside the replaced range. In "across
// several lines" the range starts after one CR and ends before one LF, leaving "1\rx\r\ny\n4":
// both outer breaks are cut in half, only the inserted one counts, and the starts are 0 and 5.
INSTANTIATE_TEST_SUITE_P(
    Edits, ReplaceTest,
    ::testing::Values(ReplaceCase{"LF after a lone CR makes a break", u"a\rb", 2, 0, u"\n"},
                      ReplaceCase{"CR before a lone LF makes a break", u"a\nb", 1, 0, u"\r"},
                      ReplaceCase{"inserting between CR and LF splits the break", u"a\r\nb", 2, 0, u"x"},
                      ReplaceCase{"removing the unit between CR and LF joins them", u"a\rx\nb", 2, 1, u""},
                      ReplaceCase{"removing a whole break", u"a\r\nb\r\nc", 1, 2, u""},
                      ReplaceCase{"removing the CR of a break", u"a\r\nb", 1, 1, u""},
                      ReplaceCase{"breaks inserted at the start", u"ab", 0, 0, u"\r\n\r\n"},
                      ReplaceCase{"break inserted at the end", u"ab\r\n", 4, 0, u"c\r\n"},
                      ReplaceCase{"across several lines", u"1\r\n2\r\n3\r\n4", 2, 6, u"x\r\ny"},
                      ReplaceCase{"everything", u"1\r\n2\r\n3", 0, 7, u""},
                      ReplaceCase{"into empty text", u"", 0, 0, u"a\r\nb"}),
    caseName<ReplaceCase>);

// Many small edits on texts made of CR, LF and one letter reach every way a break forms or goes.
TEST(LineTextTest, RandomEditsMatchAFreshIndex) {
    // The fixed seed and plain remainders repeat the same edits on every run and platform, so a
    // reported round number can be reproduced.
    std::mt19937 random(8);
    const char16_t alphabet[] = {u'a', u'\r', u'\n'};
    // One object lives through all rounds, so an index error left by one edit can also surface in
    // later ones.
    LineText edited;
    for (int round = 0; round < 3000; ++round) {
        const std::size_t size = edited.size();
        // The + 1 lets an edit start at the very end, where the count below can only be 0 and the
        // edit is an append.
        const std::size_t from = random() % (size + 1);
        // At most 4 units go and at most 3 come in, which keeps the text short and edits close to
        // existing breaks.
        const std::size_t count = random() % (std::min<std::size_t>(size - from, 4) + 1);
        std::u16string with(random() % 4, u'a');
        for (char16_t& unit : with) {
            unit = alphabet[random() % 3];
        }
        std::u16string expected = edited.text();
        expected.replace(from, count, with);
        edited.replace(from, count, with);
        // ASSERT stops at the first bad round, since the following rounds would build on a broken
        // state.
        ASSERT_EQ(edited.text(), expected) << "round " << round;
        ASSERT_EQ(startsOf(edited), startsOf(LineText(expected))) << "round " << round;
    }
}

struct CursorCase {
    const char* name;
    std::u16string text;
    std::size_t position;
    std::size_t next;
    std::size_t previous;
    std::size_t snapped;
};

void PrintTo(const CursorCase& c, std::ostream* out) {
    *out << c.name;
}

class CursorTest : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorTest, StepsOverPairs) {
    const CursorCase& c = GetParam();
    const LineText indexed(c.text);
    EXPECT_EQ(indexed.nextPosition(c.position), c.next);
    EXPECT_EQ(indexed.previousPosition(c.position), c.previous);
    EXPECT_EQ(indexed.snapped(c.position), c.snapped);
}

INSTANTIATE_TEST_SUITE_P(Positions, CursorTest,
                         ::testing::Values(CursorCase{"before CR LF", u"a\r\nb", 1, 3, 0, 1},
                                           CursorCase{"after CR LF", u"a\r\nb", 3, 4, 1, 3},
                                           CursorCase{"inside CR LF", u"a\r\nb", 2, 3, 1, 1},
                                           CursorCase{"lone CR is one step", u"a\rb", 1, 2, 0, 1},
                                           CursorCase{"surrogate pair", u"\U0001F600x", 0, 2, 0, 0},
                                           CursorCase{"inside a surrogate pair", u"\U0001F600x", 1, 2, 0, 0},
                                           CursorCase{"lone high surrogate",
                                                      std::u16string{char16_t(0xD800), u'a'}, 0, 1, 0, 0},
                                           CursorCase{"at the end", u"ab", 2, 2, 1, 2}),
                         caseName<CursorCase>);

struct OutsideTextCase {
    const char* name;
    std::u16string text;
    std::u16string expected;
};

void PrintTo(const OutsideTextCase& c, std::ostream* out) {
    *out << c.name;
}

class OutsideTextTest : public ::testing::TestWithParam<OutsideTextCase> {};

TEST_P(OutsideTextTest, LineBreaksBecomeCrLf) {
    const OutsideTextCase& c = GetParam();
    EXPECT_EQ(withCrLfBreaks(c.text), c.expected);
}

// A CR directly before an LF is taken together with it, so "\r\r\n" holds two breaks, not three,
// and text that already uses CR LF comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Breaks, OutsideTextTest,
                         ::testing::Values(OutsideTextCase{"LF", u"a\nb", u"a\r\nb"},
                                           OutsideTextCase{"CR", u"a\rb", u"a\r\nb"},
                                           OutsideTextCase{"CR LF", u"a\r\nb", u"a\r\nb"},
                                           OutsideTextCase{"two LFs", u"\n\n", u"\r\n\r\n"},
                                           OutsideTextCase{"CR, then CR LF", u"\r\r\n", u"\r\n\r\n"},
                                           OutsideTextCase{"no breaks", u"啊A", u"啊A"}),
                         caseName<OutsideTextCase>);

} // namespace
} // namespace quillet

#include "ExactTextMirror.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace quillet {
namespace {

constexpr char16_t kBreak = ExactTextMirror::kParagraphBreak;

// What a text document holds for these units: one paragraph separator for each CR LF, CR, LF, U+2029,
// U+FDD0 and U+FDD1, every other unit as it is.
std::u16string documentOf(std::u16string_view units) {
    std::u16string shown;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n') {
            ++i;
        }
        const bool breaks =
            unit == u'\r' || unit == u'\n' || unit == kBreak || unit == 0xFDD0 || unit == 0xFDD1;
        shown.push_back(breaks ? kBreak : unit);
    }
    return shown;
}

ExactTextMirror mirrorOf(const std::u16string& units) {
    ExactTextMirror mirror;
    mirror.reset(units, documentOf(units));
    return mirror;
}

// The document after replacing `removed` of its units at `position` with `added`.
std::u16string edited(std::u16string shown, std::size_t position, std::size_t removed,
                      std::u16string_view added) {
    return shown.replace(position, removed, added);
}

const std::u16string kMixed = u"a\r\nb\rc\nd\u2029e\uFDD0f\uFDD1g\u2028h";

struct EditCase {
    const char* name;
    std::u16string exact;
    std::size_t position; // in document units
    std::size_t removed;
    std::u16string added; // document units
    std::u16string expected;
};

class ExactTextMirrorEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ExactTextMirrorEdit, TouchesOnlyTheEditedUnits) {
    const EditCase& c = GetParam();
    ExactTextMirror mirror = mirrorOf(c.exact);
    EXPECT_EQ(mirror.text(), c.exact);
    const std::u16string shown = edited(mirror.shown(), c.position, c.removed, c.added);
    mirror.apply(c.position, shown);
    EXPECT_EQ(mirror.text(), c.expected);
    EXPECT_EQ(mirror.shown(), shown);
    // The mirror still matches its document: a second edit at the end lands at the end.
    mirror.apply(shown.size(), shown + u"z");
    EXPECT_EQ(mirror.text(), c.expected + u"z");
}

std::u16string ascii() {
    std::u16string units;
    for (char16_t unit = 0x01; unit <= 0x7E; ++unit) {
        units.push_back(unit);
    }
    return units;
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ExactTextMirrorEdit,
    ::testing::Values(
        EditCase{"typed at the end of the ASCII set", ascii(), 126, 0, u"x", ascii() + u"x"},
        EditCase{"typed at the start", kMixed, 0, 0, u"x", u"x" + kMixed},
        EditCase{"typed at the end", kMixed, 15, 0, u"x", kMixed + u"x"},
        EditCase{"typed before CR LF", kMixed, 1, 0, u"x", u"ax\r\nb\rc\nd\u2029e\uFDD0f\uFDD1g\u2028h"},
        EditCase{"typed after CR LF", kMixed, 2, 0, u"x", u"a\r\nxb\rc\nd\u2029e\uFDD0f\uFDD1g\u2028h"},
        EditCase{"Enter is CR LF", u"ab", 1, 0, std::u16string(1, kBreak), u"a\r\nb"},
        EditCase{"Enter beside a lone CR", u"a\rb", 1, 0, std::u16string(1, kBreak), u"a\r\n\rb"},
        EditCase{"Enter after a lone CR", u"a\rb", 2, 0, std::u16string(1, kBreak), u"a\r\r\nb"},
        EditCase{"deleting CR LF takes both units", kMixed, 1, 1, u"",
                 u"ab\rc\nd\u2029e\uFDD0f\uFDD1g\u2028h"},
        EditCase{"deleting U+FDD0", kMixed, 9, 1, u"", u"a\r\nb\rc\nd\u2029ef\uFDD1g\u2028h"},
        EditCase{"replacing a selection", kMixed, 2, 5, u"XY", u"a\r\nXY\u2029e\uFDD0f\uFDD1g\u2028h"},
        EditCase{"the same letter typed twice", u"aa", 1, 0, u"a", u"aaa"},
        EditCase{"a reported change that changes nothing", kMixed, 0, 0, u"", kMixed}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Units the document drops keep their place between their neighbours, however the text around is
// edited.
TEST(ExactTextMirror, UnitsTheDocumentDroppedStay) {
    ExactTextMirror mirror;
    mirror.reset(u"a\uFFFEb", u"ab");
    mirror.apply(1, u"axb");
    EXPECT_EQ(mirror.text(), u"a\uFFFExb");
    mirror.apply(0, u"b");
    EXPECT_EQ(mirror.text(), u"b");
}

TEST(ExactTextMirror, WholeDocumentReportedAsChangedKeepsEveryUnit) {
    ExactTextMirror mirror = mirrorOf(kMixed);
    std::u16string shown = mirror.shown();
    shown.insert(4, u"q");
    // A document may report its whole length as replaced; the units that did not change stay.
    mirror.apply(0, shown);
    EXPECT_EQ(mirror.text(), u"a\r\nb\rqc\nd\u2029e\uFDD0f\uFDD1g\u2028h");
}

TEST(ExactTextMirror, DocumentOfAnotherTextIsTakenAsItStands) {
    ExactTextMirror mirror;
    mirror.reset(u"abc", u"a" + std::u16string(1, kBreak) + u"z");
    EXPECT_EQ(mirror.text(), u"a\r\nz");
    mirror.apply(3, mirror.shown() + u"!");
    EXPECT_EQ(mirror.text(), u"a\r\nz!");
}

} // namespace
} // namespace quillet

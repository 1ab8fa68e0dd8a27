// The font model every output writes from: ink boxes, advances and kept columns per advance rule, the
// digits' shared advance, which glyphs an output holds and the notes on what it leaves out.

#include "FontModel.h"
#include "FormatTesting.h"
#include "GlyphBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quillet {
namespace {

GlyphBitmap glyphWith(std::initializer_list<std::pair<int, int>> dots, int width = 16, int height = 16) {
    GlyphBitmap glyph(width, height);
    for (const auto& [x, y] : dots) {
        glyph.setDot(x, y, true);
    }
    return glyph;
}

const FontGlyph& glyphOf(const FontModel& model, char16_t code) {
    for (const FontGlyph& glyph : model.glyphs()) {
        if (glyph.code == code) {
            return glyph;
        }
    }
    throw std::runtime_error("no glyph");
}

// Boxes in cell coordinates; padding bits (columns 13..15 of a 13-dot row) are no ink.
TEST(FontModelTest, InkBoxes) {
    GlyphBitmap inked = glyphWith({{4, 1}, {12, 14}, {13, 0}, {15, 7}}, 13, 15);
    GlyphBitmap paddingOnly = glyphWith({{13, 3}, {14, 9}}, 13, 15);
    const ExtractionResult result =
        test::resultOf(13, 15, {{u'A', inked}, {u'B', paddingOnly}, {u' ', GlyphBitmap(13, 15)}});
    const FontModel model = test::modelOf(result, AdvanceMode::Cell, 12);

    const FontGlyph& a = model.glyph(0);
    EXPECT_EQ(a.ink, (InkBox{4, 1, 9, 14}));
    EXPECT_EQ(a.ink.right(), 12);
    EXPECT_EQ(a.ink.bottom(), 14);
    EXPECT_FALSE(a.blank);
    // The record is a view into the result, not a copy.
    EXPECT_EQ(a.record.data(), result.glyphs.data());
    EXPECT_EQ(a.record.size(), result.geometry.glyphSize);
    EXPECT_EQ(model.glyph(1).record.data(), result.glyphs.data() + result.geometry.glyphSize);
    EXPECT_TRUE(model.dot(a, 12, 14));
    EXPECT_FALSE(model.dot(a, 13, 0)); // padding: outside the cell
    EXPECT_FALSE(model.dot(a, -1, 1));
    EXPECT_EQ(model.bitmap(a), inked);

    for (std::size_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(model.glyph(i).ink.empty());
        EXPECT_EQ(model.glyph(i).ink, InkBox{});
        EXPECT_TRUE(model.glyph(i).blank);
    }
    EXPECT_EQ(model.lineHeight(), 15);
    EXPECT_EQ(model.baseline(), 12);
    EXPECT_EQ(model.descent(), 3);
}

// The base line is the font's unless the settings give one; either way within the cell.
TEST(FontModelTest, BaseLine) {
    const ExtractionResult result = test::resultOf(16, 16, {{u'A', GlyphBitmap(16, 16)}});
    FontSettings settings;
    settings.font.baseline = 14;
    for (const auto& [given, expected] : std::vector<std::pair<std::optional<int>, int>>{
             {std::nullopt, 14}, {10, 10}, {0, 0}, {16, 16}, {40, 16}}) {
        settings.baseline = given;
        auto model = FontModel::build(result, settings);
        ASSERT_TRUE(model) << model.error().message;
        EXPECT_EQ(model->baseline(), expected);
        EXPECT_EQ(model->descent(), 16 - expected);
    }
}

// Glyphs of a 16 x 16 cell whose widths tell the rules apart: a narrow i, a W as wide as the cell, an
// ideograph, the two spaces, a narrow digit 1 and a digit 8 wider than half the cell.
std::vector<std::pair<char16_t, GlyphBitmap>> modeGlyphs() {
    return {
        {u'i', glyphWith({{0, 2}, {1, 12}})},   {u'W', glyphWith({{0, 3}, {7, 8}, {15, 12}})},
        {u'字', glyphWith({{2, 0}, {13, 15}})}, {u' ', GlyphBitmap(16, 16)},
        {u'\u3000', GlyphBitmap(16, 16)},       {u'1', glyphWith({{3, 4}})},
        {u'8', glyphWith({{2, 4}, {9, 11}})},
    };
}

struct ModeCase {
    const char* name;
    AdvanceMode mode;
    int gap;
    std::map<char16_t, std::pair<int, int>> widths; // code -> advance, columns
    std::vector<std::uint16_t> cut;
};

TEST(FontModelTest, AdvancesAndColumnsPerMode) {
    const ModeCase cases[] = {
        {"cell",
         AdvanceMode::Cell,
         1,
         {{u'i', {16, 16}},
          {u'W', {16, 16}},
          {u'字', {16, 16}},
          {u' ', {16, 16}},
          {0x3000, {16, 16}},
          {u'1', {16, 16}},
          {u'8', {16, 16}}},
         {}},
        // The strict half: W and 8 lose their right-hand ink.
        {"half",
         AdvanceMode::Half,
         1,
         {{u'i', {8, 8}},
          {u'W', {8, 8}},
          {u'字', {16, 16}},
          {u' ', {8, 8}},
          {0x3000, {16, 16}},
          {u'1', {8, 8}},
          {u'8', {8, 8}}},
         {u'8', u'W'}},
        // One past the ink plus the gap; a blank space a third of the cell (no font), U+3000 the cell; the
        // digits the larger of 5 and 11.
        {"ink",
         AdvanceMode::Ink,
         1,
         {{u'i', {3, 16}},
          {u'W', {17, 16}},
          {u'字', {15, 16}},
          {u' ', {6, 16}},
          {0x3000, {16, 16}},
          {u'1', {11, 16}},
          {u'8', {11, 16}}},
         {}},
        {"ink gap 0",
         AdvanceMode::Ink,
         0,
         {{u'i', {2, 16}},
          {u'W', {16, 16}},
          {u'字', {14, 16}},
          {u' ', {6, 16}},
          {0x3000, {16, 16}},
          {u'1', {10, 16}},
          {u'8', {10, 16}}},
         {}},
        // Half where the ink fits, the ink where it does not (W keeps every column), wide by the cell; the 1
        // takes the 8's advance and then its whole bitmap.
        {"auto",
         AdvanceMode::Auto,
         1,
         {{u'i', {8, 8}},
          {u'W', {17, 16}},
          {u'字', {16, 16}},
          {u' ', {8, 8}},
          {0x3000, {16, 16}},
          {u'1', {11, 16}},
          {u'8', {11, 16}}},
         {}},
        {"auto gap 3",
         AdvanceMode::Auto,
         3,
         {{u'i', {8, 8}},
          {u'W', {19, 16}},
          {u'字', {16, 16}},
          {u' ', {8, 8}},
          {0x3000, {16, 16}},
          {u'1', {13, 16}},
          {u'8', {13, 16}}},
         {}},
    };
    const ExtractionResult result = test::resultOf(16, 16, modeGlyphs());
    const FontModel whole = test::modelOf(result, AdvanceMode::Cell, 14);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FontModel model = test::modelOf(result, c.mode, 14, std::nullopt, c.gap);
        EXPECT_EQ(model.advanceRule().mode, c.mode);
        ASSERT_EQ(model.glyphs().size(), c.widths.size());
        for (const FontGlyph& glyph : model.glyphs()) {
            SCOPED_TRACE(static_cast<int>(glyph.code));
            const auto [advance, columns] = c.widths.at(glyph.code);
            EXPECT_EQ(glyph.advance, advance);
            EXPECT_EQ(glyph.columns, columns);
            // The ink stays within the columns kept; a glyph not cut keeps its whole box.
            if (!glyph.ink.empty()) {
                EXPECT_LT(glyph.ink.right(), glyph.columns);
            }
            const bool cut = std::find(c.cut.begin(), c.cut.end(), glyph.code) != c.cut.end();
            if (!cut) {
                EXPECT_EQ(glyph.ink, glyphOf(whole, glyph.code).ink);
            }
        }
        EXPECT_EQ(model.cutByAdvance(), c.cut);
        EXPECT_EQ(cutByAdvanceWarning(model, model.select({})).has_value(), !c.cut.empty());
    }
}

// --advance half crops the box of the ink it cuts off and says which characters lost ink; auto keeps it.
TEST(FontModelTest, HalfCutsInkAndSaysSo) {
    const ExtractionResult result = test::resultOf(16, 16, modeGlyphs());
    const FontModel half = test::modelOf(result, AdvanceMode::Half, 14);
    EXPECT_EQ(glyphOf(half, u'W').ink, (InkBox{0, 3, 8, 6})); // (15, 12) is gone
    EXPECT_EQ(glyphOf(half, u'8').ink, (InkBox{2, 4, 1, 1}));
    EXPECT_FALSE(glyphOf(half, u'W').blank);
    EXPECT_EQ(
        cutByAdvanceWarning(half, half.select({})),
        "警告: 2 个半角字符的字形宽于半格, --advance half 截去了右侧的墨迹 (默认的 --advance auto 不截): "
        "U+0038, U+0057");
    // Only the characters an output holds: a set without W names 8 alone.
    GlyphSet withoutW = half.select({});
    std::erase_if(withoutW.entries,
                  [&](const GlyphSet::Entry& e) { return half.glyph(e.glyph).code == u'W'; });
    EXPECT_EQ(
        cutByAdvanceWarning(half, withoutW),
        "警告: 1 个半角字符的字形宽于半格, --advance half 截去了右侧的墨迹 (默认的 --advance auto 不截): "
        "U+0038");
    const FontModel automatic = test::modelOf(result, AdvanceMode::Auto, 14);
    EXPECT_EQ(glyphOf(automatic, u'W').ink, (InkBox{0, 3, 16, 10}));
    EXPECT_TRUE(automatic.cutByAdvance().empty());
    EXPECT_EQ(cutByAdvanceWarning(automatic, automatic.select({})), std::nullopt);
}

// Under ink and auto all ten digits take the largest advance among them, so that a changing number keeps
// its width; other characters (a full-width digit among them) keep their own.
TEST(FontModelTest, DigitsShareTheLargestAdvance) {
    std::vector<std::pair<char16_t, GlyphBitmap>> glyphs;
    for (char16_t d = u'0'; d <= u'9'; ++d) {
        glyphs.push_back({d, glyphWith({{0, 2}, {d - u'0', 10}})}); // ink right 0..9
    }
    glyphs.push_back({u'l', glyphWith({{1, 2}})});
    glyphs.push_back({u'\uFF11', glyphWith({{3, 2}})}); // full-width 1: wide
    const ExtractionResult result = test::resultOf(16, 16, glyphs);
    struct Case {
        AdvanceMode mode;
        int digits; // every digit's advance
        int l;
        int fullWidthOne;
    };
    for (const Case& c : {Case{AdvanceMode::Ink, 11, 3, 5}, Case{AdvanceMode::Auto, 11, 8, 16},
                          Case{AdvanceMode::Cell, 16, 16, 16}, Case{AdvanceMode::Half, 8, 8, 16}}) {
        SCOPED_TRACE(advanceModeName(c.mode));
        const FontModel model = test::modelOf(result, c.mode, 14);
        for (char16_t d = u'0'; d <= u'9'; ++d) {
            EXPECT_EQ(glyphOf(model, d).advance, c.digits) << static_cast<char>(d);
        }
        EXPECT_EQ(glyphOf(model, u'l').advance, c.l);
        EXPECT_EQ(glyphOf(model, u'\uFF11').advance, c.fullWidthOne);
    }
    // Digits that all fit half the cell stay half under auto, their columns too.
    const ExtractionResult narrow =
        test::resultOf(16, 16, {{u'1', glyphWith({{2, 2}})}, {u'7', glyphWith({{6, 2}})}});
    const FontModel model = test::modelOf(narrow, AdvanceMode::Auto, 14);
    for (const FontGlyph& glyph : model.glyphs()) {
        EXPECT_EQ(glyph.advance, 8);
        EXPECT_EQ(glyph.columns, 8);
    }
    // Under ink they differ in their own ink but share the larger.
    const FontModel ink = test::modelOf(narrow, AdvanceMode::Ink, 14);
    EXPECT_EQ(ink.glyph(0).advance, 8);
    EXPECT_EQ(ink.glyph(1).advance, 8);
}

// A result that tells every rule of select() apart, in this selection order.
ExtractionResult selectionResult() {
    const GlyphBitmap ink = glyphWith({{1, 1}});
    const GlyphBitmap blank(16, 16);
    return test::resultOf(16, 16,
                          {
                              {u'字', ink}, // GB2312 D7 D6
                              {u'A', ink},
                              {u'\x01', ink},     // a control character
                              {u'\xD800', ink},   // a surrogate half
                              {u'\xE000', blank}, // a filler
                              {u'\xE001', ink},   // private use with ink: no filler
                              {u'\x20AC', ink},   // € has no GB2312 code
                              {u'\xD7D6', ink},   // no GB2312 code; its code unit is 字's key
                              {u'\xF8FF', blank}, // the last filler
                              {u'\xF900', blank}, // blank, but not private use
                              {u'\x0085', ink},   // a C1 control character
                          });
}

struct Picked {
    std::uint16_t key;
    char16_t code;
    bool operator==(const Picked&) const = default;
};

void PrintTo(const Picked& p, std::ostream* os) {
    *os << std::hex << "{" << p.key << ", U+" << static_cast<int>(p.code) << "}";
}

struct SelectCase {
    const char* name;
    GlyphSelection selection;
    std::vector<Picked> entries;
    std::vector<std::pair<LeftOutReason, std::vector<std::uint16_t>>> leftOut;
};

TEST(FontModelTest, Select) {
    GlyphSelection charactersOnly;
    charactersOnly.charactersOnly = true;
    GlyphSelection surrogatesOut;
    surrogatesOut.surrogatesOut = true;
    GlyphSelection fillersOut;
    fillersOut.fillersOut = true;
    GlyphSelection sorted = charactersOnly;
    sorted.fillersOut = true;
    sorted.sortedByKey = true;
    GlyphSelection gb2312 = sorted;
    gb2312.key = GlyphKey::Gb2312;
    GlyphSelection gb2312Kept = gb2312;
    gb2312Kept.unkeyedKept = true;
    GlyphSelection gb2312Unsorted = gb2312;
    gb2312Unsorted.sortedByKey = false;

    const SelectCase cases[] = {
        {"everything",
         {},
         {{0x5B57, u'字'},
          {0x41, u'A'},
          {0x01, u'\x01'},
          {0xD800, u'\xD800'},
          {0xE000, u'\xE000'},
          {0xE001, u'\xE001'},
          {0x20AC, u'\x20AC'},
          {0xD7D6, u'\xD7D6'},
          {0xF8FF, u'\xF8FF'},
          {0xF900, u'\xF900'},
          {0x85, u'\x0085'}},
         {}},
        {"characters only",
         charactersOnly,
         {{0x5B57, u'字'},
          {0x41, u'A'},
          {0xE000, u'\xE000'},
          {0xE001, u'\xE001'},
          {0x20AC, u'\x20AC'},
          {0xD7D6, u'\xD7D6'},
          {0xF8FF, u'\xF8FF'},
          {0xF900, u'\xF900'}},
         {{LeftOutReason::NotCharacter, {0x01, 0x85, 0xD800}}}},
        {"surrogates only",
         surrogatesOut,
         {{0x5B57, u'字'},
          {0x41, u'A'},
          {0x01, u'\x01'},
          {0xE000, u'\xE000'},
          {0xE001, u'\xE001'},
          {0x20AC, u'\x20AC'},
          {0xD7D6, u'\xD7D6'},
          {0xF8FF, u'\xF8FF'},
          {0xF900, u'\xF900'},
          {0x85, u'\x0085'}},
         {{LeftOutReason::SurrogateHalf, {0xD800}}}},
        {"fillers out",
         fillersOut,
         {{0x5B57, u'字'},
          {0x41, u'A'},
          {0x01, u'\x01'},
          {0xD800, u'\xD800'},
          {0xE001, u'\xE001'},
          {0x20AC, u'\x20AC'},
          {0xD7D6, u'\xD7D6'},
          {0xF900, u'\xF900'},
          {0x85, u'\x0085'}},
         {{LeftOutReason::BlankFiller, {0xE000, 0xF8FF}}}},
        {"sorted by code",
         sorted,
         {{0x41, u'A'},
          {0x20AC, u'\x20AC'},
          {0x5B57, u'字'},
          {0xD7D6, u'\xD7D6'},
          {0xE001, u'\xE001'},
          {0xF900, u'\xF900'}},
         {{LeftOutReason::NotCharacter, {0x01, 0x85, 0xD800}},
          {LeftOutReason::BlankFiller, {0xE000, 0xF8FF}}}},
        // 字 keyed lead byte high; U+E001 is a user-defined cell of code page 936's GB2312 rows.
        {"GB2312, unkeyed left out",
         gb2312,
         {{0x41, u'A'}, {0xAAA2, u'\xE001'}, {0xD7D6, u'字'}},
         {{LeftOutReason::NotCharacter, {0x01, 0x85, 0xD800}},
          {LeftOutReason::NoGb2312Code, {0x20AC, 0xD7D6, 0xF900}},
          {LeftOutReason::BlankFiller, {0xE000, 0xF8FF}}}},
        // Kept by their code units: U+D7D6 ties with 字 and stays behind it, as in the selection.
        {"GB2312, unkeyed kept",
         gb2312Kept,
         {{0x41, u'A'},
          {0x20AC, u'\x20AC'},
          {0xAAA2, u'\xE001'},
          {0xD7D6, u'字'},
          {0xD7D6, u'\xD7D6'},
          {0xF900, u'\xF900'}},
         {{LeftOutReason::NotCharacter, {0x01, 0x85, 0xD800}},
          {LeftOutReason::BlankFiller, {0xE000, 0xF8FF}}}},
        {"GB2312 in selection order",
         gb2312Unsorted,
         {{0xD7D6, u'字'}, {0x41, u'A'}, {0xAAA2, u'\xE001'}},
         {{LeftOutReason::NotCharacter, {0x01, 0x85, 0xD800}},
          {LeftOutReason::NoGb2312Code, {0x20AC, 0xD7D6, 0xF900}},
          {LeftOutReason::BlankFiller, {0xE000, 0xF8FF}}}},
    };
    const ExtractionResult result = selectionResult();
    const FontModel model = test::modelOf(result, AdvanceMode::Cell, 14);
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphSet set = model.select(c.selection);
        std::vector<Picked> entries;
        for (const GlyphSet::Entry& e : set.entries) {
            entries.push_back({e.key, model.glyph(e.glyph).code});
        }
        EXPECT_EQ(entries, c.entries);
        ASSERT_EQ(set.leftOut.size(), c.leftOut.size());
        for (std::size_t i = 0; i < c.leftOut.size(); ++i) {
            EXPECT_EQ(set.leftOut[i].reason, c.leftOut[i].first) << i;
            EXPECT_EQ(set.leftOut[i].codes, c.leftOut[i].second) << i;
        }
    }
}

TEST(FontModelTest, LeftOutNotes) {
    GlyphSet set;
    set.leftOut = {
        {LeftOutReason::NotCharacter, {0x01, 0x02, 0x03, 0xD800}},
        {LeftOutReason::SurrogateHalf, {0xDC00}},
        {LeftOutReason::NoGb2312Code, {0x20AC, 0x20AD}},
        {LeftOutReason::BlankFiller, {0xE000, 0xE002}},
    };
    const std::vector<std::string> expected = {
        "C 文件不收控制字符和代理项, 略去 4 个: U+0001-U+0003, U+D800",
        "C 文件不收代理项, 略去 1 个: U+DC00",
        "2 个字符没有 GB2312 编码, 不在 C 文件中: U+20AC-U+20AD",
        "C 文件不收空白的私用区字符 (GB2312 的空位), 略去 2 个: U+E000, U+E002",
    };
    EXPECT_EQ(leftOutNotes(set, "C 文件"), expected);
    EXPECT_TRUE(leftOutNotes(GlyphSet{}, "C 文件").empty());
    // Past eight runs the list ends in an ellipsis.
    GlyphSet many;
    many.leftOut = {{LeftOutReason::NotCharacter, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}}};
    EXPECT_EQ(leftOutNotes(many, "u8g2 字体"),
              std::vector<std::string>{"u8g2 字体不收控制字符和代理项, 略去 10 个: U+0001, U+0003, U+0005, "
                                       "U+0007, U+0009, U+000B, U+000D, U+000F, …"});
}

TEST(FontModelTest, DefaultGlyph) {
    const ExtractionResult result = test::resultOf(
        16, 16, {{u'A', glyphWith({{1, 1}})}, {u'\x01', GlyphBitmap(16, 16)}, {u'□', GlyphBitmap(16, 16)}});
    FontSettings settings;
    settings.defaultChar = u'□';
    auto model = FontModel::build(result, settings);
    ASSERT_TRUE(model) << model.error().message;
    EXPECT_EQ(model->defaultGlyph(), 2u);
    settings.defaultChar = std::nullopt;
    model = FontModel::build(result, settings);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->defaultGlyph(), std::nullopt);
    // A character the result lacks, or one that is no character, cannot be shown in place of another.
    for (const auto& [code, told] : std::vector<std::pair<char16_t, const char*>>{
             {u'Z', "默认字符 U+005A 不在提取的字符中"},
             {u'\x01', "默认字符 U+0001 是控制字符或代理项, 不能代替缺少的字符"}}) {
        settings.defaultChar = code;
        model = FontModel::build(result, settings);
        ASSERT_FALSE(model);
        EXPECT_EQ(model.error().kind, ErrorKind::Refused);
        EXPECT_EQ(model.error().message, told);
    }
    // Nothing to build from.
    const auto empty = FontModel::build(ExtractionResult{}, FontSettings{});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind, ErrorKind::Refused);
}

} // namespace
} // namespace quillet

#include "LvglFont.h"
#include "FormatTesting.h"
#include "Formats.h"
#include "GlyphBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <span>

// The LVGL font as Quillet lays it out: character maps, glyph boxes, the binary file's sections. That
// LVGL draws these fonts as Quillet does is checked by LVGL itself (tests/lvgl).

namespace quillet {
namespace {

using Kind = LvglCmap::Kind;

// The glyph id LVGL's lookup finds for a code (lv_font_fmt_txt.c: the first map whose span holds the code
// decides), 0 for none.
std::uint32_t lookUp(const std::vector<LvglCmap>& cmaps, std::uint32_t code) {
    for (const LvglCmap& m : cmaps) {
        const std::uint32_t rcp = code - m.start;
        if (code < m.start || rcp >= m.length) {
            continue;
        }
        switch (m.kind) {
        case Kind::Range:
            return m.firstGlyph + rcp;
        case Kind::Sparse: {
            const auto it = std::lower_bound(m.list.begin(), m.list.end(), rcp);
            return it != m.list.end() && *it == rcp
                       ? m.firstGlyph + static_cast<std::uint32_t>(it - m.list.begin())
                       : 0;
        }
        }
    }
    return 0;
}

// Every code of the set finds glyph id (its place + 1) and every other code of the plane finds none.
void expectMapsExactly(const std::u16string& codes, const std::vector<LvglCmap>& cmaps) {
    ASSERT_LE(cmaps.size(), 511u);
    std::vector<std::uint32_t> expected(0x10000, 0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        expected[codes[i]] = static_cast<std::uint32_t>(i + 1);
    }
    for (std::uint32_t code = 1; code < 0x10000; ++code) {
        ASSERT_EQ(lookUp(cmaps, code), expected[code]) << std::hex << code;
    }
}

std::u16string codesFrom(char16_t first, char16_t last, int step = 1) {
    std::u16string codes;
    for (std::uint32_t c = first; c <= last; c += step) {
        codes += static_cast<char16_t>(c);
    }
    return codes;
}

struct CmapCase {
    const char* name;
    std::u16string codes;
    std::vector<Kind> kinds; // expected, in code order
};

TEST(LvglCmaps, ChosenForSize) {
    std::u16string holes; // three of every four codes: short runs, cheaper as one list than as ranges
    for (char16_t c = 0x4E00; c < 0x4E40; ++c) {
        if (c % 4 != 3) {
            holes += c;
        }
    }
    // Two long runs with one code missing between them: two ranges, neither spanning the hole.
    const std::u16string oneHole = codesFrom(0x4E00, 0x4E1F) + codesFrom(0x4E21, 0x4E3F);
    const CmapCase cases[] = {
        {"ascii", codesFrom(0x20, 0x7E), {Kind::Range}},
        {"scattered", u"你好温度", {Kind::Sparse}},
        {"holes", holes, {Kind::Sparse}},
        {"oneHole", oneHole, {Kind::Range, Kind::Range}},
        {"asciiThenScattered", codesFrom(0x20, 0x7E) + u"你好温度", {Kind::Range, Kind::Sparse}},
        {"one", u"A", {Kind::Range}},
    };
    for (const CmapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string codes = c.codes; // the font's codes are ascending
        std::sort(codes.begin(), codes.end());
        const auto cmaps = lvglCmaps(codes);
        std::vector<Kind> kinds;
        for (const LvglCmap& m : cmaps) {
            kinds.push_back(m.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        expectMapsExactly(codes, cmaps);
    }
}

// Sets that would tempt the split into more maps than LVGL counts (a 9-bit field) still find every code.
TEST(LvglCmaps, RandomAndCrowdedSetsMapExactly) {
    std::u16string gb2312Like;
    std::mt19937 random(7);
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c) {
        if (random() % 3 == 0) {
            gb2312Like += c;
        }
    }
    // Pairs with gaps of two: 2,000 runs of two codes.
    std::u16string pairs;
    for (std::uint32_t c = 0x100; c < 0x100 + 4 * 2000; c += 4) {
        pairs += static_cast<char16_t>(c);
        pairs += static_cast<char16_t>(c + 1);
    }
    for (const std::u16string& codes : {gb2312Like, pairs, codesFrom(0x20, 0xD7FF, 3)}) {
        expectMapsExactly(codes, lvglCmaps(codes));
    }
}

GlyphBitmap drawn(int width, const std::vector<std::string>& rows) {
    GlyphBitmap glyph(width, static_cast<int>(rows.size()));
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < width; ++x) {
            glyph.setDot(x, y, rows[y][x] == '#');
        }
    }
    return glyph;
}

// The LVGL font of a model as the LVGL outputs choose its glyphs.
LvglFont lvglFontOf(const FontModel& model) {
    return buildLvglFont(model, model.select(lvglFormat().selection(FormatSettings{})));
}

// An output file in memory, for the writers.
class MemoryFile final : public OutputFile {
public:
    Result<void> write(std::span<const std::uint8_t> bytes) override {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return {};
    }
    const std::filesystem::path& target() const override { return m_target; }

    std::vector<std::uint8_t> data;

private:
    std::filesystem::path m_target = "memory";
};

std::string lvglC(const LvglFont& font, const LvglSource& source) {
    MemoryFile file;
    OutputStream out(file);
    writeLvglC(out, font, source);
    EXPECT_TRUE(out.finish());
    return std::string(file.data.begin(), file.data.end());
}

// A glyph's box, its place against the base line and its bits, rows packed without padding.
TEST(LvglFont, GlyphsAreCroppedToTheirInk) {
    const GlyphBitmap a = drawn(
        8, {"........", "..###...", ".#...#..", ".#####..", ".#...#..", "........", "........", "........"});
    const GlyphBitmap g = drawn(
        8, {"........", "........", "...##...", "..#..#..", "...###..", ".....#..", "..###...", "........"});
    const ExtractionResult result = test::resultOf(8, 8, {{u'g', g}, {u' ', GlyphBitmap(8, 8)}, {u'A', a}});
    // Every glyph keeps the cell, so only the ink crops it; rows 0-4 above the base line, 5-7 below.
    LvglFont font = lvglFontOf(test::modelOf(result, AdvanceMode::Cell, 5));
    EXPECT_EQ(font.lineHeight, 8);
    EXPECT_EQ(font.baseLine, 3);
    ASSERT_EQ(font.glyphs.size(), 3u);
    // Ascending by code: space, A, g.
    const LvglGlyph& space = font.glyphs[0];
    EXPECT_EQ(space.code, u' ');
    EXPECT_EQ(space.boxWidth * space.boxHeight, 0);
    EXPECT_TRUE(space.bits.empty());
    const LvglGlyph& glyphA = font.glyphs[1];
    EXPECT_EQ(glyphA.code, u'A');
    EXPECT_EQ(glyphA.advance, 8);
    EXPECT_EQ(std::tuple(glyphA.boxWidth, glyphA.boxHeight, glyphA.offsetX, glyphA.offsetY),
              std::tuple(5, 4, 1, 0));
    // .###. #...# ##### #...# : 01110 10001 11111 10001 -> 0111 0100 0111 1111 1000 1(000)
    EXPECT_EQ(glyphA.bits, (std::vector<std::uint8_t>{0x74, 0x7F, 0x10}));
    const LvglGlyph& glyphG = font.glyphs[2];
    EXPECT_EQ(std::tuple(glyphG.boxWidth, glyphG.boxHeight, glyphG.offsetX, glyphG.offsetY),
              std::tuple(4, 5, 2, -2));
    EXPECT_EQ(font.bitmapBytes, 3u + 3u);
    ASSERT_EQ(font.cmaps.size(), 1u);
    EXPECT_EQ(font.cmaps[0].kind, Kind::Sparse);

    // Ink advances: one past the ink plus the gap, a third of the cell for the space.
    font = lvglFontOf(test::modelOf(result, AdvanceMode::Ink, 5, std::nullopt, 2));
    EXPECT_EQ(font.glyphs[0].advance, 3);
    EXPECT_EQ(font.glyphs[1].advance, 8);
    EXPECT_EQ(font.glyphs[2].advance, 8);
}

// The LVGL outputs' default advance is auto: a narrow glyph whose ink fits half the cell takes half, one
// drawn wider keeps all its ink, a wide character keeps the cell, and the digits share one advance.
TEST(LvglFont, DefaultAdvanceIsAuto) {
    EXPECT_EQ(lvglFormat().row().defaultAdvance, AdvanceMode::Auto);
    EXPECT_EQ(lvglBinFormat().row().defaultAdvance, AdvanceMode::Auto);
    const GlyphBitmap i = drawn(
        8, {"........", "...#....", "...#....", "...#....", "...#....", "...#....", "........", "........"});
    const GlyphBitmap w = drawn(
        8, {"........", "#.....#.", "#.....#.", "#..#..#.", "#.#.#.#.", ".#...#..", "........", "........"});
    const GlyphBitmap one = drawn(
        8, {"........", "..#.....", ".##.....", "..#.....", "..#.....", ".###....", "........", "........"});
    const GlyphBitmap zero = drawn(
        8, {"........", ".####...", "#....#..", "#....#..", "#....#..", ".####...", "........", "........"});
    GlyphBitmap wide(8, 8);
    wide.setDot(1, 1, true);
    const ExtractionResult result =
        test::resultOf(8, 8, {{u'i', i}, {u'W', w}, {u'1', one}, {u'0', zero}, {u'字', wide}});
    test::TempDir dir;
    const auto path = dir / "f.c";
    ASSERT_TRUE(test::writeFormat("--lvgl", result, path));
    EXPECT_NE(test::readWholeText(path).find("Advance: auto (gap 1)"), std::string::npos);

    const LvglFont font = lvglFontOf(test::modelOf(result, AdvanceMode::Auto, 6));
    std::map<char16_t, int> advances;
    for (const LvglGlyph& glyph : font.glyphs) {
        advances[glyph.code] = glyph.advance;
    }
    EXPECT_EQ(advances[u'i'], 4);
    EXPECT_EQ(advances[u'W'], 8); // ink to column 6, plus the gap
    EXPECT_EQ(advances[u'0'], 7); // 0 needs its ink (columns 0-5) and the gap: 1 advances as far
    EXPECT_EQ(advances[u'1'], 7);
    EXPECT_EQ(advances[u'字'], 8);
}

// Refused before anything is written: no glyphs, a default character the font does not hold, a name
// that is not a C identifier or is a keyword.
TEST(LvglFont, Refusals) {
    const GlyphBitmap blank(8, 8);
    test::TempDir dir;
    const auto path = dir / "f.c";
    struct Refusal {
        const char* name;
        ExtractionResult result;
        FormatSettings settings;
        std::string message; // empty: only that it is refused
    };
    FormatSettings defaultQuestion;
    defaultQuestion.defaultChar = u'?';
    FormatSettings defaultFiller;
    defaultFiller.defaultChar = 0xE000; // a blank filler, which the LVGL font leaves out
    FormatSettings digitName;
    digitName.name = "1f";
    FormatSettings keywordName;
    keywordName.name = "int";
    const Refusal refusals[] = {
        {"empty", ExtractionResult{}, {}, "请先转换好字库!"},
        {"onlyControls", test::resultOf(8, 8, {{u'\n', blank}}), {}, "没有可写入 LVGL 字体的字符"},
        {"defaultNotExtracted", test::resultOf(8, 8, {{u'A', blank}}), defaultQuestion,
         "默认字符 U+003F 不在 LVGL 字体的字符中"},
        {"defaultLeftOut", test::resultOf(8, 8, {{u'A', blank}, {0xE000, blank}}), defaultFiller,
         "默认字符 U+E000 不在 LVGL 字体的字符中"},
        {"digitName", test::resultOf(8, 8, {{u'A', blank}}), digitName, ""},
        {"keywordName", test::resultOf(8, 8, {{u'A', blank}}), keywordName, ""},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const auto written = test::writeFormat("--lvgl", r.result, path, r.settings);
        ASSERT_FALSE(written);
        if (!r.message.empty()) {
            EXPECT_EQ(written.error().message, r.message);
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(LvglFont, NotesAndLeftOutCharacters) {
    const GlyphBitmap blank(8, 8);
    const ExtractionResult result =
        test::resultOf(8, 8, {{u'\x01', blank}, {u'A', blank}, {0xD800, blank}, {0xE000, blank}});
    EXPECT_EQ(lvglFontOf(test::modelOf(result, AdvanceMode::Auto, 7)).glyphs.size(), 1u);
    test::TempDir dir;
    for (const char* format : {"--lvgl", "--lvgl-bin"}) {
        SCOPED_TRACE(format);
        const auto notes = test::writeFormat(format, result, dir / "f");
        ASSERT_TRUE(notes) << notes.error().message;
        const std::string name = format == std::string("--lvgl") ? "LVGL 字体" : "LVGL 二进制字体";
        EXPECT_EQ(*notes, (std::vector<std::string>{
                              name + "不收控制字符和代理项, 略去 2 个: U+0001, U+D800",
                              name + "不收空白的私用区字符 (GB2312 的空位), 略去 1 个: U+E000"}));
    }
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// The binary file's four sections, each its length and label, and the header's line.
TEST(LvglFont, BinarySections) {
    GlyphBitmap dot(16, 16);
    dot.setDot(3, 4, true);
    const ExtractionResult result = test::resultOf(16, 16, {{u'A', dot}, {u'B', dot}, {u'字', dot}});
    test::TempDir dir;
    FormatSettings settings;
    settings.baseline = 13;
    ASSERT_TRUE(test::writeFormat("--lvgl-bin", result, dir / "f.bin", settings));
    const std::vector<std::uint8_t> bin = test::readBytes(dir / "f.bin");
    std::size_t at = 0;
    for (const char* label : {"head", "cmap", "loca", "glyf"}) {
        ASSERT_LT(at + 8, bin.size());
        EXPECT_EQ(std::string(bin.begin() + at + 4, bin.begin() + at + 8), label);
        at += le32(bin, at);
    }
    EXPECT_EQ(at, bin.size());
    EXPECT_EQ(le32(bin, 0), 48u);                            // the header LVGL's loader reads
    EXPECT_EQ(le16(bin, 16), 13);                            // ascent
    EXPECT_EQ(static_cast<std::int16_t>(le16(bin, 18)), -3); // descent: line_height 16, base_line 3
    EXPECT_EQ(bin[8 + 29], 1);                               // bits per pixel
    EXPECT_EQ(le32(bin, 48 + 8), 1u);                        // three codes: one sparse list is smallest
    EXPECT_EQ(bin[48 + 12 + 14], 3);                         // its type: sparse tiny
    const std::size_t loca = 48 + le32(bin, 48);
    EXPECT_EQ(le32(bin, loca + 8), 4u); // glyph 0 and three glyphs
}

TEST(LvglFont, CFileSaysWhatItHolds) {
    GlyphBitmap dot(16, 16);
    dot.setDot(3, 4, true);
    const ExtractionResult result = test::resultOf(16, 16, {{u'A', dot}, {u'?', dot}});
    test::TempDir dir;
    const auto path = dir / "f.c";
    FormatSettings settings;
    settings.name = "my_font";
    settings.baseline = 13;
    settings.defaultChar = u'?';
    settings.advance = AdvanceMode::Ink;
    ASSERT_TRUE(test::writeFormat("--lvgl", result, path, settings));
    const std::string c = test::readWholeText(path);
    for (const char* part : {"Written for LVGL 9; it compiles under LVGL 8 as well.", "Advance: ink (gap 1)",
                             "const lv_font_t my_font = {", ".line_height = 16,", ".base_line = 3,",
                             "my_font_get_glyph_dsc", "#if MY_FONT_LVGL_MAJOR == 8", "U+003F"}) {
        EXPECT_NE(c.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(c.find("LV_FONT_FMT_TXT_LARGE"), std::string::npos);
    EXPECT_EQ(c.find("FORMAT0_FULL"), std::string::npos);
    settings.own["--lvgl-version"] = "8";
    ASSERT_TRUE(test::writeFormat("--lvgl", result, path, settings));
    EXPECT_NE(test::readWholeText(path).find("Written for LVGL 8; it compiles under LVGL 9 as well."),
              std::string::npos);

    // Bitmaps past what a 20-bit index reaches need LVGL's large format.
    LvglFont large = lvglFontOf(test::modelOf(result, AdvanceMode::Ink, 13, u'?'));
    large.bitmapBytes = kLvglSmallBitmapLimit + 1;
    EXPECT_NE(lvglC(large, {"my_font", LvglVersion::V9, AdvanceRule{AdvanceMode::Ink}})
                  .find("#if !LV_FONT_FMT_TXT_LARGE\n#error"),
              std::string::npos);
}

} // namespace
} // namespace quillet

#include "LvglFont.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

// The LVGL font as Quillet lays it out: character maps, glyph boxes, the binary file's sections. That
// LVGL draws these fonts as Quillet does is checked by LVGL itself (tests/lvgl).

namespace quillet {
namespace {

using Kind = LvglCmap::Kind;

// The glyph id LVGL's lookup finds for a code (lv_font_fmt_txt.c: the first map whose span holds the code
// decides, except that an offset map passes on a code it does not hold), 0 for none.
std::uint32_t lookUp(const std::vector<LvglCmap>& cmaps, std::uint32_t code) {
    for (const LvglCmap& m : cmaps) {
        const std::uint32_t rcp = code - m.start;
        if (code < m.start || rcp >= m.length) {
            continue;
        }
        switch (m.kind) {
        case Kind::Range:
            return m.firstGlyph + rcp;
        case Kind::Offsets:
            if (m.offsets[rcp] == 0 && rcp != 0) {
                continue;
            }
            return m.firstGlyph + m.offsets[rcp];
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
    std::u16string holes; // three of every four codes: an offset map beats a list of each
    for (char16_t c = 0x4E00; c < 0x4E40; ++c) {
        if (c % 4 != 3) {
            holes += c;
        }
    }
    const CmapCase cases[] = {
        {"ascii", codesFrom(0x20, 0x7E), {Kind::Range}},
        {"scattered", u"你好温度", {Kind::Sparse}},
        {"holes", holes, {Kind::Offsets}},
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

ExtractionResult resultOf(int width, int height,
                          const std::vector<std::pair<char16_t, GlyphBitmap>>& glyphs) {
    ExtractionResult result;
    result.geometry = {width, height, static_cast<std::uint32_t>(calcBytesPerRow(width)),
                       static_cast<std::uint32_t>(calcBytesPerRow(width) * height)};
    for (const auto& [code, glyph] : glyphs) {
        result.codes.push_back(code);
        result.glyphs.insert(result.glyphs.end(), glyph.bytes().begin(), glyph.bytes().end());
    }
    return result;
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

// A glyph's box, its place against the base line and its bits, rows packed without padding.
TEST(LvglFont, GlyphsAreCroppedToTheirInk) {
    const GlyphBitmap a = drawn(
        8, {"........", "..###...", ".#...#..", ".#####..", ".#...#..", "........", "........", "........"});
    const GlyphBitmap g = drawn(
        8, {"........", "........", "...##...", "..#..#..", "...###..", ".....#..", "..###...", "........"});
    const ExtractionResult result = resultOf(8, 8, {{u'g', g}, {u' ', GlyphBitmap(8, 8)}, {u'A', a}});
    LvglOptions options;
    options.advance = AdvanceMode::Cell; // every glyph keeps the cell, so only the ink crops it
    options.name = "f";
    options.baseline = 5; // rows 0-4 above the base line, 5-7 below
    auto font = buildLvglFont(result, options);
    ASSERT_TRUE(font) << font.error().message;
    EXPECT_EQ(font->lineHeight, 8);
    EXPECT_EQ(font->baseLine, 3);
    ASSERT_EQ(font->glyphs.size(), 3u);
    // Ascending by code: space, A, g.
    const LvglGlyph& space = font->glyphs[0];
    EXPECT_EQ(space.code, u' ');
    EXPECT_EQ(space.boxWidth * space.boxHeight, 0);
    EXPECT_TRUE(space.bits.empty());
    const LvglGlyph& glyphA = font->glyphs[1];
    EXPECT_EQ(glyphA.code, u'A');
    EXPECT_EQ(glyphA.advance, 8);
    EXPECT_EQ(std::tuple(glyphA.boxWidth, glyphA.boxHeight, glyphA.offsetX, glyphA.offsetY),
              std::tuple(5, 4, 1, 0));
    // .###. #...# ##### #...# : 01110 10001 11111 10001 -> 0111 0100 0111 1111 1000 1(000)
    EXPECT_EQ(glyphA.bits, (std::vector<std::uint8_t>{0x74, 0x7F, 0x10}));
    const LvglGlyph& glyphG = font->glyphs[2];
    EXPECT_EQ(std::tuple(glyphG.boxWidth, glyphG.boxHeight, glyphG.offsetX, glyphG.offsetY),
              std::tuple(4, 5, 2, -2));
    EXPECT_EQ(font->bitmapBytes, 3u + 3u);

    // Ink advances: one past the ink plus the gap, a third of the cell for the space.
    options.advance = AdvanceMode::Ink;
    options.gap = 2;
    font = buildLvglFont(result, options);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs[0].advance, 3);
    EXPECT_EQ(font->glyphs[1].advance, 8);
    EXPECT_EQ(font->glyphs[2].advance, 8);
}

TEST(LvglFont, Refusals) {
    const GlyphBitmap blank(8, 8);
    LvglOptions options;
    options.name = "f";
    EXPECT_EQ(buildLvglFont(ExtractionResult{}, options).error().message, "请先转换好字库!");
    EXPECT_EQ(buildLvglFont(resultOf(8, 8, {{u'\n', blank}}), options).error().message,
              "没有可写入 LVGL 字体的字符");
    options.defaultChar = u'?';
    EXPECT_EQ(buildLvglFont(resultOf(8, 8, {{u'A', blank}}), options).error().message,
              "默认字符 U+003F 不在 LVGL 字体的字符中");
    options.defaultChar.reset();
    options.name = "1f";
    EXPECT_FALSE(buildLvglFont(resultOf(8, 8, {{u'A', blank}}), options));
}

TEST(LvglFont, NotesAndLeftOutCharacters) {
    const GlyphBitmap blank(8, 8);
    const ExtractionResult result = resultOf(8, 8, {{u'\x01', blank}, {u'A', blank}, {0xD800, blank}});
    LvglOptions options;
    options.name = "f";
    auto font = buildLvglFont(result, options);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs.size(), 1u);
    EXPECT_EQ(lvglNotes(result, *font),
              std::vector<std::string>{"LVGL 字体不收控制字符和代理项, 略去 2 个: U+0001, U+D800"});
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
    const ExtractionResult result = resultOf(16, 16, {{u'A', dot}, {u'B', dot}, {u'字', dot}});
    LvglOptions options;
    options.name = "f";
    options.baseline = 13;
    auto font = buildLvglFont(result, options);
    ASSERT_TRUE(font);
    const std::vector<std::uint8_t> bin = formatLvglBin(*font, options);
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
    const std::size_t loca = 48 + le32(bin, 48);
    EXPECT_EQ(le32(bin, loca + 8), 4u); // glyph 0 and three glyphs
}

TEST(LvglFont, CFileSaysWhatItHolds) {
    GlyphBitmap dot(16, 16);
    dot.setDot(3, 4, true);
    const ExtractionResult result = resultOf(16, 16, {{u'A', dot}, {u'?', dot}});
    LvglOptions options;
    options.name = "my_font";
    options.baseline = 13;
    options.defaultChar = u'?';
    options.advance = AdvanceMode::Ink;
    auto font = buildLvglFont(result, options);
    ASSERT_TRUE(font);
    const std::string c = formatLvglC(*font, options);
    for (const char* part : {"Written for LVGL 9; it compiles under LVGL 8 as well.", "Advance: ink (gap 1)",
                             "const lv_font_t my_font = {", ".line_height = 16,", ".base_line = 3,",
                             "my_font_get_glyph_dsc", "#if MY_FONT_LVGL_MAJOR == 8", "U+003F"}) {
        EXPECT_NE(c.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(c.find("LV_FONT_FMT_TXT_LARGE"), std::string::npos);
    options.version = LvglVersion::V8;
    EXPECT_NE(formatLvglC(*font, options).find("Written for LVGL 8; it compiles under LVGL 9 as well."),
              std::string::npos);

    // Bitmaps past what a 20-bit index reaches need LVGL's large format.
    LvglFont large = *font;
    large.bitmapBytes = (1u << 20) + 1;
    EXPECT_NE(formatLvglC(large, options).find("#if !LV_FONT_FMT_TXT_LARGE\n#error"), std::string::npos);
}

} // namespace
} // namespace quillet

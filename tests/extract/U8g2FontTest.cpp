#include "U8g2Font.h"
#include "CliRun.h"
#include "FormatTesting.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <ostream>

// fontconfig allocates a few bytes when it initialises and never frees them, whoever calls it (the
// extraction asks it for the header's font to find the base line); the leak checker of the sanitizer build
// is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace quillet {
namespace {

int word(const std::vector<std::uint8_t>& font, std::size_t at) {
    return font[at] * 256 + font[at + 1];
}

GlyphBitmap glyphWith(std::initializer_list<std::pair<int, int>> dots, int width = 16, int height = 16) {
    GlyphBitmap glyph(width, height);
    for (const auto& [x, y] : dots) {
        glyph.setDot(x, y, true);
    }
    return glyph;
}

// The font of these glyphs as the u8g2 output writes it: its characters, ascending by code.
Result<std::vector<std::uint8_t>> u8g2FontOf(const std::vector<std::pair<char16_t, GlyphBitmap>>& glyphs,
                                             AdvanceMode mode, int baseline, int gap = kDefaultAdvanceGap) {
    const int width = glyphs.front().second.width();
    const int height = glyphs.front().second.height();
    const ExtractionResult result = test::resultOf(width, height, glyphs);
    const FontModel model = test::modelOf(result, mode, baseline, std::nullopt, gap);
    return encodeU8g2Font(model, model.select(findFormat("--u8g2")->selection(FormatSettings{})));
}

// The header names the box of each glyph's ink, the search starts, and the two ends of the glyph lists.
TEST(U8g2FontTest, HeaderAndGlyphLists) {
    // In selection order: the output sorts them by code.
    auto font = u8g2FontOf(
        {
            {u'中', glyphWith({{0, 0}, {15, 15}})},
            {u'b', glyphWith({{2, 2}, {2, 13}})},
            {u' ', GlyphBitmap(16, 16)},
            {u'A', glyphWith({{1, 3}, {6, 12}})}, // ink rows 3..12, the base line below row 12
        },
        AdvanceMode::Half, 13);
    ASSERT_TRUE(font) << font.error().message;
    const std::vector<std::uint8_t>& f = *font;
    EXPECT_EQ(f[0], 4);  // glyphs
    EXPECT_EQ(f[1], 0);  // each its own box
    EXPECT_EQ(f[9], 16); // the cell
    EXPECT_EQ(f[10], 16);
    EXPECT_EQ(static_cast<std::int8_t>(f[12]), -3); // rows below the base line
    EXPECT_EQ(static_cast<std::int8_t>(f[13]), 10); // 'A' reaches row 3: 10 rows above the base line
    EXPECT_EQ(static_cast<std::int8_t>(f[14]), -3); // no 'g': the cell's descent
    // The glyphs below U+0100 from byte 23: ' ', then 'A' where the search from 'A' starts, then 'b'.
    ASSERT_EQ(f[23], ' ');
    const std::size_t atA = 23 + f[24];
    EXPECT_EQ(f[atA], 'A');
    EXPECT_EQ(word(f, 17), static_cast<int>(atA - 23));
    const std::size_t atB = atA + f[atA + 1];
    EXPECT_EQ(f[atB], 'b');
    EXPECT_EQ(word(f, 19), static_cast<int>(atB - 23));
    const std::size_t asciiEnd = atB + f[atB + 1];
    EXPECT_EQ(f[asciiEnd], 0);
    EXPECT_EQ(f[asciiEnd + 1], 0);
    // Then the lookup table: one block, leading 4 bytes on past itself, ended by 0xFFFF.
    const std::size_t table = asciiEnd + 2;
    EXPECT_EQ(word(f, 21), static_cast<int>(table - 23));
    EXPECT_EQ(word(f, table), 4);
    EXPECT_EQ(word(f, table + 2), 0xFFFF);
    EXPECT_EQ(word(f, table + 4), 0x4E2D);
    const std::size_t end = table + 4 + f[table + 6];
    ASSERT_EQ(end + 2, f.size());
    EXPECT_EQ(word(f, end), 0);
}

// Every block of 101 glyphs above U+00FF but the last gets a lookup entry naming its last code; each
// entry's offset leads from the block before to its own.
TEST(U8g2FontTest, LookupTableBlocks) {
    std::vector<std::pair<char16_t, GlyphBitmap>> glyphs;
    for (char16_t code = 0x4E00; code < 0x4E00 + 250; ++code) {
        glyphs.push_back({code, glyphWith({{code % 16, 4}})});
    }
    auto font = u8g2FontOf(glyphs, AdvanceMode::Cell, 13);
    ASSERT_TRUE(font) << font.error().message;
    const std::vector<std::uint8_t>& f = *font;
    EXPECT_EQ(word(f, 17), 0); // no glyph below U+0100: both searches start at the end marker
    const std::size_t table = 23 + static_cast<std::size_t>(word(f, 21));
    EXPECT_EQ(table, 25u);
    EXPECT_EQ(word(f, table + 2), 0x4E00 + 100);
    EXPECT_EQ(word(f, table + 6), 0xFFFF);
    const std::size_t first = table + static_cast<std::size_t>(word(f, table));
    EXPECT_EQ(first, table + 8);
    EXPECT_EQ(word(f, first), 0x4E00);
    const std::size_t second = first + static_cast<std::size_t>(word(f, table + 4));
    EXPECT_EQ(word(f, second), 0x4E00 + 101);
}

TEST(U8g2FontTest, WhatTheFormatCannotHoldIsRefused) {
    // An advance of 64 + 64 pixels.
    auto refused = u8g2FontOf({{u'A', glyphWith({{63, 0}}, 64, 64)}}, AdvanceMode::Ink, 50, 64);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("127"), std::string::npos);
    // Noise in a 64 x 64 cell: far more than a glyph's 254 bytes.
    GlyphBitmap noise(64, 64);
    std::uint32_t state = 1;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            state = state * 1103515245u + 12345u;
            noise.setDot(x, y, (state >> 16) & 1);
        }
    }
    refused = u8g2FontOf({{u'中', noise}}, AdvanceMode::Cell, 50);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("U+4E2D"), std::string::npos);
}

// The fields of a glyph's bits (LSB first, as u8g2 reads them): its box, where it sits and its advance.
struct GlyphFields {
    int width, height, x, y, advance;
    bool operator==(const GlyphFields&) const = default;
};

void PrintTo(const GlyphFields& f, std::ostream* os) {
    *os << "{" << f.width << ", " << f.height << ", " << f.x << ", " << f.y << ", " << f.advance << "}";
}

// The fields of the glyph of `code` below U+0100.
GlyphFields fieldsOf(const std::vector<std::uint8_t>& f, char16_t code) {
    std::size_t at = 23;
    while (f[at] != 0 && f[at] != code) {
        at += f[at + 1];
    }
    EXPECT_EQ(f[at], code);
    std::size_t bit = (at + 2) * 8;
    const auto take = [&](int bits) {
        int value = 0;
        for (int i = 0; i < bits; ++i, ++bit) {
            value |= ((f[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return value;
    };
    const auto takeSigned = [&](int bits) { return take(bits) - (1 << (bits - 1)); };
    GlyphFields fields{};
    fields.width = take(f[4]);
    fields.height = take(f[5]);
    fields.x = takeSigned(f[6]);
    fields.y = takeSigned(f[7]);
    fields.advance = takeSigned(f[8]);
    return fields;
}

// Each glyph is its ink box as the model gives it (y of its bottom row from the base line) and its
// advance: under auto a W keeps all its ink and advances past it, under half it loses its right half.
TEST(U8g2FontTest, GlyphBoxesAndAdvancesFromTheModel) {
    const std::vector<std::pair<char16_t, GlyphBitmap>> glyphs = {
        {u'W', glyphWith({{0, 3}, {7, 8}, {15, 12}})},
        {u'i', glyphWith({{3, 5}, {4, 14}})},
        {u' ', GlyphBitmap(16, 16)},
        {u'2', glyphWith({{1, 4}})},
        {u'5', glyphWith({{9, 4}})},
    };
    struct Case {
        AdvanceMode mode;
        GlyphFields w, i, space, two, five;
    };
    for (const Case& c : {
             Case{AdvanceMode::Auto,
                  {16, 10, 0, 0, 17},
                  {2, 10, 3, -2, 8},
                  {0, 0, 0, 0, 8},
                  {1, 1, 1, 8, 11},
                  {1, 1, 9, 8, 11}},
             Case{AdvanceMode::Half,
                  {8, 6, 0, 4, 8},
                  {2, 10, 3, -2, 8},
                  {0, 0, 0, 0, 8},
                  {1, 1, 1, 8, 8},
                  {0, 0, 0, 0, 8}},
             Case{AdvanceMode::Cell,
                  {16, 10, 0, 0, 16},
                  {2, 10, 3, -2, 16},
                  {0, 0, 0, 0, 16},
                  {1, 1, 1, 8, 16},
                  {1, 1, 9, 8, 16}},
         }) {
        SCOPED_TRACE(advanceModeName(c.mode));
        auto font = u8g2FontOf(glyphs, c.mode, 13);
        ASSERT_TRUE(font) << font.error().message;
        EXPECT_EQ(fieldsOf(*font, u'W'), c.w);
        EXPECT_EQ(fieldsOf(*font, u'i'), c.i);
        EXPECT_EQ(fieldsOf(*font, u' '), c.space);
        EXPECT_EQ(fieldsOf(*font, u'2'), c.two);
        EXPECT_EQ(fieldsOf(*font, u'5'), c.five);
    }
}

// --u8g2 writes one C file whose array is named after the file unless --u8g2-name says otherwise, with
// auto advances unless --advance says otherwise, the rule named in its opening comment; the options are
// refused without it.
TEST(U8g2FontTest, CommandLine) {
    test::TempDir dir;
    test::TestLibrary library(16, 16, test::leaveBlank);
    library.records[u'A'] = std::vector<std::uint8_t>(32, 0x00);
    for (int row = 0; row < 16; ++row) {
        library.records[u'A'][row * 2] = 0x80; // the first column only
    }
    library.records[u'W'] = std::vector<std::uint8_t>(32, 0xFF);
    library.write(dir.path() / "lib.bin");
    const std::string lib = (dir.path() / "lib.bin").string();
    const std::string out = (dir.path() / "my-font.c").string();

    cli::RunResult r = cli::run({"extract", lib, "--text", "A\x01", "--u8g2", out});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string c = test::readWholeText(out);
    EXPECT_NE(c.find("const uint8_t my_font["), std::string::npos);
    EXPECT_EQ(c.rfind("/* 1 glyphs of 16 x 16 pixels as a u8g2 font", 0), 0u) << c.substr(0, 200);
    EXPECT_LT(c.find("Advance: auto;"), c.find("*/")) << c.substr(0, 300);
    EXPECT_NE(r.err.find("u8g2 字体不收控制字符和代理项, 略去 1 个: U+0001"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("截去"), std::string::npos) << r.err;

    // A W as wide as the cell keeps its ink under auto; under the strict half it loses its right half,
    // and the user hears of it.
    r = cli::run({"extract", lib, "--text", "AW", "--u8g2", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("截去"), std::string::npos) << r.err;
    r = cli::run({"extract", lib, "--text", "AW", "--u8g2", out, "--advance", "HALF"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 个半角字符的字形宽于半格, --advance half 截去了右侧的墨迹"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("U+0057"), std::string::npos) << r.err;
    EXPECT_NE(test::readWholeText(out).find("Advance: half;"), std::string::npos);

    r = cli::run({"extract", lib, "--text", "A", "--u8g2", out, "--u8g2-name", "f16", "--advance", "ink"});
    ASSERT_EQ(r.status, 0) << r.err;
    c = test::readWholeText(out);
    EXPECT_NE(c.find("const uint8_t f16["), std::string::npos);
    EXPECT_NE(c.find("U8G2_FONT_SECTION(\"f16\")"), std::string::npos);
    EXPECT_NE(c.find("Advance: ink;"), std::string::npos);

    // A blank private-use unit is a GB2312 grid's filler: left out unless --keep-fillers.
    r = cli::run({"extract", lib, "--text", "A\uE000", "--u8g2", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("u8g2 字体不收空白的私用区字符 (GB2312 的空位), 略去 1 个: U+E000"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(test::readWholeText(out).rfind("/* 1 glyphs", 0), 0u);
    r = cli::run({"extract", lib, "--text", "A\uE000", "--u8g2", out, "--keep-fillers"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("私用区"), std::string::npos) << r.err;
    EXPECT_EQ(test::readWholeText(out).rfind("/* 2 glyphs", 0), 0u);

    struct Bad {
        std::vector<std::string> args;
        const char* told;
    };
    for (const Bad& bad : {
             Bad{{"extract", lib, "--text", "A", "--u8g2", out, "--u8g2-name", "1x"},
                 "--u8g2-name 应为 C 标识符"},
             Bad{{"extract", lib, "--text", "A", "--u8g2", out, "--u8g2-name", "int"}, "C 的关键字"},
             Bad{{"extract", lib, "--text", "A", "--u8g2-name", "f"}, "--u8g2-name"},
             Bad{{"extract", lib, "--text", "A", "--advance", "half"}, "--advance"},
             Bad{{"extract", lib, "--text", "A", "--u8g2", out, "--advance", "wide"}, "--advance 应为"},
             Bad{{"extract", lib, "--text", "A", "--u8g2", out, "--advance", "half", "--gap", "2"}, "--gap"},
         }) {
        r = cli::run(bad.args);
        EXPECT_EQ(r.status, 2) << bad.args.back();
        EXPECT_NE(r.err.find(bad.told), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace quillet

#include "U8g2Font.h"
#include "CliRun.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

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

// The header names the box of each glyph's ink, the search starts, and the two ends of the glyph lists.
TEST(U8g2FontTest, HeaderAndGlyphLists) {
    const std::vector<U8g2Glyph> glyphs = {
        {u' ', GlyphBitmap(16, 16)},
        {u'A', glyphWith({{1, 3}, {6, 12}})}, // ink rows 3..12, the base line below row 12
        {u'b', glyphWith({{2, 2}, {2, 13}})},
        {u'中', glyphWith({{0, 0}, {15, 15}})},
    };
    auto font = encodeU8g2Font(glyphs, U8g2Metrics{13, AdvanceRule{AdvanceMode::Half}});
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
    std::vector<U8g2Glyph> glyphs;
    for (char16_t code = 0x4E00; code < 0x4E00 + 250; ++code) {
        glyphs.push_back({code, glyphWith({{code % 16, 4}})});
    }
    auto font = encodeU8g2Font(glyphs, U8g2Metrics{13, AdvanceRule{AdvanceMode::Cell}});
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
    const std::vector<U8g2Glyph> wide = {{u'A', glyphWith({{63, 0}}, 64, 64)}};
    auto refused = encodeU8g2Font(wide, U8g2Metrics{50, AdvanceRule{AdvanceMode::Ink, 64}});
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
    refused = encodeU8g2Font({{u'中', noise}}, U8g2Metrics{50, AdvanceRule{AdvanceMode::Cell}});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("U+4E2D"), std::string::npos);
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// --u8g2 writes one C file whose array is named after the file unless --u8g2-name says otherwise, with
// half advances unless --advance says otherwise; the options are refused without it.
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
    std::string c = readText(out);
    EXPECT_NE(c.find("const uint8_t my_font["), std::string::npos);
    EXPECT_NE(c.find("Advance: half"), std::string::npos);
    EXPECT_NE(r.err.find("U+0001"), std::string::npos) << r.err; // the control character is left out
    EXPECT_EQ(r.err.find("截去"), std::string::npos) << r.err;

    // A W as wide as the cell loses its right half, and the user hears of it.
    r = cli::run({"extract", lib, "--text", "AW", "--u8g2", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 个半角字符的字形宽于半格, --advance half 截去了右侧的墨迹"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("U+0057"), std::string::npos) << r.err;

    r = cli::run({"extract", lib, "--text", "A", "--u8g2", out, "--u8g2-name", "f16", "--advance", "ink"});
    ASSERT_EQ(r.status, 0) << r.err;
    c = readText(out);
    EXPECT_NE(c.find("const uint8_t f16["), std::string::npos);
    EXPECT_NE(c.find("U8G2_FONT_SECTION(\"f16\")"), std::string::npos);
    EXPECT_NE(c.find("Advance: ink"), std::string::npos);

    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"extract", lib, "--text", "A", "--u8g2", out, "--u8g2-name", "1x"},
          {"extract", lib, "--text", "A", "--u8g2-name", "f"},
          {"extract", lib, "--text", "A", "--advance", "half"},
          {"extract", lib, "--text", "A", "--u8g2", out, "--advance", "wide"}}) {
        EXPECT_EQ(cli::run(bad).status, 2) << bad.back();
    }
}

} // namespace
} // namespace quillet

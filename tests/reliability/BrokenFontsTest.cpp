// Fonts that are broken, each made in the test from a copy of an installed font: cut short, scrambled,
// or with tables that give no ascent or no units per em, and a font without the character asked for.
// Each is refused with a message naming the file, or renders glyphs of the asked geometry (blank where
// the font cannot say better); nothing may crash or divide by zero (the sanitizer build checks the
// latter).

#include "Rasteriser.h"
#include "Reliability.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;

enum class Expect {
    Refused,        // the font cannot be opened: a message naming the file
    RefusedOrBlank, // refused, or every glyph blank
    Any,            // refused, or glyphs of the right geometry, whatever their ink
    Renders,        // opened, and 'A' has ink
};

struct BrokenFont {
    const char* name;
    std::function<void(FontBytes&)> patch;
    Expect expect;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const BrokenFont& c, std::ostream* os) {
    *os << c.name;
}

// Deterministic noise, so that a failure can be reproduced.
void scramble(std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t length, std::uint32_t seed) {
    for (std::size_t i = from; i < from + length && i < bytes.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(seed >> 24);
    }
}

void truncateTo(FontBytes& font, std::size_t size) {
    font.bytes().resize(std::min(size, font.bytes().size()));
}

const BrokenFont kBrokenFonts[] = {
    {"empty_file", [](FontBytes& f) { truncateTo(f, 0); }, Expect::Refused},
    {"only_the_table_count", [](FontBytes& f) { truncateTo(f, 12); }, Expect::Refused},
    {"cut_inside_the_table_directory", [](FontBytes& f) { truncateTo(f, 100); }, Expect::Refused},
    {"cut_after_1000_bytes", [](FontBytes& f) { truncateTo(f, 1000); }, Expect::Refused},
    {"cut_in_half", [](FontBytes& f) { truncateTo(f, f.bytes().size() / 2); }, Expect::Any},
    {"last_byte_missing", [](FontBytes& f) { truncateTo(f, f.bytes().size() - 1); }, Expect::Any},
    {"not_a_font", [](FontBytes& f) { f.bytes().assign(5000, 'x'); }, Expect::Refused},
    {"table_count_65535", [](FontBytes& f) { f.write16(4, 0xFFFF); }, Expect::Any},
    {"glyph_table_beyond_the_end",
     [](FontBytes& f) {
         for (std::size_t i = 0; i < f.read16(4); ++i) {
             if (std::equal(f.bytes().begin() + 12 + 16 * i, f.bytes().begin() + 16 + 16 * i, "glyf")) {
                 f.write16(12 + 16 * i + 8, 0x7FFF);
             }
         }
     },
     Expect::Any},
    {"scrambled_outlines",
     [](FontBytes& f) { scramble(f.bytes(), f.table("glyf"), f.tableLength("glyf"), 1); }, Expect::Any},
    {"scrambled_glyph_locations",
     [](FontBytes& f) { scramble(f.bytes(), f.table("loca"), f.tableLength("loca"), 2); }, Expect::Any},
    {"scrambled_character_map",
     [](FontBytes& f) { scramble(f.bytes(), f.table("cmap") + 4, f.tableLength("cmap") - 4, 3); },
     Expect::Any},
    {"scrambled_hinting",
     [](FontBytes& f) {
         scramble(f.bytes(), f.table("fpgm"), f.tableLength("fpgm"), 4);
         scramble(f.bytes(), f.table("prep"), f.tableLength("prep"), 5);
     },
     Expect::Any},
    {"zero_units_per_em", [](FontBytes& f) { f.write16(f.table("head") + 18, 0); }, Expect::RefusedOrBlank},
    {"largest_units_per_em", [](FontBytes& f) { f.write16(f.table("head") + 18, 0xFFFF); }, Expect::Any},
    {"zero_ascent_and_descent",
     [](FontBytes& f) {
         const std::size_t hhea = f.table("hhea");
         f.write16(hhea + 4, 0); // ascender
         f.write16(hhea + 6, 0); // descender
         const std::size_t os2 = f.table("OS/2");
         f.write16(os2 + 68, 0); // sTypoAscender
         f.write16(os2 + 70, 0); // sTypoDescender
         f.write16(os2 + 74, 0); // usWinAscent
         f.write16(os2 + 76, 0); // usWinDescent
     },
     Expect::Renders},
    {"no_line_metrics",
     [](FontBytes& f) {
         const std::size_t post = f.table("post");
         f.write16(post + 8, 0);  // underlinePosition
         f.write16(post + 10, 0); // underlineThickness
         const std::size_t os2 = f.table("OS/2");
         f.write16(os2 + 2, 0);  // xAvgCharWidth
         f.write16(os2 + 26, 0); // yStrikeoutSize
     },
     Expect::Renders},
};

// The requests a font meets: cell and em heights, the smallest and the largest, a width, and the styles
// that make the rasteriser use the font's line metrics and synthesise bold and italic.
std::vector<GlyphParams> requests() {
    std::vector<GlyphParams> all;
    const std::int32_t heights[] = {21, -16, 0, 1, 1024};
    for (std::int32_t lfHeight : heights) {
        GlyphParams p;
        p.setSize(24, 24);
        p.logFont.lfHeight = lfHeight;
        p.logFont.setFaceName(u"Broken");
        all.push_back(p);
    }
    GlyphParams styled = all.front();
    styled.setSize(64, 64);
    styled.xOffset = -6;
    styled.logFont.lfWidth = 9;
    styled.logFont.lfWeight = 700;
    styled.logFont.lfItalic = 1;
    styled.logFont.lfUnderline = 1;
    styled.logFont.lfStrikeOut = 1;
    all.push_back(styled);
    return all;
}

const char16_t kCodes[] = {u'A', u'g', u'字', u' ', u'\u2588', u'\uFFFD', u'\uFFFF'};

class BrokenFontTest : public ::testing::TestWithParam<BrokenFont> {};

TEST_P(BrokenFontTest, RefusedOrRenderedNeverACrash) {
    if (!fs::exists(kDejaVuSans)) {
        GTEST_SKIP() << kDejaVuSans << " is not installed";
    }
    TempDir dir;
    FontBytes font(readBytes(kDejaVuSans));
    GetParam().patch(font);
    const fs::path file = dir / "broken.ttf";
    writeBytes(file, font.bytes());
    const FontChoice choice{file, 0, "Broken", FontMatch::Exact};
    const Expect expect = GetParam().expect;

    Rasteriser rasteriser;
    for (const GlyphParams& params : requests()) {
        auto selected = rasteriser.selectFont(params.logFont, choice);
        if (!selected.ok()) {
            EXPECT_NE(expect, Expect::Renders) << selected.error().message;
            EXPECT_NE(selected.error().message.find(file.string()), std::string::npos)
                << selected.error().message;
            continue;
        }
        EXPECT_NE(expect, Expect::Refused);
        for (char16_t code : kCodes) {
            const GlyphBitmap glyph = rasteriser.renderGlyph(code, params);
            EXPECT_EQ(glyph.width(), params.width);
            EXPECT_EQ(glyph.height(), params.height);
            if (expect == Expect::RefusedOrBlank) {
                EXPECT_TRUE(glyph.isBlank()) << "U+" << std::hex << static_cast<int>(code);
            }
        }
        // At 1 pixel a letter may vanish, at 1024 its ink lies far outside the glyph.
        if (expect == Expect::Renders && std::abs(params.logFont.lfHeight) > 1 &&
            std::abs(params.logFont.lfHeight) <= 64) {
            EXPECT_FALSE(rasteriser.renderGlyph(u'A', params).isBlank()) << params.logFont.lfHeight;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, BrokenFontTest, ::testing::ValuesIn(kBrokenFonts),
                         [](const auto& info) { return std::string(info.param.name); });

// A sound font that has no glyph for the character: a blank record, never the font's "missing glyph"
// box, while the characters it has are drawn.
TEST(FontWithoutTheCharacterTest, GivesBlankGlyphs) {
    if (!fs::exists(kDejaVuSans)) {
        GTEST_SKIP() << kDejaVuSans << " is not installed";
    }
    Rasteriser rasteriser;
    GlyphParams params = requests().front();
    ASSERT_TRUE(
        rasteriser.selectFont(params.logFont, {kDejaVuSans, 0, "DejaVu Sans", FontMatch::Exact}).ok());
    EXPECT_FALSE(rasteriser.renderGlyph(u'A', params).isBlank());
    for (char16_t code : {u'字', u'啊', u'\uE000', u'\uFFFF'}) {
        EXPECT_TRUE(rasteriser.renderGlyph(code, params).isBlank())
            << "U+" << std::hex << static_cast<int>(code);
    }
}

} // namespace
} // namespace quillet::test

#include "GlyphAdvance.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "LvglFont.h"
#include "TestFiles.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

// LVGL's own code judges the LVGL fonts: LVGL 9 and 8, built from their sources, draw a line of text with
// each font Quillet writes (the C file compiled in, the binary file through LVGL's loader) into a memory
// display, and every pixel is compared with the same line drawn here from the glyphs as the library holds
// them: each glyph's columns left of its advance, the pen moving by the advance.

namespace quillet {
namespace {

struct Oracle {
    int version;
    std::string includes; // compiler options that find lvgl.h and its lv_conf.h
    std::string link;     // the driver and the LVGL library, linked after the font
    std::string binDriver;
};

std::vector<Oracle> oracles() {
    std::vector<Oracle> found;
#ifdef LVGL9_INCLUDES
    found.push_back({9, LVGL9_INCLUDES, LVGL9_LINK, LVGL9_BIN_DRIVER});
#endif
#ifdef LVGL8_INCLUDES
    found.push_back({8, LVGL8_INCLUDES, LVGL8_LINK, LVGL8_BIN_DRIVER});
#endif
    return found;
}

// A glyph of its own for every code: a random box of random dots somewhere in the cell, blank for the
// spaces and for one code in seven, so the boxes, offsets and blank glyphs all vary.
GlyphBitmap testGlyph(char16_t code, int width, int height) {
    GlyphBitmap glyph(width, height);
    std::mt19937 random(code * 2654435761u + static_cast<unsigned>(width * 64 + height));
    if (code == u' ' || code == 0x3000 || random() % 7 == 0) {
        return glyph;
    }
    const int left = static_cast<int>(random() % width);
    const int right = left + static_cast<int>(random() % (width - left));
    const int top = static_cast<int>(random() % height);
    const int bottom = top + static_cast<int>(random() % (height - top));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            glyph.setDot(x, y, random() % 2 == 0);
        }
    }
    // The box's corners make its edges exact.
    glyph.setDot(left, top, true);
    glyph.setDot(right, bottom, true);
    return glyph;
}

ExtractionResult resultOf(std::u16string_view codes, int width, int height) {
    ExtractionResult result;
    result.geometry.width = width;
    result.geometry.height = height;
    result.geometry.bytesPerRow = static_cast<std::uint32_t>(calcBytesPerRow(width));
    result.geometry.glyphSize = result.geometry.bytesPerRow * static_cast<std::uint32_t>(height);
    for (char16_t code : codes) {
        if (std::find(result.codes.begin(), result.codes.end(), code) != result.codes.end()) {
            continue;
        }
        result.codes.push_back(code);
        const GlyphBitmap glyph = testGlyph(code, width, height);
        result.glyphs.insert(result.glyphs.end(), glyph.bytes().begin(), glyph.bytes().end());
    }
    return result;
}

struct OracleCase {
    const char* name;
    int width;
    int height;
    int baseline;
    AdvanceMode advance;
    int gap;
    std::u16string fontCodes; // besides the drawn text
    std::u16string text;
    std::optional<char16_t> defaultChar;
};

// ASCII (a range), scattered ideographs (a sparse list), a block with holes (an offset map).
std::u16string mixedCodes() {
    std::u16string codes;
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        codes += c;
    }
    codes += u"你好温度世界字库点阵°　";
    for (char16_t c = 0x4E00; c < 0x4E40; ++c) {
        if (c % 4 != 3) {
            codes += c;
        }
    }
    return codes;
}

const OracleCase kCases[] = {
    {"cell16", 16, 16, 14, AdvanceMode::Cell, 1, mixedCodes(), u"你好, World! 温度:25°C", std::nullopt},
    {"ink16", 16, 16, 13, AdvanceMode::Ink, 1, mixedCodes(), u"你好, World! 温度:25°C 一丁", std::nullopt},
    {"inkNoGap12x16", 12, 16, 12, AdvanceMode::Ink, 0, mixedCodes(), u"Hello 世界 　丂七", std::nullopt},
    {"baselineAtTop", 8, 8, 0, AdvanceMode::Cell, 1, mixedCodes(), u"A.b,C 字", std::nullopt},
    {"baselineAtBottom24", 24, 24, 24, AdvanceMode::Ink, 2, mixedCodes(), u"gjpqy 点阵", std::nullopt},
    {"defaultGlyph", 16, 16, 14, AdvanceMode::Cell, 1, u"?ABC", u"A字B?C", u'?'},
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string readText(const std::filesystem::path& path) {
    const auto bytes = test::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class LvglOracleTest : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override {
        if (oracles().empty()) {
            GTEST_SKIP() << "LVGL's sources are not in " << QUILLET_THIRD_PARTY
                         << " (lvgl-9.5.0, lvgl-8.4.0): the LVGL fonts are not checked against LVGL";
        }
    }

    // The line as LVGL should draw it, rows of '#' and '.', the label at x, y.
    std::string expectedDrawing(const OracleCase& c, int displayWidth, int displayHeight, int x0, int y0) {
        std::vector<std::string> rows(displayHeight, std::string(displayWidth, '.'));
        int pen = x0;
        for (char16_t code : c.text) {
            const bool held = c.fontCodes.find(code) != std::u16string::npos || !c.defaultChar;
            const char16_t shown = held ? code : *c.defaultChar;
            const GlyphBitmap glyph = testGlyph(shown, c.width, c.height);
            const int advance = glyphAdvance(glyph, shown, c.advance, c.gap);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < std::min(advance, c.width); ++x) {
                    if (glyph.dot(x, y)) {
                        rows[y0 + y][pen + x] = '#';
                    }
                }
            }
            pen += advance;
        }
        std::string text;
        for (const std::string& row : rows) {
            text += row + "\n";
        }
        return text;
    }

    test::TempDir dir;
};

TEST_P(LvglOracleTest, drawsEveryPixelAsQuilletDoes) {
    const OracleCase& c = GetParam();
    // With a default glyph the text holds characters the font lacks.
    const std::u16string codes = c.defaultChar ? c.fontCodes : c.fontCodes + c.text;
    const ExtractionResult result = resultOf(codes, c.width, c.height);
    LvglOptions options;
    options.name = "quillet_test_font";
    options.advance = c.advance;
    options.gap = c.gap;
    options.baseline = c.baseline;
    options.defaultChar = c.defaultChar;
    auto font = buildLvglFont(result, options);
    ASSERT_TRUE(font) << font.error().message;

    const int x0 = 3;
    const int y0 = 2;
    const int displayWidth = x0 + static_cast<int>(c.text.size()) * (c.width + c.gap) + 8;
    const int displayHeight = y0 + c.height + 4;
    const std::string expected = expectedDrawing(c, displayWidth, displayHeight, x0, y0);
    const std::string size = std::to_string(displayWidth) + " " + std::to_string(displayHeight) + " " +
                             std::to_string(x0) + " " + std::to_string(y0) + " " +
                             quoted(utf16ToUtf8(c.text));

    const auto source = dir / "quillet_test_font.c";
    const std::string cText = formatLvglC(*font, options);
    test::writeBytes(source, std::vector<std::uint8_t>(cText.begin(), cText.end()));
    const auto bin = dir / "quillet_test_font.bin";
    test::writeBytes(bin, formatLvglBin(*font, options));

    for (const Oracle& oracle : oracles()) {
        SCOPED_TRACE("LVGL " + std::to_string(oracle.version));
        const auto program = dir / ("draw" + std::to_string(oracle.version));
        const auto log = dir / "log.txt";
        const std::string compile = "cc -std=c99 -Wall -Wextra -Werror -pedantic " + oracle.includes + " " +
                                    quoted(source.string()) + " " + oracle.link + " -o " +
                                    quoted(program.string()) + " > " + quoted(log.string()) + " 2>&1";
        ASSERT_EQ(std::system(compile.c_str()), 0) << compile << "\n" << readText(log);

        const auto out = dir / "out.txt";
        const std::string drawC = quoted(program.string()) + " " + size + " > " + quoted(out.string());
        ASSERT_EQ(std::system(drawC.c_str()), 0) << drawC;
        EXPECT_EQ(readText(out), expected) << "the C font";

        const std::string drawBin =
            quoted(oracle.binDriver) + " " + size + " " + quoted(bin.string()) + " > " + quoted(out.string());
        ASSERT_EQ(std::system(drawBin.c_str()), 0) << drawBin;
        if (c.defaultChar) {
            // The binary format has no place for a default glyph: the characters the font has are drawn as
            // in the C font, the others as LVGL draws a missing character, which is not compared here.
            continue;
        }
        EXPECT_EQ(readText(out), expected) << "the binary font";
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, LvglOracleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillet

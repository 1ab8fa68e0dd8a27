// u8g2's own decoder draws the fonts Quillet writes for it, and the fonts u8g2's own converter makes of
// Quillet's BDF export, pixel for pixel as Quillet draws the same text with the same advances.

#include "CliRun.h"
#include "FontMapper.h"
#include "FormatTesting.h"
#include "GlyphAdvance.h"
#include "LibraryFile.h"
#include "LibraryFont.h"
#include "TestFiles.h"
#include "U8g2MemoryDisplay.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

// fontconfig allocates a few bytes when it initialises and never frees them, whoever calls it (the
// extraction asks it for the header's font to find the base line); the leak checker of the sanitizer build
// is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace quillet {
namespace {

namespace fs = std::filesystem;

constexpr const char* kText = "你好, World! 温度:25°C";
constexpr int kTop = 4; // the cell's top row on the display

// A display's worth of pixels.
struct Canvas {
    std::vector<bool> dots = std::vector<bool>(kU8g2DisplayWidth * kU8g2DisplayHeight, false);
    bool operator==(const Canvas&) const = default;
    int inked() const { return static_cast<int>(std::count(dots.begin(), dots.end(), true)); }
};

std::string drawing(const Canvas& canvas, int rows) {
    std::string text;
    for (int y = kTop; y < kTop + rows && y < kU8g2DisplayHeight; ++y) {
        for (int x = 0; x < kU8g2DisplayWidth; ++x) {
            text += canvas.dots[y * kU8g2DisplayWidth + x] ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

// The advance and kept columns Quillet gives the glyph of `code` under the rule, in a font of the
// characters `font`: under a rule that follows the ink the digits share the largest of their advances.
GlyphWidths widthsIn(LibraryReader& reader, char16_t code, const AdvanceRule& rule,
                     std::u16string_view font) {
    const auto own = [&](char16_t c) {
        auto glyph = reader.glyph(c);
        EXPECT_TRUE(glyph);
        int inkRight = -1;
        for (int x = 0; x < glyph->width(); ++x) {
            for (int y = 0; y < glyph->height(); ++y) {
                inkRight = glyph->dot(x, y) ? x : inkRight;
            }
        }
        return glyphWidths(glyph->width(), inkRight, c, rule);
    };
    GlyphWidths widths = own(code);
    if (followsInk(rule.mode) && code >= u'0' && code <= u'9') {
        for (char16_t c : font) {
            if (c >= u'0' && c <= u'9' && own(c).advance > widths.advance) {
                widths = {own(c).advance, reader.params().width};
            }
        }
    }
    return widths;
}

// Quillet's own drawing: each character's glyph from the library, as many columns of it as the rule
// keeps, the cell's top at kTop, the pen moved on by the glyph's advance in a font of the characters
// `font`.
Canvas quilletDrawing(const fs::path& library, const AdvanceRule& rule, std::string_view text,
                      std::string_view font) {
    Canvas canvas;
    auto reader = LibraryReader::open(library);
    EXPECT_TRUE(reader) << reader.error().message;
    const std::u16string fontCodes = utf8ToUtf16(font);
    int pen = 0;
    for (char16_t code : utf8ToUtf16(text)) {
        auto glyph = reader->glyph(code);
        EXPECT_TRUE(glyph);
        const GlyphWidths widths = widthsIn(*reader, code, rule, fontCodes);
        for (int y = 0; y < glyph->height(); ++y) {
            for (int x = 0; x < widths.columns; ++x) {
                if (glyph->dot(x, y) && pen + x < kU8g2DisplayWidth && kTop + y < kU8g2DisplayHeight) {
                    canvas.dots[(kTop + y) * kU8g2DisplayWidth + pen + x] = true;
                }
            }
        }
        pen += widths.advance;
    }
    return canvas;
}

// u8g2's drawing of the text with a font, its base line `ascent` rows below kTop; `width` gets the sum of
// the advances u8g2 moved the pen by.
Canvas u8g2Drawing(const std::vector<std::uint8_t>& font, int ascent, const std::string& text = kText,
                   int* width = nullptr) {
    auto buffer = std::make_unique<std::uint8_t[]>(kU8g2DisplayWidth * kU8g2DisplayHeight / 8);
    u8g2_t u8g2;
    quillet_u8g2_memory_setup(&u8g2, buffer.get());
    u8g2_ClearBuffer(&u8g2);
    u8g2_SetFont(&u8g2, font.data());
    u8g2_SetFontMode(&u8g2, 1);
    const int drawn = u8g2_DrawUTF8(&u8g2, 0, static_cast<u8g2_uint_t>(kTop + ascent), text.c_str());
    if (width != nullptr) {
        *width = drawn;
    }
    Canvas canvas;
    for (int y = 0; y < kU8g2DisplayHeight; ++y) {
        for (int x = 0; x < kU8g2DisplayWidth; ++x) {
            canvas.dots[y * kU8g2DisplayWidth + x] = quillet_u8g2_pixel(u8g2_GetBufferPtr(&u8g2), x, y) != 0;
        }
    }
    return canvas;
}

// The bytes of the array a C file defines, written as 0x.. items (Quillet) or as a string literal of
// characters and octal escapes (u8g2's converter).
std::vector<std::uint8_t> arrayBytes(const std::string& c) {
    std::vector<std::uint8_t> bytes;
    const std::size_t start = c.find("= ");
    if (start == std::string::npos) {
        return bytes;
    }
    std::size_t at = start + 2;
    if (c[at] == '{') {
        for (at = c.find("0x", at); at != std::string::npos && at < c.find("};", start);
             at = c.find("0x", at + 4)) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(c.substr(at + 2, 2), nullptr, 16)));
        }
        return bytes;
    }
    bool inString = false;
    for (; at < c.size() && (inString || c[at] != ';'); ++at) {
        if (c[at] == '"') {
            inString = !inString;
        } else if (inString && c[at] == '\\') {
            const char next = c[at + 1];
            if (next >= '0' && next <= '7') {
                int value = 0;
                int digits = 0;
                while (digits < 3 && c[at + 1] >= '0' && c[at + 1] <= '7') {
                    value = value * 8 + (c[++at] - '0');
                    ++digits;
                }
                bytes.push_back(static_cast<std::uint8_t>(value));
            } else {
                bytes.push_back(static_cast<std::uint8_t>(next == 'n' ? '\n' : next));
                ++at;
            }
        } else if (inString) {
            bytes.push_back(static_cast<std::uint8_t>(c[at]));
        }
    }
    bytes.push_back(0); // the literal's own terminating zero, part of the array
    return bytes;
}

// A library of the whole BMP from WenQuanYi Zen Hei, one per cell size, made once.
class U8g2OracleTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { s_dir = std::make_unique<test::TempDir>(); }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override {
        LogFontW font;
        font.setFaceName(u"WenQuanYi Zen Hei");
        auto choice = mapFont(font);
        if (!choice || choice->match != FontMatch::Exact) {
            GTEST_SKIP() << "WenQuanYi Zen Hei is not installed";
        }
        const int size = GetParam();
        m_library = s_dir->path() / ("wqy" + std::to_string(size) + ".bin");
        if (!fs::exists(m_library)) {
            const std::string cell = std::to_string(size) + "x" + std::to_string(size);
            const cli::RunResult made = cli::run({"generate", "--font", "WenQuanYi Zen Hei", "--size", cell,
                                                  "--fit", "-o", m_library.string()});
            ASSERT_EQ(made.status, 0) << made.err;
        }
        auto reader = LibraryReader::open(m_library);
        ASSERT_TRUE(reader);
        m_font = lookUpLibraryFont(reader->params(), m_library.parent_path());
        m_ascent = m_font.baseline;
    }

    // u8g2 draws the text with the font of the characters `fontText` as Quillet draws it from the library
    // with the mode's advances.
    void expectDrawnAsQuilletDraws(const std::vector<std::uint8_t>& font, AdvanceMode mode,
                                   const std::string& text = kText,
                                   const std::string& fontText = kText) const {
        const AdvanceRule rule{mode, kDefaultAdvanceGap, m_font.spaces};
        const Canvas expected = quilletDrawing(m_library, rule, text, fontText);
        const Canvas drawn = u8g2Drawing(font, m_ascent, text);
        // Some ink for every character: a drawing of nothing would match a font of nothing.
        EXPECT_GT(expected.inked(), 4 * static_cast<int>(utf8ToUtf16(text).size()));
        EXPECT_EQ(drawn, expected) << "u8g2:\n"
                                   << drawing(drawn, GetParam()) << "Quillet:\n"
                                   << drawing(expected, GetParam());
    }

    fs::path path(const std::string& name) const {
        return s_dir->path() / (std::to_string(GetParam()) + name);
    }

    static inline std::unique_ptr<test::TempDir> s_dir;
    fs::path m_library;
    LibraryFont m_font;
    int m_ascent = 0;
};

// auto first: what --u8g2 gives by default.
const char* const kModes[] = {"auto", "half", "ink", "cell"};

TEST_P(U8g2OracleTest, U8g2DrawsTheExportedFontAsQuilletDoes) {
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const fs::path source = path(std::string("font_") + mode + ".c");
        std::vector<std::string> args = {"extract", m_library.string(), "--text",      kText,
                                         "--u8g2",  source.string(),    "--u8g2-name", "quillet_font"};
        if (std::string(mode) != "auto") {
            args.insert(args.end(), {"--advance", mode});
        }
        const cli::RunResult run = cli::run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string c = test::readWholeText(source);
        EXPECT_NE(c.find(std::string("Advance: ") + mode + ";"), std::string::npos);
        EXPECT_NE(c.find("const uint8_t quillet_font["), std::string::npos);
        EXPECT_NE(c.find("U8G2_FONT_SECTION(\"quillet_font\")"), std::string::npos);
        const std::vector<std::uint8_t> font = arrayBytes(c);
        ASSERT_GT(font.size(), 23u);
        expectDrawnAsQuilletDraws(font, *parseAdvanceMode(mode));
    }
}

TEST_P(U8g2OracleTest, U8g2sConverterDrawsTheBdfExportAsQuilletDoes) {
    for (const char* mode : kModes) {
        SCOPED_TRACE(mode);
        const fs::path bdf = path(std::string("font_") + mode + ".bdf");
        const fs::path converted = path(std::string("converted_") + mode + ".c");
        const cli::RunResult run = cli::run({"export", m_library.string(), "--bdf", bdf.string(), "--range",
                                             "0020-007E,00B0,4F60,597D,6E29,5EA6", "--ascent",
                                             std::to_string(m_ascent), "--advance", mode});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string command = std::string("\"") + QUILLET_BDFCONV +
                                    "\" -f 1 -m '32-65535' -n converted -o \"" + converted.string() +
                                    "\" \"" + bdf.string() + "\" > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<std::uint8_t> font = arrayBytes(test::readWholeText(converted));
        ASSERT_GT(font.size(), 23u);
        // The range holds every digit: they share the advance of the widest.
        expectDrawnAsQuilletDraws(font, *parseAdvanceMode(mode), kText, std::string("0123456789") + kText);
    }
}

// WenQuanYi Zen Hei draws its Latin proportionally: its W is wider than half the cell. The strict half
// cuts it ("World" reads "Vorld"); the default rule, auto, keeps all of its ink and moves the pen past it,
// and gives the digits one advance so that a changing number keeps its width.
TEST_P(U8g2OracleTest, TheDefaultRuleCutsNoInk) {
    const int size = GetParam();
    auto reader = LibraryReader::open(m_library);
    ASSERT_TRUE(reader);
    auto w = reader->glyph(u'W');
    ASSERT_TRUE(w);
    int wInkRight = -1;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            wInkRight = w->dot(x, y) ? x : wInkRight;
        }
    }
    ASSERT_GE(wInkRight, (size + 1) / 2) << "this W fits half the cell: nothing to cut";
    const auto wInkDrawn = [&](const Canvas& canvas, int columns) {
        int dots = 0;
        for (int y = kTop; y < kTop + size; ++y) {
            for (int x = 0; x < columns; ++x) {
                dots += canvas.dots[y * kU8g2DisplayWidth + x] ? 1 : 0;
            }
        }
        return dots;
    };

    const std::string fontText = "World 25°C";
    const fs::path source = path("world_auto.c");
    cli::RunResult run =
        cli::run({"extract", m_library.string(), "--text", fontText, "--u8g2", source.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("截去"), std::string::npos) << run.err;
    const std::string c = test::readWholeText(source);
    ASSERT_EQ(c.rfind("/* ", 0), 0u);
    EXPECT_LT(c.find("Advance: auto;"), c.find("*/")) << c.substr(0, 300);
    const std::vector<std::uint8_t> font = arrayBytes(c);
    for (const char* text : {"World", "25°C"}) {
        SCOPED_TRACE(text);
        expectDrawnAsQuilletDraws(font, AdvanceMode::Auto, text, fontText);
    }
    // W's whole ink, up to its rightmost column, before the o.
    int wAdvance = 0;
    const Canvas world = u8g2Drawing(font, m_ascent, "W", &wAdvance);
    EXPECT_EQ(wAdvance, wInkRight + 1 + kDefaultAdvanceGap);
    EXPECT_EQ(wInkDrawn(world, wAdvance), w->inkCount());
    EXPECT_EQ(world.inked(), w->inkCount());
    // The digits advance alike.
    int two = 0;
    int five = 0;
    u8g2Drawing(font, m_ascent, "2", &two);
    u8g2Drawing(font, m_ascent, "5", &five);
    EXPECT_EQ(two, five);
    EXPECT_GE(two, (size + 1) / 2);

    // The strict half, asked for: W keeps only the left half of the cell, and the user is told.
    const fs::path half = path("world_half.c");
    run = cli::run(
        {"extract", m_library.string(), "--text", fontText, "--u8g2", half.string(), "--advance", "half"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("--advance half 截去了右侧的墨迹"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("U+0057"), std::string::npos) << run.err;
    const std::vector<std::uint8_t> halfFont = arrayBytes(test::readWholeText(half));
    int halfAdvance = 0;
    const Canvas cut = u8g2Drawing(halfFont, m_ascent, "W", &halfAdvance);
    EXPECT_EQ(halfAdvance, (size + 1) / 2);
    EXPECT_LT(cut.inked(), w->inkCount());
    expectDrawnAsQuilletDraws(halfFont, AdvanceMode::Half, "World", fontText);
}

// A font of every GB2312 character: 7,000 glyphs above U+00FF, found through many blocks of u8g2's
// lookup table, the first and the last among them.
TEST_P(U8g2OracleTest, EveryGb2312CharacterIsFound) {
    const fs::path source = path("gb2312.c");
    const cli::RunResult run =
        cli::run({"extract", m_library.string(), "--source", "gb2312", "--u8g2", source.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::uint8_t> font = arrayBytes(test::readWholeText(source));
    std::cout << "u8g2 font of GB2312 at " << GetParam() << " px: " << font.size() << " bytes\n";
    const std::string text = "¤§ā一万齄龚￥　啊";
    expectDrawnAsQuilletDraws(font, AdvanceMode::Auto, text, text);
}

// An even cell and an odd one, whose half is rounded up.
INSTANTIATE_TEST_SUITE_P(Cells, U8g2OracleTest, ::testing::Values(16, 13));

} // namespace
} // namespace quillet

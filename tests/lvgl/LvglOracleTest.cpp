#include "CliRun.h"
#include "FontMapper.h"
#include "FormatTesting.h"
#include "Gb2312.h"
#include "GlyphAdvance.h"
#include "GlyphBitmap.h"
#include "LibraryFont.h"
#include "TestLibrary.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

// LVGL's own code judges the LVGL fonts: LVGL 9 and 8, built from their sources, draw a line of text with
// each font Quillet writes (the C file compiled in, the binary file through LVGL's loader) into a memory
// display, and every pixel is compared with the same line drawn here from the font model: each glyph's
// columns, the pen moving by its advance. A character the font lacks draws none of the font's glyphs:
// LVGL moves on by its placeholder's advance (half the line height and 2) and draws at most its
// placeholder, a frame of that box, there.
//
// The fonts are written by the command line from a library file. QUILLET_LVGL_WRITER, when set, names a
// quillet program that writes them instead (to check the fonts of another build).

// fontconfig allocates a few bytes when it initialises and never frees them, whoever calls it (the fonts'
// base line comes from the header's font); the leak checker of the sanitizer build is told to look past
// that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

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

struct OracleCase {
    const char* name;
    int width;
    int height;
    int baseline;
    AdvanceMode advance;
    int gap;
    std::u16string fontCodes; // the font holds these and the text's characters but for `missing`
    std::u16string text;
    std::optional<char16_t> defaultChar;
    std::u16string missing;
};

// The case's name where a test's parameter is printed.
void PrintTo(const OracleCase& c, std::ostream* out) {
    *out << c.name;
}

// ASCII (a range), scattered ideographs (a sparse list), a block with holes.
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

// The GB2312 hanzi of U+4E00-U+4E3F: 一 丁 七 … with holes, 丂 (U+4E02) among them. Written as one
// "format 0 full" map (glyph offsets over the whole span), LVGL 8 drew a hole as the map's first glyph.
std::u16string gb2312Block() {
    std::u16string codes;
    for (char16_t c = 0x4E00; c < 0x4E40; ++c) {
        if (unicodeToGb2312(c)) {
            codes += c;
        }
    }
    return codes;
}

const OracleCase kCases[] = {
    {"cell16", 16, 16, 14, AdvanceMode::Cell, 1, mixedCodes(), u"你好, World! 温度:25°C", std::nullopt, u""},
    {"ink16", 16, 16, 13, AdvanceMode::Ink, 1, mixedCodes(), u"你好, World! 温度:25°C 一丁", std::nullopt,
     u""},
    {"inkNoGap12x16", 12, 16, 12, AdvanceMode::Ink, 0, mixedCodes(), u"Hello 世界 　丂七", std::nullopt, u""},
    {"auto16", 16, 16, 13, AdvanceMode::Auto, 1, mixedCodes(), u"Wo1d 0123456789 温度", std::nullopt, u""},
    {"baselineAtTop", 8, 8, 0, AdvanceMode::Cell, 1, mixedCodes(), u"A.b,C 字", std::nullopt, u""},
    {"baselineAtBottom24", 24, 24, 24, AdvanceMode::Ink, 2, mixedCodes(), u"gjpqy 点阵", std::nullopt, u""},
    {"defaultGlyph", 16, 16, 14, AdvanceMode::Cell, 1, u"?ABC", u"A字B?C", u'?', u"字"},
    // A code missing inside a run of present ones draws nothing of the font, or the default glyph.
    {"holeInBlock", 16, 16, 14, AdvanceMode::Cell, 1, gb2312Block(), u"一丂七丁一丂丂万", std::nullopt,
     u"丂"},
    {"holeInBlockInk", 16, 16, 14, AdvanceMode::Ink, 1, gb2312Block() + u"AB", u"A一丂七B", std::nullopt,
     u"丂"},
    {"holeInBlockDefault", 16, 16, 14, AdvanceMode::Cell, 1, gb2312Block(), u"一丂七", u'丁', u"丂"},
};

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

using Rows = std::vector<std::string>;

std::string shown(const Rows& rows) {
    std::string text;
    for (const std::string& row : rows) {
        text += row + "\n";
    }
    return text;
}

// A line as LVGL should draw it, rows of '#' and '.', the label at x0, y0; `slots` gets the columns of
// each character the font lacks (first column, width), where LVGL draws its placeholder.
struct Drawing {
    Rows rows;
    std::vector<std::pair<int, int>> slots;
};

Drawing quilletDrawing(const FontModel& model, const GlyphSet& set, std::u16string_view text, bool useDefault,
                       int displayWidth, int displayHeight, int x0, int y0) {
    std::map<char16_t, std::size_t> held;
    for (const GlyphSet::Entry& entry : set.entries) {
        held.emplace(model.glyph(entry.glyph).code, entry.glyph);
    }
    Drawing drawing{Rows(displayHeight, std::string(displayWidth, '.')), {}};
    int pen = x0;
    for (char16_t code : text) {
        std::optional<std::size_t> glyph;
        if (auto at = held.find(code); at != held.end()) {
            glyph = at->second;
        } else if (useDefault) {
            glyph = model.defaultGlyph();
        }
        if (!glyph) {
            const int advance = model.lineHeight() / 2 + 2;
            drawing.slots.emplace_back(pen, advance);
            pen += advance;
            continue;
        }
        const FontGlyph& g = model.glyph(*glyph);
        for (int y = 0; y < model.lineHeight(); ++y) {
            for (int x = 0; x < g.columns; ++x) {
                if (model.dot(g, x, y)) {
                    drawing.rows[y0 + y][pen + x] = '#';
                }
            }
        }
        pen += g.advance;
    }
    return drawing;
}

// Every pixel as expected, but inside a missing character's slot, which holds no dot of any glyph: it is
// blank, or holds LVGL's placeholder frame and nothing else.
void expectDrawnAs(const Rows& drawn, const Drawing& expected, const std::string& what) {
    ASSERT_EQ(drawn.size(), expected.rows.size()) << what << "\n" << shown(drawn);
    Rows compared = drawn;
    for (const auto& [left, width] : expected.slots) {
        // The frame: the box's outline, its top and bottom rows and its first and last columns.
        int top = -1, bottom = -1, first = -1, last = -1;
        for (int y = 0; y < static_cast<int>(drawn.size()); ++y) {
            for (int x = left; x < left + width; ++x) {
                if (drawn[y][x] == '#') {
                    top = top < 0 ? y : top;
                    bottom = y;
                    first = first < 0 || x < first ? x : first;
                    last = std::max(last, x);
                }
            }
        }
        for (int y = 0; y < static_cast<int>(drawn.size()); ++y) {
            for (int x = left; x < left + width; ++x) {
                const bool onFrame = top >= 0 && y >= top && y <= bottom && x >= first && x <= last &&
                                     (y == top || y == bottom || x == first || x == last);
                EXPECT_EQ(drawn[y][x] == '#', onFrame)
                    << what << ": a missing character's slot holds more than LVGL's placeholder at " << x
                    << "," << y << "\n"
                    << shown(drawn);
                compared[y][x] = expected.rows[y][x];
            }
        }
    }
    EXPECT_EQ(shown(compared), shown(expected.rows)) << what;
}

Rows rowsOf(const std::string& text) {
    Rows rows;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        rows.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return rows;
}

std::string readText(const std::filesystem::path& path) {
    return test::readWholeText(path);
}

// Draws lines of text with the C font (compiled into a driver per version) and the binary font.
class LvglDrawer {
public:
    LvglDrawer(const std::filesystem::path& dir, const Oracle& oracle) : m_dir(dir), m_oracle(oracle) {}

    // Builds the driver with the C font; false (with a failure) when it does not compile.
    bool compile(const std::filesystem::path& cFont) {
        m_program = m_dir / ("draw" + std::to_string(m_oracle.version));
        const auto log = m_dir / "log.txt";
        const std::string command = "cc -std=c99 -Wall -Wextra -Werror -pedantic " + m_oracle.includes + " " +
                                    quoted(cFont.string()) + " " + m_oracle.link + " -o " +
                                    quoted(m_program.string()) + " > " + quoted(log.string()) + " 2>&1";
        const bool built = std::system(command.c_str()) == 0;
        EXPECT_TRUE(built) << command << "\n" << readText(log);
        return built;
    }

    // The display's rows, the label at x0, y0; from the binary font where one is given.
    Rows draw(std::u16string_view text, int width, int height, int x0, int y0,
              const std::optional<std::filesystem::path>& bin = std::nullopt) const {
        const auto out = m_dir / "out.txt";
        std::string command = quoted(bin ? m_oracle.binDriver : m_program.string()) + " " +
                              std::to_string(width) + " " + std::to_string(height) + " " +
                              std::to_string(x0) + " " + std::to_string(y0) + " " + quoted(utf16ToUtf8(text));
        if (bin) {
            command += " " + quoted(bin->string());
        }
        command += " > " + quoted(out.string());
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return rowsOf(readText(out));
    }

private:
    std::filesystem::path m_dir;
    Oracle m_oracle;
    std::filesystem::path m_program;
};

void skipWithoutLvgl() {
    if (oracles().empty()) {
        GTEST_SKIP() << "LVGL's sources are not in " << QUILLET_THIRD_PARTY
                     << " (lvgl-9.5.0, lvgl-8.4.0): the LVGL fonts are not checked against LVGL";
    }
}

class LvglOracleTest : public ::testing::TestWithParam<OracleCase> {
protected:
    void SetUp() override { skipWithoutLvgl(); }

    test::TempDir dir;
};

// Runs the command line as a user would, in this process or as QUILLET_LVGL_WRITER.
cli::RunResult runQuillet(const std::vector<std::string>& args, const std::filesystem::path& dir) {
    const char* writer = std::getenv("QUILLET_LVGL_WRITER");
    if (writer == nullptr || *writer == '\0') {
        return cli::run(args);
    }
    std::string command = quoted(writer);
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    const auto err = dir / "err.txt";
    command += " > /dev/null 2> " + quoted(err.string());
    const int status = std::system(command.c_str());
    return {status, "", readText(err)};
}

TEST_P(LvglOracleTest, drawsEveryPixelAsQuilletDoes) {
    const OracleCase& c = GetParam();
    std::u16string codes;
    for (char16_t code : c.fontCodes + c.text) {
        if (c.missing.find(code) == std::u16string::npos && codes.find(code) == std::u16string::npos) {
            codes += code;
        }
    }
    // A library whose face is installed nowhere: the base line and the spaces' advances are the rules'.
    test::TestLibrary library(c.width, c.height, [&](char16_t code, std::span<std::uint8_t> record) {
        if (codes.find(code) != std::u16string::npos) {
            const GlyphBitmap glyph = testGlyph(code, c.width, c.height);
            std::copy(glyph.bytes().begin(), glyph.bytes().end(), record.begin());
        }
    });
    library.faceName = u"Quillet Oracle Face";
    const auto libraryPath = dir / "library.bin";
    library.write(libraryPath);

    const auto source = dir / "quillet_test_font.c";
    const auto bin = dir / "quillet_test_font.bin";
    std::vector<std::string> args = {
        "extract",    libraryPath.string(), "--text",      utf16ToUtf8(codes),
        "--lvgl",     source.string(),      "--lvgl-name", "quillet_test_font",
        "--lvgl-bin", bin.string(),         "--advance",   advanceModeName(c.advance)};
    if (followsInk(c.advance)) {
        args.insert(args.end(), {"--gap", std::to_string(c.gap)});
    }
    if (c.baseline != baselineByRule(library.params())) {
        args.insert(args.end(), {"--ascent", std::to_string(c.baseline)});
    }
    if (c.defaultChar) {
        args.insert(args.end(), {"--default-char", utf16ToUtf8(std::u16string(1, *c.defaultChar))});
    }
    const cli::RunResult run = runQuillet(args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;

    // The font as Quillet holds it.
    SelectedLibrary selected;
    ASSERT_TRUE(selectLibrary(selected, libraryPath));
    const auto result = runExtraction(selected, codes);
    ASSERT_TRUE(result);
    FontSettings fontSettings;
    fontSettings.font = lookUpLibraryFont(selected.header.params, dir.path());
    fontSettings.advance = c.advance;
    fontSettings.gap = c.gap;
    fontSettings.baseline = c.baseline;
    fontSettings.defaultChar = c.defaultChar;
    const auto model = FontModel::build(*result, fontSettings);
    ASSERT_TRUE(model) << model.error().message;
    const GlyphSet set = model->select(findFormat("--lvgl")->selection(FormatSettings{}));

    const int x0 = 3;
    const int y0 = 2;
    const int displayWidth =
        x0 + static_cast<int>(c.text.size()) * std::max(c.width + c.gap, c.height / 2 + 2) + 8;
    const int displayHeight = y0 + c.height + 4;
    for (const Oracle& oracle : oracles()) {
        SCOPED_TRACE("LVGL " + std::to_string(oracle.version));
        LvglDrawer drawer(dir.path(), oracle);
        ASSERT_TRUE(drawer.compile(source));
        // The binary format has no place for a default glyph: a character the font lacks is missing there.
        for (const bool binary : {false, true}) {
            const Drawing expected = quilletDrawing(*model, set, c.text, !binary && c.defaultChar.has_value(),
                                                    displayWidth, displayHeight, x0, y0);
            const Rows drawn = drawer.draw(c.text, displayWidth, displayHeight, x0, y0,
                                           binary ? std::optional(bin) : std::nullopt);
            expectDrawnAs(drawn, expected, binary ? "the binary font" : "the C font");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, LvglOracleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A real font at the LVGL outputs' default advance (auto): Latin beside Chinese keeps every stroke, and
// the digits share one advance, as LVGL draws them.
TEST(LvglOracleRealFont, ZenHeiAtTheDefaultAdvance) {
    skipWithoutLvgl();
    LogFontW face;
    face.setFaceName(u"WenQuanYi Zen Hei");
    const auto choice = mapFont(face);
    if (!choice || choice->match != FontMatch::Exact) {
        GTEST_SKIP() << "WenQuanYi Zen Hei is not installed";
    }
    test::TempDir dir;
    const auto library = dir / "wqy16.bin";
    const cli::RunResult made =
        cli::run({"generate", "--font", "WenQuanYi Zen Hei", "--size", "16x16", "-o", library.string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::u16string characters = u"World 25°C 0123456789";
    const auto source = dir / "quillet_test_font.c";
    const auto bin = dir / "quillet_test_font.bin";
    const cli::RunResult extracted =
        runQuillet({"extract", library.string(), "--text", utf16ToUtf8(characters), "--lvgl", source.string(),
                    "--lvgl-name", "quillet_test_font", "--lvgl-bin", bin.string()},
                   dir.path());
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_NE(readText(source).find("Advance: auto (gap 1)"), std::string::npos);

    // The font as Quillet holds it: the library's records, its font's base line and spaces.
    SelectedLibrary selected;
    ASSERT_TRUE(selectLibrary(selected, library));
    const auto result = runExtraction(selected, characters);
    ASSERT_TRUE(result);
    FontSettings fontSettings;
    fontSettings.font = lookUpLibraryFont(selected.header.params, dir.path());
    fontSettings.advance = AdvanceMode::Auto;
    const auto model = FontModel::build(*result, fontSettings);
    ASSERT_TRUE(model);
    const GlyphSet set = model->select(findFormat("--lvgl")->selection(FormatSettings{}));
    std::map<char16_t, const FontGlyph*> glyphs;
    for (const FontGlyph& glyph : model->glyphs()) {
        glyphs[glyph.code] = &glyph;
    }

    // The digits share one advance, at least as wide as each one's ink.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        SCOPED_TRACE(static_cast<char>(digit));
        EXPECT_EQ(glyphs[digit]->advance, glyphs[u'0']->advance);
        EXPECT_GT(glyphs[digit]->advance, glyphs[digit]->ink.right());
    }
    // W is wider than half the cell in this face: its advance and its columns keep all its ink.
    const FontGlyph& w = *glyphs[u'W'];
    const GlyphBitmap record = model->bitmap(w);
    int inkRight = -1;
    for (int y = 0; y < record.height(); ++y) {
        for (int x = 0; x < record.width(); ++x) {
            if (record.dot(x, y)) {
                inkRight = std::max(inkRight, x);
            }
        }
    }
    EXPECT_GE(inkRight, 8);
    EXPECT_GT(w.advance, inkRight);
    EXPECT_GT(w.columns, inkRight);
    EXPECT_EQ(w.ink.right(), inkRight);
    EXPECT_TRUE(model->cutByAdvance().empty());

    const int x0 = 3;
    const int y0 = 2;
    const int displayWidth = 16 * 11 + 8;
    const int displayHeight = y0 + 16 + 4;
    for (const Oracle& oracle : oracles()) {
        SCOPED_TRACE("LVGL " + std::to_string(oracle.version));
        LvglDrawer drawer(dir.path(), oracle);
        ASSERT_TRUE(drawer.compile(source));
        for (const bool binary : {false, true}) {
            for (const std::u16string text : {u"World", u"25°C", u"0123456789"}) {
                SCOPED_TRACE(utf16ToUtf8(text));
                const Drawing expected =
                    quilletDrawing(*model, set, text, false, displayWidth, displayHeight, x0, y0);
                const Rows drawn = drawer.draw(text, displayWidth, displayHeight, x0, y0,
                                               binary ? std::optional(bin) : std::nullopt);
                const std::string what = binary ? "the binary font" : "the C font";
                expectDrawnAs(drawn, expected, what);
                if (text != u"World" || drawn.size() != expected.rows.size()) {
                    continue;
                }
                // W, drawn first, shows every dot of its record: no ink cut.
                for (int y = 0; y < record.height(); ++y) {
                    for (int x = 0; x <= inkRight; ++x) {
                        EXPECT_EQ(drawn[y0 + y][x0 + x] == '#', record.dot(x, y))
                            << what << ": W at " << x << "," << y;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace quillet

// The BDF output (`quillet export … --bdf` and the --bdf row of extract), read back by FreeType's own BDF
// driver: every exported code is there under its Unicode code, the whole cell, each dot as the record has
// it; nothing else is there.

#include "CliRun.h"
#include "CodeText.h"
#include "FormatTesting.h"
#include "LibraryFont.h"
#include "TestLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The export asks fontconfig for the header's font: U8g2FontTest.cpp tells the sanitizer build's leak
// checker to look past what fontconfig never frees, for the whole test program.

namespace quillet::test {
namespace {

// A library that is blank except for the records given: random bytes (padding bits too) for a few codes,
// one of them a control code, and one record whose only ink is in the padding bits.
struct ExportCase {
    int width;
    int height;
    const char* range;  // nullptr: no --range
    const char* ascent; // nullptr: no --ascent
};

void PrintTo(const ExportCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.range ? std::string(" --range ") + c.range : "");
}

class BdfFormatTest : public ::testing::TestWithParam<ExportCase> {};

TestLibrary sparseLibrary(int width, int height) {
    TestLibrary library(width, height, leaveBlank);
    std::mt19937 random(7);
    for (char16_t code : {u'\x01', u'A', u'B', u'~', u'字', u'\xFFFD'}) {
        std::vector<std::uint8_t> record(library.params().glyphSize);
        for (auto& byte : record) {
            byte = static_cast<std::uint8_t>(random());
        }
        record[0] |= 0x80; // ink within the width even at width 1
        library.records[code] = record;
    }
    if (width % 8 != 0) {
        std::vector<std::uint8_t> padding(library.params().glyphSize, 0);
        padding[library.params().bytesPerRow - 1] = static_cast<std::uint8_t>(0xFF >> (width % 8));
        library.records[u'C'] = padding;
    }
    return library;
}

struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
};

TEST_P(BdfFormatTest, FreeTypeReadsEveryGlyphBitForBit) {
    const ExportCase c = GetParam();
    TempDir dir;
    const TestLibrary library = sparseLibrary(c.width, c.height);
    library.write(dir / "lib.bin");
    std::vector<std::string> args = {"export", (dir / "lib.bin").string(), "--bdf",
                                     (dir / "out.bdf").string()};
    if (c.range != nullptr) {
        args.insert(args.end(), {"--range", c.range});
    }
    if (c.ascent != nullptr) {
        args.insert(args.end(), {"--ascent", c.ascent});
    }
    // A code the range does not hold and that has no ink still goes out as the default character.
    args.insert(args.end(), {"--default-char", "U+25A1"});
    const cli::RunResult run = cli::run(args);
    ASSERT_EQ(run.status, 0) << run.err;

    // What should be there: without --range the glyphs with visible ink and the space; with it, the
    // codes of the range.
    std::set<std::uint32_t> expected;
    if (c.range != nullptr) {
        for (std::uint16_t code : quillet::parseCodeRanges(c.range)->codes()) {
            expected.insert(code);
        }
    } else {
        // The blank space characters too: CJK text needs U+3000 as much as Latin needs U+0020.
        expected = {0x01, 'A', 'B', '~', u'字', 0xFFFD, ' ', 0xA0, 0x202F, 0x205F, 0x3000};
        for (std::uint32_t space = 0x2000; space <= 0x200A; ++space) {
            expected.insert(space);
        }
    }
    expected.insert(0x25A1);

    FreeTypeFace ft;
    ASSERT_EQ(FT_Init_FreeType(&ft.library), 0);
    ASSERT_EQ(FT_New_Face(ft.library, (dir / "out.bdf").string().c_str(), 0, &ft.face), 0);
    ASSERT_EQ(ft.face->num_fixed_sizes, 1);
    ASSERT_EQ(FT_Select_Size(ft.face, 0), 0);
    ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE), 0);
    // The family in ASCII, as every reader takes it; the header's face name in a property of its own.
    const std::string family = ft.face->family_name;
    EXPECT_FALSE(family.empty());
    EXPECT_TRUE(std::all_of(family.begin(), family.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
        << family;
    BDF_PropertyRec property{};
    ASSERT_EQ(FT_Get_BDF_Property(ft.face, "QUILLET_FACE_NAME", &property), 0);
    ASSERT_EQ(property.type, BDF_PROPERTY_TYPE_ATOM);
    EXPECT_EQ(std::string(property.u.atom), "宋体");
    ASSERT_EQ(FT_Get_BDF_Property(ft.face, "DEFAULT_CHAR", &property), 0);
    EXPECT_EQ(property.u.cardinal, 0x25A1u);

    std::set<std::uint32_t> found;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(ft.face, &index); index != 0;
         code = FT_Get_Next_Char(ft.face, code, &index)) {
        found.insert(static_cast<std::uint32_t>(code));
    }
    EXPECT_EQ(found, expected);

    const int ascent = c.ascent != nullptr ? std::stoi(c.ascent) : -1;
    for (std::uint32_t code : expected) {
        SCOPED_TRACE(code);
        ASSERT_EQ(FT_Load_Char(ft.face, code, FT_LOAD_DEFAULT), 0);
        const FT_GlyphSlot slot = ft.face->glyph;
        ASSERT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_MONO);
        ASSERT_EQ(static_cast<int>(slot->bitmap.width), c.width);
        ASSERT_EQ(static_cast<int>(slot->bitmap.rows), c.height);
        EXPECT_EQ(slot->bitmap_left, 0);
        EXPECT_EQ(slot->advance.x, c.width * 64);
        if (ascent >= 0) {
            EXPECT_EQ(slot->bitmap_top, ascent);
        }
        const GlyphBitmap glyph(c.width, c.height, library.record(static_cast<char16_t>(code)));
        for (int y = 0; y < c.height; ++y) {
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            for (int x = 0; x < c.width; ++x) {
                const bool ink = (row[x / 8] & (0x80 >> (x % 8))) != 0;
                ASSERT_EQ(ink, glyph.dot(x, y)) << "dot " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Geometries, BdfFormatTest,
                         ::testing::Values(ExportCase{8, 8, nullptr, "7"}, ExportCase{13, 15, nullptr, "12"},
                                           ExportCase{24, 24, nullptr, nullptr},
                                           ExportCase{1, 64, nullptr, "0"}, ExportCase{64, 64, nullptr, "64"},
                                           ExportCase{16, 16, "0041-0043,4E00-4E02", "14"},
                                           ExportCase{16, 16, "0020", nullptr}));

TEST(BdfFormatRuleTest, BaselineFollowsTheCellHeightWhenTheFontIsUnknown) {
    struct Case {
        int height;
        int lfHeight;
        int yOffset;
        int baseline;
    };
    for (const Case& c : {Case{16, 16, 0, 14}, Case{24, 0, 0, 21}, Case{24, 21, 2, 20}, Case{8, 16, 0, 8},
                          Case{12, 12, -6, 5}, Case{12, -12, -20, 0}}) {
        GlyphParams params;
        params.setSize(c.height, c.height);
        params.logFont.lfHeight = c.lfHeight;
        params.yOffset = c.yOffset;
        EXPECT_EQ(baselineByRule(params), c.baseline) << c.height << " " << c.lfHeight << " " << c.yOffset;
    }
}

TEST(BdfFormatCommandTest, RefusesWhatItCannotExport) {
    TempDir dir;
    TestLibrary(8, 8, leaveBlank).write(dir / "lib.bin");
    TestLibrary(0, 0, leaveBlank).write(dir / "empty.bin");
    const std::string lib = (dir / "lib.bin").string();
    const std::string out = (dir / "out.bdf").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* told;
    };
    for (const Case& c : {
             Case{{"export", lib}, 2, "需要 --bdf"},
             Case{{"export", lib, "--bdf", out, "--range", "4E00-41"}, 2, "无效的字符码范围 4E00-41 (应为"},
             Case{{"export", lib, "--bdf", out, "--range", "12345"}, 2, "无效的字符码范围"},
             Case{{"export", lib, "--bdf", out, "--ascent", "9"}, 2, "--ascent 应为 0-8"},
             Case{{"export", lib, "--bdf", out, "--default-char", "xyz"}, 2, "--default-char: "},
             Case{{"export", lib, "--bdf", out, "--default-char", "D800"}, 2, "--default-char 不能是代理项"},
             Case{{"export", lib, "--bdf", out, "--range", "D800-DFFF"}, 1, "--range 中没有可导出的字符"},
             Case{{"export", (dir / "empty.bin").string(), "--bdf", out},
                  1,
                  "字库的字形尺寸为 0 × 0, 没有可用的点阵"},
         }) {
        const cli::RunResult r = cli::run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// With --advance ink each glyph advances by its ink's right edge plus the gap, a blank space by a third
// of the cell (no font is installed under the library's face name) and the ideographic space by the whole
// cell, the bitmaps staying whole; with --advance half the half-width characters advance by half the cell
// and their bitmaps are that wide, W losing its right half; auto gives half the cell where the ink fits it
// and the ink where it does not (W keeps its whole bitmap). Any rule but cell makes the font proportional;
// the font names its rule.
TEST(BdfFormatAdvanceTest, AdvancesAsFreeTypeReadsThem) {
    TempDir dir;
    TestLibrary library(16, 16, leaveBlank);
    library.faceName = u"No Such Face Anywhere"; // the blank glyphs' advance by the rule, not by a font
    const auto withDotAt = [&](char16_t code, int x) {
        GlyphBitmap glyph(16, 16);
        glyph.setDot(0, 3, true);
        glyph.setDot(x, 9, true);
        library.records[code] = std::vector<std::uint8_t>(glyph.bytes().begin(), glyph.bytes().end());
    };
    withDotAt(u'i', 0);
    withDotAt(u'A', 7);
    withDotAt(u'W', 12);
    withDotAt(u'字', 15);
    library.write(dir / "lib.bin");
    struct Expected {
        char32_t code;
        int advance;
        int bitmapWidth;
    };
    struct Case {
        std::vector<std::string> options;
        std::vector<Expected> glyphs;
        const char* spacing;
    };
    const Case cases[] = {
        {{},
         {{'i', 16, 16}, {'A', 16, 16}, {'W', 16, 16}, {u'字', 16, 16}, {' ', 16, 16}, {0x3000, 16, 16}},
         "C"},
        {{"--advance", "ink"},
         {{'i', 2, 16}, {'A', 9, 16}, {'W', 14, 16}, {u'字', 17, 16}, {' ', 6, 16}, {0x3000, 16, 16}},
         "P"},
        {{"--advance", "ink", "--gap", "0"},
         {{'i', 1, 16}, {'A', 8, 16}, {'W', 13, 16}, {u'字', 16, 16}, {' ', 6, 16}, {0x3000, 16, 16}},
         "P"},
        {{"--advance", "half"},
         {{'i', 8, 8}, {'A', 8, 8}, {'W', 8, 8}, {u'字', 16, 16}, {' ', 8, 8}, {0x3000, 16, 16}},
         "P"},
        {{"--advance", "auto"},
         {{'i', 8, 8}, {'A', 8, 8}, {'W', 14, 16}, {u'字', 16, 16}, {' ', 8, 8}, {0x3000, 16, 16}},
         "P"},
        {{"--advance", "auto", "--gap", "2"},
         {{'i', 8, 8}, {'A', 8, 8}, {'W', 15, 16}, {u'字', 16, 16}, {' ', 8, 8}, {0x3000, 16, 16}},
         "P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = {"export", (dir / "lib.bin").string(), "--bdf",
                                         (dir / "out.bdf").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const cli::RunResult run = cli::run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // Only the strict half cuts ink (W's), and says so.
        const bool half = c.options.size() >= 2 && c.options[1] == "half";
        EXPECT_EQ(run.err.find("不截): U+0057") != std::string::npos, half) << run.err;
        FreeTypeFace ft;
        ASSERT_EQ(FT_Init_FreeType(&ft.library), 0);
        ASSERT_EQ(FT_New_Face(ft.library, (dir / "out.bdf").string().c_str(), 0, &ft.face), 0);
        ASSERT_EQ(FT_Select_Size(ft.face, 0), 0);
        ASSERT_EQ(FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE), 0);
        for (const Expected& e : c.glyphs) {
            ASSERT_EQ(FT_Load_Char(ft.face, e.code, FT_LOAD_DEFAULT), 0) << int(e.code);
            EXPECT_EQ(ft.face->glyph->advance.x, e.advance * 64) << int(e.code);
            EXPECT_EQ(static_cast<int>(ft.face->glyph->bitmap.width), e.bitmapWidth) << int(e.code);
        }
        BDF_PropertyRec property{};
        ASSERT_EQ(FT_Get_BDF_Property(ft.face, "SPACING", &property), 0);
        EXPECT_EQ(std::string(property.u.atom), c.spacing);
        ASSERT_EQ(FT_Get_BDF_Property(ft.face, "QUILLET_ADVANCE", &property), 0);
        EXPECT_EQ(std::string(property.u.atom), c.options.empty() ? "cell" : c.options[1]);
    }
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--advance", "wide"},
                                                {"--gap", "1"},
                                                {"--advance", "half", "--gap", "1"},
                                                {"--advance", "ink", "--gap", "65"}}) {
        std::vector<std::string> args = {"export", (dir / "lib.bin").string(), "--bdf",
                                         (dir / "x.bdf").string()};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(cli::run(args).status, 2) << bad.back();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bdf"));
}

// `extract … --bdf` is the same output as `export … --bdf` of the same characters, but as the other keyed
// tables it leaves blank private-use fillers out unless --keep-fillers; export keeps every code asked for.
TEST(BdfFormatCommandTest, ExtractWritesTheSameFont) {
    TempDir dir;
    TestLibrary library(16, 16, leaveBlank);
    library.faceName = u"No Such Face Anywhere";
    for (char16_t code : {u'A', u'B', u'字', u'\xE001'}) {
        GlyphBitmap glyph(16, 16);
        glyph.setDot(code % 16, 5, true);
        library.records[code] = std::vector<std::uint8_t>(glyph.bytes().begin(), glyph.bytes().end());
    }
    library.write(dir / "lib.bin");
    const std::string lib = (dir / "lib.bin").string();

    cli::RunResult run =
        cli::run({"export", lib, "--bdf", (dir / "exported.bdf").string(), "--range", "0041-0042,5B57,E001"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = cli::run({"extract", lib, "--text", "字BA\uE001", "--bdf", (dir / "extracted.bdf").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string exported = test::readWholeText(dir / "exported.bdf");
    EXPECT_NE(exported.find("CHARS 4\n"), std::string::npos);
    EXPECT_EQ(test::readWholeText(dir / "extracted.bdf"), exported);

    // E000 is blank: a filler.
    run = cli::run({"extract", lib, "--text", "A\uE000", "--bdf", (dir / "fillers.bdf").string(), "--advance",
                    "auto", "--default-char", "A"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("BDF 字体不收空白的私用区字符 (GB2312 的空位), 略去 1 个: U+E000"),
              std::string::npos)
        << run.err;
    std::string text = test::readWholeText(dir / "fillers.bdf");
    EXPECT_NE(text.find("CHARS 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("QUILLET_ADVANCE \"auto\"\n"), std::string::npos);
    EXPECT_NE(text.find("DEFAULT_CHAR 65\n"), std::string::npos);
    run = cli::run(
        {"extract", lib, "--text", "A\uE000", "--bdf", (dir / "fillers.bdf").string(), "--keep-fillers"});
    ASSERT_EQ(run.status, 0) << run.err;
    text = test::readWholeText(dir / "fillers.bdf");
    EXPECT_NE(text.find("CHARS 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ENCODING 57344\n"), std::string::npos);
    run = cli::run({"export", lib, "--bdf", (dir / "fillers.bdf").string(), "--range", "E000"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(test::readWholeText(dir / "fillers.bdf").find("CHARS 1\n"), std::string::npos);

    // A default character the output does not hold, and options the BDF does not take.
    for (const std::vector<std::string>& bad : {
             std::vector<std::string>{"extract", lib, "--text", "A", "--bdf", (dir / "x.bdf").string(),
                                      "--default-char", "B"},
             {"extract", lib, "--text", "A", "--bdf", (dir / "x.bdf").string(), "--invert"},
             {"extract", lib, "--text", "A", "--bdf", (dir / "x.bdf").string(), "--u8g2-name", "f"},
         }) {
        run = cli::run(bad);
        EXPECT_NE(run.status, 0) << bad.back();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bdf"));
}

// A face name is the library's to choose: a line break in it stays inside its quoted property, and
// FAMILY_NAME keeps only what ASCII readers take.
TEST(BdfFormatRuleTest, FaceNameCannotBreakAProperty) {
    TempDir dir;
    GlyphParams params;
    params.setSize(8, 8);
    params.logFont.setFaceName(u"No Such Face\nENDPROPERTIES\r\"x");
    GlyphBitmap glyph(8, 8);
    glyph.setDot(1, 1, true);
    const ExtractionResult result = resultOf(8, 8, {{u'A', glyph}});
    FormatSettings settings;
    settings.baseline = 7;
    auto written = writeFormat("--bdf", result, dir / "out.bdf", settings, params);
    ASSERT_TRUE(written) << written.error().message;
    const std::string text = readWholeText(dir / "out.bdf");
    EXPECT_NE(text.find("FAMILY_NAME \"No Such FaceENDPROPERTIESx\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("QUILLET_FACE_NAME \"No Such Face ENDPROPERTIES \"\"x\"\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("\nENDPROPERTIES\n"), text.rfind("\nENDPROPERTIES\n")) << text;
    EXPECT_NE(text.find("FONT_ASCENT 7\nFONT_DESCENT 1\n"), std::string::npos) << text;
}

} // namespace
} // namespace quillet::test

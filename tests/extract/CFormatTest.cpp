#include "COutput.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "GlyphBitmap.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string readText(const std::filesystem::path& path) {
    const Bytes bytes = test::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

bool haveCompiler(const char* name) {
    return std::system((std::string(name) + " --version > /dev/null 2>&1").c_str()) == 0;
}

// Compiles the files with the strictest flags a firmware project would use and runs the program; its
// standard output lands in `out`.
int compileAndRun(const std::string& compiler, const std::string& flags,
                  const std::vector<std::filesystem::path>& sources, const std::filesystem::path& dir,
                  std::string& out) {
    std::string command = compiler + " " + flags;
    for (const auto& source : sources) {
        command += " '" + source.string() + "'";
    }
    const auto program = dir / ("prog_" + compiler);
    command += " -o '" + program.string() + "' > '" + (dir / "compile.log").string() + "' 2>&1";
    if (int status = std::system(command.c_str()); status != 0) {
        out = readText(dir / "compile.log");
        return -1;
    }
    const auto output = dir / "run.out";
    const int status = std::system(("'" + program.string() + "' > '" + output.string() + "'").c_str());
    out = readText(output);
    return status;
}

class COutputTest : public ::testing::Test {
protected:
    ExtractionResult extract(int w, int h, std::u16string_view text, const GlyphLayout& layout = {}) {
        lib = test::TestLibrary(w, h);
        lib.write(dir / "lib.bin");
        SelectedLibrary library;
        EXPECT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
        auto run = runExtraction(library, text, {}, layout);
        EXPECT_TRUE(run.ok());
        return std::move(run).value();
    }

    test::TempDir dir;
    test::TestLibrary lib;
};

TEST_F(COutputTest, IdentifiersFromFileNames) {
    // A stem beyond ASCII gets a hash of itself, so that two Chinese names never share a prefix; a prefix
    // whose macros would redefine a standard one gets "_font".
    const std::pair<std::string, std::string> cases[] = {
        {"font", "font"},
        {"my-font 16", "my_font_16"},
        {"16x16", "font_16x16"},
        {"宋体24", "font_24_"},
        {"__a__b__", "a_b"},
        {"", "font"},
        {"宋体", "font_"},
        {"Hei_16", "Hei_16"},
        {"size", "size_font"},
        {"uint8", "uint8_font"},
        {"int_least16", "int_least16_font"},
        {"sizes", "sizes"},
    };
    for (const auto& [stem, expected] : cases) {
        const std::string name = cIdentifierFrom(stem);
        if (expected.back() == '_') {
            EXPECT_EQ(name.substr(0, expected.size()), expected) << stem;
            EXPECT_EQ(name.size(), expected.size() + 8) << stem;
        } else {
            EXPECT_EQ(name, expected) << stem;
        }
        EXPECT_TRUE(isCIdentifier(name)) << stem;
        EXPECT_EQ(cIdentifierFrom(stem), name) << "the same stem, the same prefix";
    }
    EXPECT_NE(cIdentifierFrom("菜单"), cIdentifierFrom("设置"));
    EXPECT_NE(cIdentifierFrom("菜单16"), cIdentifierFrom("设置16"));
    for (const char* bad : {"", "1a", "a-b", "a b", "ä"}) {
        EXPECT_FALSE(isCIdentifier(bad)) << bad;
    }
}

TEST_F(COutputTest, PrefixProblems) {
    using Kind = CPrefixProblem::Kind;
    const std::pair<const char*, std::optional<Kind>> cases[] = {
        {"SIZE", Kind::Refused},       {"size", Kind::Refused},  {"wchar", Kind::Refused},
        {"UINT_FAST8", Kind::Refused}, {"_font", Kind::Warned},  {"__x", Kind::Warned},
        {"errfont", Kind::Warned},     {"Efont", Kind::Warned},  {"E2", Kind::Warned},
        {"signs", Kind::Warned},       {"isfont", Kind::Warned}, {"strfont", Kind::Warned},
        {"static", Kind::Warned},      {"font", std::nullopt},   {"e_font", std::nullopt},
        {"is_font", std::nullopt},     {"sizes", std::nullopt},  {"hei16", std::nullopt},
    };
    for (const auto& [prefix, expected] : cases) {
        const auto problem = cPrefixProblem(prefix);
        EXPECT_EQ(problem.has_value(), expected.has_value()) << prefix;
        if (problem && expected) {
            EXPECT_EQ(problem->kind, *expected) << prefix << ": " << problem->message;
        }
    }
    for (const char* name : {".rodata.font", "FONTS", "$x", "a_b.c"}) {
        EXPECT_TRUE(isCSectionName(name)) << name;
    }
    for (const std::string& name : {std::string(), std::string("a b"), std::string("a\")"),
                                    std::string("x\ny"), std::string("字"), std::string(65, 'a')}) {
        EXPECT_FALSE(isCSectionName(name)) << name;
    }
}

TEST_F(COutputTest, HeaderDeclaresTheTable) {
    ExtractionResult result = extract(9, 17, u"BA", {ScanLayout::Pages, BitOrder::Lsb, Ink::One});
    const CFiles files = formatCFiles(result, {"f9", CDrawings::No}, "f9.h");
    for (const char* line :
         {"#define F9_WIDTH 9\n", "#define F9_HEIGHT 17\n", "#define F9_GLYPH_BYTES 27\n",
          "#define F9_COUNT 2\n", "#define F9_SCAN F9_SCAN_PAGES\n", "#define F9_SCAN_PAGES 2\n",
          "#define F9_MSB_FIRST 0\n", "#define F9_INK 1\n", "#define f9_WIDTH F9_WIDTH\n",
          "#define f9_COUNT F9_COUNT\n", "extern const uint16_t f9_codes[F9_COUNT];\n",
          "extern const uint8_t f9_glyphs[F9_COUNT * F9_GLYPH_BYTES];\n",
          "const uint8_t *f9_glyph(uint32_t code);\n", "#include <stdint.h>\n", "#ifndef F9_H_INCLUDED\n"}) {
        EXPECT_NE(files.header.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(files.header.find("_glyph_or_default"), std::string::npos);
    EXPECT_NE(files.header.find("#define F9_ADVANCE F9_ADVANCE_CELL\n"), std::string::npos);
    EXPECT_EQ(files.header.find("f9_advance"), std::string::npos);
    // With ink advances, a table of them in code order: one past each glyph's rightmost dot plus the gap.
    for (int gap : {0, 1, 3}) {
        COptions ink{"f9", CDrawings::No};
        ink.advance = AdvanceMode::Ink;
        ink.gap = gap;
        const CFiles inked = formatCFiles(result, ink, "f9.h");
        EXPECT_NE(inked.header.find("#define F9_ADVANCE F9_ADVANCE_INK\n"), std::string::npos);
        EXPECT_NE(inked.header.find("extern const uint8_t f9_advance[F9_COUNT];\n"), std::string::npos);
        std::string table = "const uint8_t f9_advance[F9_COUNT] F9_STORAGE = {\n   ";
        for (char16_t code : {u'A', u'B'}) {
            int right = 0;
            const GlyphBitmap glyph(9, 17, lib.record(code));
            for (int x = 0; x < 9; ++x) {
                for (int y = 0; y < 17; ++y) {
                    right = glyph.dot(x, y) ? x + 1 : right;
                }
            }
            ASSERT_GT(right, 0);
            table += " " + std::to_string(right + gap) + ",";
        }
        EXPECT_NE(inked.source.find(table + "\n};\n"), std::string::npos) << inked.source;
    }
    // With half advances, ⌈9/2⌉ for both letters.
    COptions half{"f9", CDrawings::No};
    half.advance = AdvanceMode::Half;
    const CFiles halved = formatCFiles(result, half, "f9.h");
    EXPECT_NE(halved.header.find("#define F9_ADVANCE F9_ADVANCE_HALF\n"), std::string::npos);
    EXPECT_NE(halved.source.find("const uint8_t f9_advance[F9_COUNT] F9_STORAGE = {\n    5, 5,\n};\n"),
              std::string::npos)
        << halved.source;
    // An upper-case prefix has no aliases to keep.
    const CFiles upper = formatCFiles(result, {"F9", CDrawings::No}, "f9.h");
    EXPECT_NE(upper.header.find("#define F9_WIDTH 9\n"), std::string::npos);
    EXPECT_EQ(upper.header.find("#define F9_WIDTH F9_WIDTH"), std::string::npos);
    // Ascending whatever the selection order.
    EXPECT_NE(files.source.find("= {\n    0x0041, 0x0042,\n};"), std::string::npos);
    EXPECT_NE(files.source.find("#include \"f9.h\"\n"), std::string::npos);
    EXPECT_EQ(files.source.find('\xEF'), std::string::npos); // no byte-order mark
}

// Comments stay comments whatever the character: every code unit the table takes, '*', '/' and the
// direction marks included (control characters and surrogate halves it leaves out). The whole table
// compiles under -Werror.
TEST_F(COutputTest, EveryCharacterGivesASafeComment) {
    ExtractionResult result = extract(8, 8, buildCharacterSet(ExtractSource::Unicode));
    const CFiles files = formatCFiles(result, {"all", CDrawings::Yes}, "all.h");
    const std::string& c = files.source;
    std::size_t comments = 0;
    for (std::size_t at = c.find("/*"); at != std::string::npos; at = c.find("/*", at)) {
        const std::size_t end = c.find("*/", at + 2);
        ASSERT_NE(end, std::string::npos);
        const std::string body = c.substr(at + 2, end - at - 2);
        EXPECT_EQ(body.find("/*"), std::string::npos) << body;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const auto b = static_cast<unsigned char>(body[i]);
            EXPECT_TRUE(b >= 0x20 || b == '\n') << body;
            EXPECT_NE(b, 0x7F) << body;
            // UTF-8 of a surrogate half starts ED A0..BF.
            if (b == 0xED && i + 1 < body.size()) {
                EXPECT_LT(static_cast<unsigned char>(body[i + 1]), 0xA0) << body;
            }
        }
        ++comments;
        at = end + 2;
    }
    // Every unit but the 64 control characters and the 2,048 surrogate halves, and the file's own comment.
    EXPECT_EQ(comments, 65535u - 64 - 2048 + 1);
    EXPECT_NE(c.find("/* U+002a *\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+002f /\n"), std::string::npos);
    EXPECT_EQ(c.find("/* U+000a"), std::string::npos);
    EXPECT_EQ(c.find("/* U+d800"), std::string::npos);
    EXPECT_NE(c.find("/* U+202e\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+5b57 字\n"), std::string::npos);

    if (!haveCompiler("gcc")) {
        GTEST_SKIP() << "no C compiler";
    }
    test::writeBytes(dir / "all.c", Bytes(c.begin(), c.end()));
    test::writeBytes(dir / "all.h", Bytes(files.header.begin(), files.header.end()));
    const std::string main = "#include \"all.h\"\nint main(void) { return all_glyph(0x5b57) == 0; }\n";
    test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
    std::string out;
    EXPECT_EQ(compileAndRun("gcc", "-std=c99 -Wall -Wextra -Werror -pedantic",
                            {dir / "main.c", dir / "all.c"}, dir.path(), out),
              0)
        << out;
}

// The written files compile warning-free as C99 and as C++17, and the lookup finds every glyph the table
// holds, laid out, and no other: no control character or surrogate half, nothing above U+FFFF (U+15B57
// must not be taken for U+5B57). With a default character, PREFIX_glyph_or_default gives its glyph for
// every absent code; a GB2312 table is searched by GB2312 codes; the storage options compile on the host
// as plain const data.
TEST_F(COutputTest, FilesCompileAndFindTheirGlyphs) {
    struct Compiler {
        const char* name;
        const char* flags;
    };
    const Compiler compilers[] = {{"gcc", "-std=c99 -Wall -Wextra -Werror -pedantic"},
                                  {"g++", "-std=c++17 -Wall -Wextra -Werror -x c++"}};
    struct Probe {
        std::uint32_t code;            // what the program looks up
        std::optional<char16_t> glyph; // whose glyph it should get
    };
    struct Case {
        const char* name;
        GlyphLayout layout;
        COptions options;
        const char* lookup;
        std::vector<Probe> probes;
    };
    const std::vector<Probe> unicodeProbes = {{u'字', u'字'}, {u'A', u'A'},  {u'*', u'*'},     {u'/', u'/'},
                                              {u'\n', {}},    {0xD800, {}},  {u'啊', u'啊'},   {u'9', u'9'},
                                              {u'B', {}},     {0, {}},       {0xFFFF, {}},     {u'8', {}},
                                              {0x15B57, {}},  {0x1F600, {}}, {0xFFFFFFFFu, {}}};
    COptions storage{"myfont", CDrawings::Yes};
    storage.progmem = true;
    storage.section = ".rodata.myfont";
    storage.defaultChar = u'*';
    storage.advance = AdvanceMode::Ink;
    storage.baseline = 7;
    COptions gb2312{"myfont", CDrawings::No};
    gb2312.index = CIndex::Gb2312;
    gb2312.section = ".rodata.gb2312"; // a section without program memory
    const Case cases[] = {
        {"rows", {}, {"myfont", CDrawings::Yes}, "myfont_glyph", unicodeProbes},
        {"inverted pages",
         {ScanLayout::Pages, BitOrder::Lsb, Ink::Zero},
         {"myfont", CDrawings::Yes},
         "myfont_glyph",
         unicodeProbes},
        {"default character, program memory, section",
         {ScanLayout::Columns, BitOrder::Lsb, Ink::One},
         storage,
         "myfont_glyph_or_default",
         {{u'字', u'字'}, {u'A', u'A'}, {u'B', u'*'}, {u'\n', u'*'}, {0x15B57, u'*'}, {0, u'*'}}},
        {"GB2312 codes",
         {},
         gb2312,
         "myfont_glyph",
         {{0xB0A1, u'啊'}, {0xD7D6, u'字'}, {u'A', u'A'}, {u'啊', {}}, {u'字', {}}, {0xA1B0, {}}}},
    };
    const std::u16string text = u"字A*/\n\xD800啊9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtractionResult result = extract(17, 9, text, c.layout);
        ASSERT_TRUE(writeCFiles(dir / "my font.c", result, c.options).ok());
        ASSERT_TRUE(std::filesystem::exists(dir / "my font.h"));
        // The program prints each glyph found as hex, or "-" for an absent code.
        std::string main = "#include \"my font.h\"\n#include <stdio.h>\nint main(void) {\n"
                           "    static const uint32_t probes[] = {";
        for (const Probe& probe : c.probes) {
            main += std::to_string(probe.code) + "u, ";
        }
        main += "};\n    size_t i, b;\n    for (i = 0; i < sizeof probes / sizeof probes[0]; ++i) {\n"
                "        const uint8_t *g = " +
                std::string(c.lookup) +
                "(probes[i]);\n"
                "        if (g == NULL) { printf(\"-\\n\"); continue; }\n"
                "        for (b = 0; b < MYFONT_GLYPH_BYTES; ++b) { printf(\"%02x\", g[b]); }\n"
                "        printf(\"\\n\");\n    }\n    return 0;\n}\n";
        test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));

        std::string expected;
        const std::size_t size = laidOutSize(c.layout.scan, 17, 9);
        for (const Probe& probe : c.probes) {
            if (!probe.glyph) {
                expected += "-\n";
                continue;
            }
            Bytes glyph(size);
            layOutGlyph(lib.record(*probe.glyph), 17, 9, c.layout, glyph);
            for (std::uint8_t b : glyph) {
                static const char hex[] = "0123456789abcdef";
                expected += hex[b >> 4];
                expected += hex[b & 15];
            }
            expected += "\n";
        }
        for (const Compiler& compiler : compilers) {
            if (!haveCompiler(compiler.name)) {
                GTEST_SKIP() << "no " << compiler.name;
            }
            std::string out;
            ASSERT_EQ(compileAndRun(compiler.name, compiler.flags, {dir / "main.c", dir / "my font.c"},
                                    dir.path(), out),
                      0)
                << compiler.name << "\n"
                << out;
            EXPECT_EQ(out, expected) << compiler.name;
        }
    }
}

// Where avr-gcc is installed: with --c-progmem the tables of 300 glyphs of 16 x 16 (9,600 bytes, far more
// than an ATmega328P's 2 KB of RAM) go to program memory and are read through pgm_read_*, under the
// strict flags; without it they would be data in RAM.
TEST_F(COutputTest, ProgramMemoryOnAvr) {
    if (!haveCompiler("avr-gcc")) {
        GTEST_SKIP() << "no avr-gcc (Debian: gcc-avr avr-libc)";
    }
    std::u16string text;
    for (char16_t code = 0x4E00; code < 0x4E00 + 300; ++code) {
        text += code;
    }
    ExtractionResult result = extract(16, 16, text);
    const std::string main = "#include \"font.h\"\nvolatile uint8_t sink;\nint main(void)\n{\n"
                             "    const uint8_t *glyph = font_glyph_or_default(0x4e01u);\n    uint8_t i;\n"
                             "    for (i = 0; i < FONT_GLYPH_BYTES; ++i) {\n"
                             "        sink = FONT_READ_BYTE(glyph + i);\n    }\n    return 0;\n}\n";
    test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
    // avr-size -A: a line per section, its name and its size first.
    const auto sectionSize = [](const std::string& listing, const std::string& name) {
        std::istringstream lines(listing);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string section;
            std::size_t size = 0;
            if (fields >> section >> size && section == name) {
                return size;
            }
        }
        return std::size_t{0};
    };
    for (bool progmem : {true, false}) {
        SCOPED_TRACE(progmem ? "program memory" : "RAM");
        COptions options{"font"};
        options.progmem = progmem;
        options.defaultChar = u'\x4E00';
        ASSERT_TRUE(writeCFiles(dir / "font.c", result, options).ok());
        const std::string command =
            "avr-gcc -mmcu=atmega328p -Os -std=c99 -Wall -Wextra -Werror -pedantic '" +
            (dir / "main.c").string() + "' '" + (dir / "font.c").string() + "' -o '" +
            (dir / "prog.elf").string() + "' > '" + (dir / "avr.log").string() + "' 2>&1 && avr-size -A '" +
            (dir / "prog.elf").string() + "' > '" + (dir / "size.txt").string() + "'";
        const int status = std::system(command.c_str());
        if (!progmem) {
            // Linked or not, the tables are in RAM: the linker may refuse the data outright.
            if (status == 0) {
                EXPECT_GE(sectionSize(readText(dir / "size.txt"), ".data"), 9600u);
            }
            continue;
        }
        ASSERT_EQ(status, 0) << readText(dir / "avr.log");
        const std::string listing = readText(dir / "size.txt");
        EXPECT_LT(sectionSize(listing, ".data"), 64u) << listing;
        EXPECT_GE(sectionSize(listing, ".text"), 9600u + 600u) << listing;
    }
}

// Where arm-none-eabi-gcc is installed: the files compile for a Cortex-M0 under the strict flags, and
// --c-section puts both tables into the section named.
TEST_F(COutputTest, SectionOnCortexM0) {
    if (!haveCompiler("arm-none-eabi-gcc")) {
        GTEST_SKIP() << "no arm-none-eabi-gcc (Debian: gcc-arm-none-eabi)";
    }
    ExtractionResult result = extract(12, 12, u"字体测试ABC");
    COptions options{"font"};
    options.section = ".rodata.quillet_font";
    options.advance = AdvanceMode::Ink;
    ASSERT_TRUE(writeCFiles(dir / "font.c", result, options).ok());
    const std::string object = (dir / "font.o").string();
    const std::string command =
        "arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os -std=c99 -Wall -Wextra -Werror "
        "-pedantic -c '" +
        (dir / "font.c").string() + "' -o '" + object + "' > '" + (dir / "arm.log").string() +
        "' 2>&1 && arm-none-eabi-size -A '" + object + "' > '" + (dir / "size.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(dir / "arm.log");
    const std::string listing = readText(dir / "size.txt");
    // 7 codes (14 bytes, padded to 16 for the glyphs' alignment at most), 7 glyphs of 24 bytes, 7 advances.
    std::istringstream lines(listing);
    std::string line;
    std::size_t size = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string section;
        std::size_t bytes = 0;
        if (fields >> section >> bytes && section == ".rodata.quillet_font") {
            size = bytes;
        }
    }
    EXPECT_GE(size, 14u + 7 * 24 + 7) << listing;
}

// What the table leaves out is said: control characters and surrogate halves, characters without a
// GB2312 code; blank glyphs of characters that are no spaces are listed for every output.
TEST_F(COutputTest, WhatIsLeftOutIsSaid) {
    ExtractionResult result = extract(8, 8, u"A\x01\xD800\x3000\x20AC");
    const std::vector<std::string> unicodeNotes = cTableNotes(cTable(result, CIndex::Unicode));
    ASSERT_EQ(unicodeNotes.size(), 1u);
    EXPECT_EQ(unicodeNotes[0], "C 文件不收控制字符和代理项, 略去 2 个: U+0001, U+D800");
    const std::vector<std::string> gbNotes = cTableNotes(cTable(result, CIndex::Gb2312));
    ASSERT_EQ(gbNotes.size(), 2u);
    EXPECT_EQ(gbNotes[1], "1 个字符没有 GB2312 编码, 不在 C 文件中: U+20AC");

    EXPECT_FALSE(blankGlyphWarning(result).has_value()); // the test library has ink everywhere
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        std::fill_n(result.glyphs.begin() + static_cast<std::ptrdiff_t>(i * result.geometry.glyphSize),
                    result.geometry.glyphSize, std::uint8_t{0});
    }
    // The ideographic space is blank by nature, the control character and the surrogate half are none.
    EXPECT_EQ(blankGlyphWarning(result), std::optional<std::string>("2 个字符没有字形: U+0041, U+20AC"));
}

TEST_F(COutputTest, RefusesWhatCannotBeWritten) {
    ExtractionResult empty;
    EXPECT_EQ(writeCFiles(dir / "a.c", empty, {"a"}).error().message, "请先转换好字库!");
    ExtractionResult result = extract(8, 8, u"A");
    EXPECT_FALSE(writeCFiles(dir / "a.h", result, {"a"}).ok());
    EXPECT_FALSE(writeCFiles(dir / "a\".c", result, {"a"}).ok());
    EXPECT_FALSE(writeCFiles(dir / "a.c", result, {"1a"}).ok());
    EXPECT_FALSE(writeCFiles(dir / "a.c", result, {"SIZE"}).ok());
    EXPECT_FALSE(writeCFiles(dir / "a?\?=.c", result, {"a"}).ok());
    EXPECT_TRUE(cHeaderPath(dir / "a??.c").ok()); // no trigraph
    COptions badSection{"a"};
    badSection.section = "x\")))";
    EXPECT_FALSE(writeCFiles(dir / "a.c", result, badSection).ok());
    COptions absentDefault{"a"};
    absentDefault.defaultChar = u'B';
    EXPECT_EQ(writeCFiles(dir / "a.c", result, absentDefault).error().message,
              "默认字符 U+0042 不在 C 文件的字符中");
    ExtractionResult controls = extract(8, 8, u"\x01\x02");
    EXPECT_EQ(writeCFiles(dir / "a.c", controls, {"a"}).error().message, "没有可写入 C 文件的字符");
    // A library of no dots is refused before any extraction; a result of no dots is refused all the same.
    test::TestLibrary(0, 8).write(dir / "blank.bin");
    SelectedLibrary blankLibrary;
    EXPECT_FALSE(selectLibrary(blankLibrary, dir / "blank.bin").ok());
    ExtractionResult blank;
    blank.codes = {u'A'};
    blank.geometry = GlyphGeometry{0, 8, 0, 0};
    EXPECT_FALSE(writeCFiles(dir / "a.c", blank, {"a"}).ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "a.c"));
}

} // namespace
} // namespace quillet

/*
 * Checks how an extraction result becomes a C header and source, first by searching the generated
 * text and then by building and running it with real compilers. The fixture writes a small font
 * library to a temporary directory, selects it and extracts a text from it, and the tests hand
 * that result to the C writer. Expected glyph bytes are laid out again from the library's own
 * records, so the compiled program is compared with the input rather than with the writer's text.
 * Tests that need a compiler skip when none answers. The last test covers input that must be
 * refused without leaving a file.
 */
#include "COutput.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies byte for byte, so UTF-8 compiler messages and program output reach the test undecoded.
std::string readText(const std::filesystem::path& path) {
    const Bytes bytes = test::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The shell returns a nonzero status for a command it cannot find, so a missing compiler and one
// that fails to start look the same here. The version text is discarded.
bool haveCompiler(const char* name) {
    return std::system((std::string(name) + " --version > /dev/null 2>&1").c_str()) == 0;
}

// Compiles the files with the strictest flags a firmware project would use and runs the program; its
// standard output lands in `out`.
int compileAndRun(const std::string& compiler, const std::string& flags,
                  const std::vector<std::filesystem::path>& sources, const std::filesystem::path& dir,
                  std::string& out) {
    // Flags go before the sources because `-x c++` applies only to the input files named after it.
    std::string command = compiler + " " + flags;
    for (const auto& source : sources) {
        // The quotes keep a path such as "my font.c" together as one shell argument.
        command += " '" + source.string() + "'";
    }
    // The compiler's name is part of the program's name, so gcc and g++ builds in one directory do
    // not overwrite each other.
    const auto program = dir / ("prog_" + compiler);
    command += " -o '" + program.string() + "' > '" + (dir / "compile.log").string() + "' 2>&1";
    // A failed build returns -1 and puts the compiler's log in `out`, which lets callers print the
    // reason with the same variable that otherwise holds the program's output.
    if (int status = std::system(command.c_str()); status != 0) {
        out = readText(dir / "compile.log");
        return -1;
    }
    const auto output = dir / "run.out";
    // This is the raw value of std::system, not the exit code: on Linux a program that returns 1
    // gives 256. Callers should compare it with 0 and nothing else.
    const int status = std::system(("'" + program.string() + "' > '" + output.string() + "'").c_str());
    out = readText(output);
    return status;
}

class COutputTest : public ::testing::Test {
protected:
    // Runs the whole path from library file to extraction result. Each call replaces `lib` and
    // rewrites lib.bin, so a test that later reads `lib` gets the records of its latest
    // extraction.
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
    // Kept as a member so that a test can ask for the source record of a code after extract() has
    // returned.
    test::TestLibrary lib;
};

TEST_F(COutputTest, IdentifiersFromFileNames) {
    // Runs of characters that C does not allow become one underscore, and underscores at the ends
    // go: "__a__b__" gives "a_b". A name left empty becomes "font", and one left starting with a
    // digit gets "font_" in front.
    const std::pair<std::string, std::string> cases[] = {
        {"font", "font"}, {"my-font 16", "my_font_16"}, {"16x16", "font_16x16"},
        {"宋体24", "24"}, {"__a__b__", "a_b"},          {"", "font"},
        {"宋体", "font"}, {"Hei_16", "Hei_16"},
    };
    for (const auto& [stem, expected] : cases) {
        const std::string name = cIdentifierFrom(stem);
        // The "24" in the table stands for "font_24": once 宋体 is dropped, the name would start
        // with a digit.
        EXPECT_EQ(name, expected == "24" ? "font_24" : expected) << stem;
        EXPECT_TRUE(isCIdentifier(name)) << stem;
    }
    for (const char* bad : {"", "1a", "a-b", "a b", "ä"}) {
        EXPECT_FALSE(isCIdentifier(bad)) << bad;
    }
}

TEST_F(COutputTest, HeaderDeclaresTheTable) {
    ExtractionResult result = extract(9, 17, u"BA", {ScanLayout::Pages, BitOrder::Lsb, Ink::One});
    // In pages each column takes one byte per eight rows: 17 rows round up to 3 bytes, and 9
    // columns make 27. Row by row it would be 2 bytes times 17 rows, 34, so the glyph size also
    // shows that the layout was honoured.
    const CFiles files = formatCFiles(result, {"f9", CDrawings::No}, "f9.h");
    for (const char* line : {"#define f9_WIDTH 9\n", "#define f9_HEIGHT 17\n", "#define f9_GLYPH_BYTES 27\n",
                             "#define f9_COUNT 2\n", "extern const uint16_t f9_codes[f9_COUNT];\n",
                             "extern const uint8_t f9_glyphs[f9_COUNT * f9_GLYPH_BYTES];\n",
                             "const uint8_t *f9_glyph(uint16_t code);\n", "#include <stdint.h>\n"}) {
        EXPECT_NE(files.header.find(line), std::string::npos) << line;
    }
    // Ascending whatever the selection order.
    EXPECT_NE(files.source.find("= {\n    0x0041, 0x0042,\n};"), std::string::npos);
    EXPECT_NE(files.source.find("#include \"f9.h\"\n"), std::string::npos);
    // The search covers the whole source, which works because the text is just A and B. A
    // character from U+F000 upwards, written as UTF-8, would contain the byte EF as well.
    EXPECT_EQ(files.source.find('\xEF'), std::string::npos); // no byte-order mark
}

// Comments stay comments whatever the character: every code unit, control characters, surrogate halves,
// '*', '/' and the direction marks included. The whole table compiles under -Werror.
TEST_F(COutputTest, EveryCharacterGivesASafeComment) {
    ExtractionResult result = extract(8, 8, buildCharacterSet(ExtractSource::Unicode));
    const CFiles files = formatCFiles(result, {"all", CDrawings::Yes}, "all.h");
    const std::string& c = files.source;
    std::size_t comments = 0;
    for (std::size_t at = c.find("/*"); at != std::string::npos; at = c.find("/*", at)) {
        const std::size_t end = c.find("*/", at + 2);
        // This has to stop the test: with `end` at npos, `end + 2` wraps round to 1 and the loop
        // would start again near the top of the text.
        ASSERT_NE(end, std::string::npos);
        const std::string body = c.substr(at + 2, end - at - 2);
        EXPECT_EQ(body.find("/*"), std::string::npos) << body;
        for (std::size_t i = 0; i < body.size(); ++i) {
            // Plain char may be signed, and UTF-8 bytes from 0x80 up would then be negative and
            // fail the comparison with 0x20.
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
    EXPECT_EQ(comments, 65535u + 1);
    // The space before and the line break after the character keep '*' and '/' from joining a
    // neighbour into a comment mark. The line feed, the surrogate half and the direction mark
    // below appear by number alone.
    EXPECT_NE(c.find("/* U+002a *\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+002f /\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+000a\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+d800\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+202e\n"), std::string::npos);
    EXPECT_NE(c.find("/* U+5b57 字\n"), std::string::npos);

    // The text checks come first so that they still run on a machine without gcc.
    if (!haveCompiler("gcc")) {
        GTEST_SKIP() << "no C compiler";
    }
    test::writeBytes(dir / "all.c", Bytes(c.begin(), c.end()));
    test::writeBytes(dir / "all.h", Bytes(files.header.begin(), files.header.end()));
    // The program returns 0 when the lookup of 字 finds a glyph, so one comparison with 0 covers
    // compiling, linking and finding.
    const std::string main = "#include \"all.h\"\nint main(void) { return all_glyph(0x5b57) == 0; }\n";
    test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
    std::string out;
    EXPECT_EQ(compileAndRun("gcc", "-std=c99 -Wall -Wextra -Werror -pedantic",
                            {dir / "main.c", dir / "all.c"}, dir.path(), out),
              0)
        << out;
}

// The written files compile warning-free as C99 and as C++17, and PREFIX_glyph finds every glyph the table
// holds, laid out, and no other.
TEST_F(COutputTest, FilesCompileAndFindTheirGlyphs) {
    struct Compiler {
        const char* name;
        const char* flags;
    };
    const Compiler compilers[] = {{"gcc", "-std=c99 -Wall -Wextra -Werror -pedantic"},
                                  {"g++", "-std=c++17 -Wall -Wextra -Werror -x c++"}};
    // Neither 17 nor 9 is a multiple of eight, so glyphs have partly filled bytes whether dots are
    // packed along rows or columns.
    const GlyphLayout layouts[] = {{}, {ScanLayout::Pages, BitOrder::Lsb, Ink::Zero}};
    // The codes are deliberately out of order and include a line feed and a lone surrogate half,
    // so the lookup cannot rely on the order of selection.
    const std::u16string text = u"字A*/\n\xD800啊9";
    for (const GlyphLayout& layout : layouts) {
        ExtractionResult result = extract(17, 9, text, layout);
        ASSERT_TRUE(writeCFiles(dir / "my font.c", result, {"myfont", CDrawings::Yes}).ok());
        ASSERT_TRUE(std::filesystem::exists(dir / "my font.h"));
        // The program prints each glyph found as hex, or "-" for an absent code.
        std::string main = "#include \"my font.h\"\n#include <stdio.h>\nint main(void) {\n"
                           "    static const uint16_t probes[] = {";
        // The last four are absent: 0 lies below the smallest code held, 0xFFFF above the largest,
        // and '8' and 'B' fall between neighbours. They probe both ends and the gaps of the sorted
        // table.
        const std::vector<char16_t> probes = {u'字', u'A', u'*', u'/', u'\n',  0xD800,
                                              u'啊', u'9', u'B', 0,    0xFFFF, u'8'};
        for (char16_t p : probes) {
            // Written as decimal numbers, so the line feed and U+D800, here 55296, need no
            // character literal.
            main += std::to_string(int(p)) + ", ";
        }
        main += "};\n    size_t i, b;\n    for (i = 0; i < sizeof probes / sizeof probes[0]; ++i) {\n"
                "        const uint8_t *g = myfont_glyph(probes[i]);\n"
                "        if (g == NULL) { printf(\"-\\n\"); continue; }\n"
                "        for (b = 0; b < myfont_GLYPH_BYTES; ++b) { printf(\"%02x\", g[b]); }\n"
                "        printf(\"\\n\");\n    }\n    return 0;\n}\n";
        test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));

        std::string expected;
        const std::size_t size = laidOutSize(layout.scan, 17, 9);
        for (char16_t p : probes) {
            if (text.find(p) == std::u16string::npos) {
                expected += "-\n";
                continue;
            }
            Bytes glyph(size);
            // Lays out the library's record directly, without going through the extraction result
            // or the generated C text.
            layOutGlyph(lib.record(p), 17, 9, layout, glyph);
            for (std::uint8_t b : glyph) {
                static const char hex[] = "0123456789abcdef";
                expected += hex[b >> 4];
                expected += hex[b & 15];
            }
            expected += "\n";
        }
        for (const Compiler& compiler : compilers) {
            if (!haveCompiler(compiler.name)) {
                // The skip ends the whole test at the first missing compiler, including any layout
                // still to come.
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

TEST_F(COutputTest, RefusesWhatCannotBeWritten) {
    ExtractionResult empty;
    // A result without codes is refused with this message, which tells the user to convert the
    // library first.
    EXPECT_EQ(writeCFiles(dir / "a.c", empty, {"a"}).error().message, "请先转换好字库!");
    ExtractionResult result = extract(8, 8, u"A");
    // The header takes the source's name with ".h", so this path would name both files. In the
    // next case the quote would end the #include string early, and "1a" is no C identifier.
    EXPECT_FALSE(writeCFiles(dir / "a.h", result, {"a"}).ok());
    EXPECT_FALSE(writeCFiles(dir / "a\".c", result, {"a"}).ok());
    EXPECT_FALSE(writeCFiles(dir / "a.c", result, {"1a"}).ok());
    // A library of no dots is refused before any extraction; a result of no dots is refused all the same.
    test::TestLibrary(0, 8).write(dir / "blank.bin");
    SelectedLibrary blankLibrary;
    EXPECT_FALSE(selectLibrary(blankLibrary, dir / "blank.bin").ok());
    ExtractionResult blank;
    // One code is set so that the refusal must come from the zero width and not from the check for
    // an empty result.
    blank.codes = {u'A'};
    blank.geometry = GlyphGeometry{0, 8, 0, 0};
    EXPECT_FALSE(writeCFiles(dir / "a.c", blank, {"a"}).ok());
    // Three of the refused calls above name a.c, so each must fail before the file is created.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.c"));
}

} // namespace
} // namespace quillet

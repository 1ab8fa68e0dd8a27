#include "CFormat.h"
#include "CNames.h"
#include "ExtractMessages.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FormatTesting.h"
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

bool haveCompiler(const char* name) {
    return std::system((std::string(name) + " --version > /dev/null 2>&1").c_str()) == 0;
}

std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// Compiles the files with the strictest flags a firmware project would use and runs the program; its
// standard output lands in `out`.
int compileAndRun(const std::string& compiler, const std::string& flags,
                  const std::vector<std::filesystem::path>& sources, const std::filesystem::path& dir,
                  std::string& out) {
    std::string command = compiler + " " + flags;
    for (const auto& source : sources) {
        command += " " + quoted(source);
    }
    const auto program = dir / ("prog_" + compiler);
    command += " -o " + quoted(program) + " > " + quoted(dir / "compile.log") + " 2>&1";
    if (int status = std::system(command.c_str()); status != 0) {
        out = test::readWholeText(dir / "compile.log");
        return -1;
    }
    const auto output = dir / "run.out";
    const int status = std::system((quoted(program) + " > " + quoted(output)).c_str());
    out = test::readWholeText(output);
    return status;
}

// The glyph bytes as lower-case hex, as the test programs print them.
std::string hexText(const Bytes& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

// The sizes of the objects of a size listing (avr-nm -S: address, size, type, name; both in hex).
std::vector<std::pair<std::string, std::size_t>> objectSizes(const std::string& listing) {
    std::vector<std::pair<std::string, std::size_t>> sizes;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (fields >> address >> size >> type >> name) {
            sizes.emplace_back(name, std::stoul(size, nullptr, 16));
        }
    }
    return sizes;
}

// The size of a section in a listing of avr-size -A (a line per section, its name and its size first).
std::size_t sectionSize(const std::string& listing, const std::string& name) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string section;
        std::size_t size = 0;
        if (fields >> section >> size && section == name) {
            return size;
        }
    }
    return 0;
}

// What the C output wrote: the source, the header and the notes.
struct CFiles {
    std::string source;
    std::string header;
    std::vector<std::string> notes;
};

class CFormatTest : public ::testing::Test {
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

    // Writes NAME.c and NAME.h in the folder through the C row, as the command line does.
    Result<std::vector<std::string>> writeC(const ExtractionResult& result, const std::string& file,
                                            FormatSettings settings = {}) {
        return test::writeFormat("--c", result, dir / file, std::move(settings));
    }

    // The same, read back.
    CFiles formatC(const ExtractionResult& result, const std::string& name, FormatSettings settings = {}) {
        settings.name = name;
        auto notes = writeC(result, name + ".c", std::move(settings));
        EXPECT_TRUE(notes.ok()) << (notes.ok() ? "" : notes.error().message);
        CFiles files;
        files.source = test::readWholeText(dir / (name + ".c"));
        files.header = test::readWholeText(dir / (name + ".h"));
        if (notes) {
            files.notes = *notes;
        }
        return files;
    }

    // The library's glyph of a code as the C table lays it out.
    Bytes laidOut(char16_t code, const GlyphLayout& layout) const {
        Bytes glyph(laidOutSize(layout.scan, lib.width, lib.height));
        layOutGlyph(lib.record(code), lib.width, lib.height, layout, glyph);
        return glyph;
    }

    test::TempDir dir;
    test::TestLibrary lib;
};

FormatSettings withAdvance(AdvanceMode mode, std::optional<int> gap = std::nullopt) {
    FormatSettings settings;
    settings.advance = mode;
    settings.gap = gap;
    return settings;
}

TEST_F(CFormatTest, IdentifiersFromFileNames) {
    // A stem beyond ASCII gets a hash of itself, so that two Chinese names never share a prefix; a prefix
    // whose macros would redefine a standard one, and a keyword, get "_font".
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
        {"static", "static_font"},
        {"int", "int_font"},
        {"class", "class_font"},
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
        EXPECT_FALSE(isCKeyword(name)) << stem;
        EXPECT_EQ(cIdentifierFrom(stem), name) << "the same stem, the same prefix";
    }
    EXPECT_NE(cIdentifierFrom("菜单"), cIdentifierFrom("设置"));
    EXPECT_NE(cIdentifierFrom("菜单16"), cIdentifierFrom("设置16"));
    for (const char* bad : {"", "1a", "a-b", "a b", "ä"}) {
        EXPECT_FALSE(isCIdentifier(bad)) << bad;
    }
    // The file name gives the prefix when --c-name gives none.
    ExtractionResult result = extract(8, 8, u"A");
    ASSERT_TRUE(writeC(result, "my-font 16.c").ok());
    EXPECT_NE(test::readWholeText(dir / "my-font 16.h").find("extern const uint16_t my_font_16_codes["),
              std::string::npos);
}

TEST_F(CFormatTest, PrefixProblems) {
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
    // A prefix that is only warned of is written, and the warning is among the notes.
    ExtractionResult result = extract(8, 8, u"A");
    const CFiles files = formatC(result, "errfont");
    ASSERT_EQ(files.notes.size(), 1u);
    EXPECT_EQ(files.notes[0].rfind("警告: ", 0), 0u) << files.notes[0];
}

TEST_F(CFormatTest, HeaderDeclaresTheTable) {
    ExtractionResult result = extract(9, 17, u"BA", {ScanLayout::Pages, BitOrder::Lsb, Ink::One});
    const CFiles files = formatC(result, "f9");
    for (const char* line : {"#define F9_WIDTH 9\n",
                             "#define F9_HEIGHT 17\n",
                             "#define F9_GLYPH_BYTES 27\n",
                             "#define F9_COUNT 2\n",
                             "#define F9_TABLE_BYTES 54UL\n",
                             "#define F9_SCAN F9_SCAN_PAGES\n",
                             "#define F9_SCAN_PAGES 2\n",
                             "#define F9_MSB_FIRST 0\n",
                             "#define F9_INK 1\n",
                             "#define F9_INDEX_GB2312 0\n",
                             "#define F9_ADVANCE_AUTO 3\n",
                             "#define F9_BASELINE ",
                             "#define F9_ASCENT ",
                             "#define F9_DESCENT ",
                             "#define f9_WIDTH F9_WIDTH\n",
                             "#define f9_COUNT F9_COUNT\n",
                             "extern const uint16_t f9_codes[F9_COUNT];\n",
                             "extern const uint8_t f9_glyphs[F9_TABLE_BYTES];\n",
                             "const uint8_t *f9_glyph(uint32_t code);\n",
                             "#include <stdint.h>\n",
                             "#ifndef F9_H_INCLUDED\n"}) {
        EXPECT_NE(files.header.find(line), std::string::npos) << line;
    }
    EXPECT_NE(files.source.find("const uint8_t f9_glyphs[F9_TABLE_BYTES] F9_STORAGE = {\n"),
              std::string::npos);
    EXPECT_EQ(files.header.find("_glyph_or_default"), std::string::npos);
    EXPECT_NE(files.header.find("#define F9_ADVANCE F9_ADVANCE_CELL\n"), std::string::npos);
    EXPECT_EQ(files.header.find("f9_advance"), std::string::npos);
    EXPECT_TRUE(files.notes.empty());
    // With ink advances, a table of them in code order: one past each glyph's rightmost dot plus the gap.
    for (int gap : {0, 1, 3}) {
        const CFiles inked = formatC(result, "f9", withAdvance(AdvanceMode::Ink, gap));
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
    const CFiles halved = formatC(result, "f9", withAdvance(AdvanceMode::Half));
    EXPECT_NE(halved.header.find("#define F9_ADVANCE F9_ADVANCE_HALF\n"), std::string::npos);
    EXPECT_NE(halved.source.find("const uint8_t f9_advance[F9_COUNT] F9_STORAGE = {\n    5, 5,\n};\n"),
              std::string::npos)
        << halved.source;
    const CFiles automatic = formatC(result, "f9", withAdvance(AdvanceMode::Auto));
    EXPECT_NE(automatic.header.find("#define F9_ADVANCE F9_ADVANCE_AUTO\n"), std::string::npos);
    EXPECT_NE(automatic.header.find("extern const uint8_t f9_advance[F9_COUNT];\n"), std::string::npos);
    // --ascent sets the base line.
    FormatSettings ascent;
    ascent.baseline = 12;
    const CFiles based = formatC(result, "f9", ascent);
    for (const char* line :
         {"#define F9_BASELINE 12\n", "#define F9_ASCENT 12\n", "#define F9_DESCENT 5\n"}) {
        EXPECT_NE(based.header.find(line), std::string::npos) << line;
    }
    // An upper-case prefix has no aliases to keep.
    const CFiles upper = formatC(result, "F9");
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
TEST_F(CFormatTest, EveryCharacterGivesASafeComment) {
    ExtractionResult result = extract(8, 8, buildCharacterSet(ExtractSource::Unicode));
    FormatSettings settings;
    settings.own["--c-drawings"] = "";
    const CFiles files = formatC(result, "all", settings);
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
    const std::string main = "#include \"all.h\"\nint main(void) { return all_glyph(0x5b57) == 0; }\n";
    test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
    std::string out;
    EXPECT_EQ(compileAndRun("gcc", "-std=c99 -Wall -Wextra -Werror -pedantic",
                            {dir / "main.c", dir / "all.c"}, dir.path(), out),
              0)
        << out;
}

struct Compiler {
    const char* name;
    const char* flags;
};
const Compiler kHostCompilers[] = {{"gcc", "-std=c99 -Wall -Wextra -Werror -pedantic"},
                                   {"g++", "-std=c++17 -Wall -Wextra -Werror -x c++"}};

// A program that looks each probe up with `lookup` and prints the glyph found as hex, or "-" for none.
std::string probeProgram(const std::string& header, const std::string& lookup, const std::string& glyphBytes,
                         const std::vector<std::uint32_t>& probes) {
    std::string main = "#include \"" + header +
                       "\"\n#include <stdio.h>\nint main(void) {\n"
                       "    static const uint32_t probes[] = {";
    for (std::uint32_t probe : probes) {
        main += std::to_string(probe) + "u, ";
    }
    main += "};\n    size_t i, b;\n    for (i = 0; i < sizeof probes / sizeof probes[0]; ++i) {\n"
            "        const uint8_t *g = " +
            lookup +
            "(probes[i]);\n"
            "        if (g == NULL) { printf(\"-\\n\"); continue; }\n"
            "        for (b = 0; b < " +
            glyphBytes +
            "; ++b) { printf(\"%02x\", g[b]); }\n"
            "        printf(\"\\n\");\n    }\n    return 0;\n}\n";
    return main;
}

// The written files compile warning-free as C99 and as C++17, and the lookup finds every glyph the table
// holds, laid out, and no other: no control character or surrogate half, nothing above U+FFFF (U+15B57
// must not be taken for U+5B57). With a default character, PREFIX_glyph_or_default gives its glyph for
// every absent code; a GB2312 table is searched by GB2312 codes; the storage options compile on the host
// as plain const data.
TEST_F(CFormatTest, FilesCompileAndFindTheirGlyphs) {
    struct Probe {
        std::uint32_t code;            // what the program looks up
        std::optional<char16_t> glyph; // whose glyph it should get
    };
    struct Case {
        const char* name;
        GlyphLayout layout;
        FormatSettings settings;
        const char* lookup;
        std::vector<Probe> probes;
    };
    const std::vector<Probe> unicodeProbes = {{u'字', u'字'}, {u'A', u'A'},  {u'*', u'*'},     {u'/', u'/'},
                                              {u'\n', {}},    {0xD800, {}},  {u'啊', u'啊'},   {u'9', u'9'},
                                              {u'B', {}},     {0, {}},       {0xFFFF, {}},     {u'8', {}},
                                              {0x15B57, {}},  {0x1F600, {}}, {0xFFFFFFFFu, {}}};
    FormatSettings drawn;
    drawn.own["--c-drawings"] = "";
    FormatSettings storage = drawn;
    storage.own["--c-progmem"] = "";
    storage.own["--c-section"] = ".rodata.myfont";
    storage.defaultChar = u'*';
    storage.advance = AdvanceMode::Ink;
    storage.baseline = 7;
    FormatSettings gb2312;
    gb2312.own["--c-index"] = "gb2312";
    gb2312.own["--c-section"] = ".rodata.gb2312"; // a section without program memory
    const Case cases[] = {
        {"rows", {}, drawn, "myfont_glyph", unicodeProbes},
        {"inverted pages",
         {ScanLayout::Pages, BitOrder::Lsb, Ink::Zero},
         drawn,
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
        FormatSettings settings = c.settings;
        settings.name = "myfont";
        ASSERT_TRUE(writeC(result, "my font.c", settings).ok());
        ASSERT_TRUE(std::filesystem::exists(dir / "my font.h"));
        std::vector<std::uint32_t> probes;
        std::string expected;
        for (const Probe& probe : c.probes) {
            probes.push_back(probe.code);
            expected += probe.glyph ? hexText(laidOut(*probe.glyph, c.layout)) + "\n" : "-\n";
        }
        const std::string main = probeProgram("my font.h", c.lookup, "MYFONT_GLYPH_BYTES", probes);
        test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
        for (const Compiler& compiler : kHostCompilers) {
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

// The glyphs of a run of ideographs from U+4E00, `count` of them.
std::u16string ideographs(std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += static_cast<char16_t>(0x4E00 + i);
    }
    return text;
}

// A glyph table over 32,767 bytes: its size is an unsigned long, worked out by Quillet (COUNT *
// GLYPH_BYTES overflows where int has 16 bits); without --c-progmem the notes say it passes 32 KB, with
// it the table is split into arrays of at most 32,767 bytes that the header does not name.
TEST_F(CFormatTest, LargeTablesAreSizedAndSplit) {
    ExtractionResult result = extract(16, 16, ideographs(3000));
    const CFiles plain = formatC(result, "big");
    EXPECT_NE(plain.header.find("#define BIG_TABLE_BYTES 96000UL\n"), std::string::npos);
    EXPECT_NE(plain.header.find("extern const uint8_t big_glyphs[BIG_TABLE_BYTES];\n"), std::string::npos);
    EXPECT_EQ(plain.header.find("BIG_COUNT * BIG_GLYPH_BYTES"), std::string::npos);
    ASSERT_EQ(plain.notes.size(), 1u);
    EXPECT_NE(plain.notes[0].find("96000 字节, 超过 32 KB"), std::string::npos) << plain.notes[0];
    EXPECT_NE(plain.notes[0].find("--c-progmem"), std::string::npos) << plain.notes[0];

    FormatSettings progmem;
    progmem.own["--c-progmem"] = "";
    const CFiles split = formatC(result, "big", progmem);
    // Split, but past what pgm_read_byte reaches on AVR: 96,000 + 6,000 bytes.
    ASSERT_EQ(split.notes.size(), 1u);
    EXPECT_NE(split.notes[0].find("102000 字节, 超过 64 KB"), std::string::npos) << split.notes[0];
    EXPECT_NE(split.header.find("#define BIG_TABLE_BYTES 96000UL\n"), std::string::npos);
    EXPECT_EQ(split.header.find("big_glyphs"), std::string::npos) << split.header;
    // 32,767 / 32 = 1,023 glyphs an array: 1,023 + 1,023 + 954.
    for (const char* array : {"static const uint8_t big_glyphs_0[32736u] BIG_STORAGE = {\n",
                              "static const uint8_t big_glyphs_1[32736u] BIG_STORAGE = {\n",
                              "static const uint8_t big_glyphs_2[30528u] BIG_STORAGE = {\n"}) {
        EXPECT_NE(split.source.find(array), std::string::npos) << array;
    }
    EXPECT_EQ(split.source.find("big_glyphs_3"), std::string::npos);
    EXPECT_EQ(split.source.find("big_glyphs["), std::string::npos);

    // Under 32,768 bytes nothing is split, program memory or not.
    ExtractionResult small = extract(16, 16, ideographs(1023));
    const CFiles whole = formatC(small, "small", progmem);
    EXPECT_TRUE(whole.notes.empty());
    EXPECT_NE(whole.header.find("#define SMALL_TABLE_BYTES 32736UL\n"), std::string::npos);
    EXPECT_NE(whole.header.find("extern const uint8_t small_glyphs[SMALL_TABLE_BYTES];\n"),
              std::string::npos);
    EXPECT_EQ(whole.source.find("small_glyphs_0"), std::string::npos);
}

// On the host, the lookup of a split table finds every glyph, in every array and across their borders,
// and the default glyph wherever it lies; as C99 and as C++.
TEST_F(CFormatTest, SplitTableFindsEveryGlyph) {
    struct Case {
        int width;
        int height;
        std::size_t count;
        char16_t defaultChar;
    };
    // 32 bytes a glyph: 1,023 an array; 27 bytes (9 x 17 in pages): 1,213 an array.
    const Case cases[] = {{16, 16, 3000, 0x4E00 + 2500}, {9, 17, 2500, 0x4E00 + 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const GlyphLayout layout{ScanLayout::Pages, BitOrder::Lsb, Ink::One};
        ExtractionResult result = extract(c.width, c.height, ideographs(c.count), layout);
        FormatSettings settings;
        settings.name = "font";
        settings.own["--c-progmem"] = "";
        settings.defaultChar = c.defaultChar;
        auto notes = writeC(result, "font.c", settings);
        ASSERT_TRUE(notes.ok()) << notes.error().message;
        ASSERT_NE(test::readWholeText(dir / "font.c").find("font_glyphs_1["), std::string::npos);

        std::vector<std::uint32_t> probes;
        std::string expected;
        for (std::size_t i = 0; i < c.count; ++i) {
            probes.push_back(0x4E00 + static_cast<std::uint32_t>(i));
            expected += hexText(laidOut(static_cast<char16_t>(0x4E00 + i), layout)) + "\n";
        }
        const std::string defaultGlyph = hexText(laidOut(c.defaultChar, layout)) + "\n";
        for (std::uint32_t absent : {0x4DFFu, 0x4E00u + static_cast<std::uint32_t>(c.count), 0x14E00u}) {
            probes.push_back(absent);
            expected += defaultGlyph;
        }
        const std::string main = probeProgram("font.h", "font_glyph_or_default", "FONT_GLYPH_BYTES", probes);
        test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
        for (const Compiler& compiler : kHostCompilers) {
            if (!haveCompiler(compiler.name)) {
                GTEST_SKIP() << "no " << compiler.name;
            }
            std::string out;
            ASSERT_EQ(compileAndRun(compiler.name, compiler.flags, {dir / "main.c", dir / "font.c"},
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
TEST_F(CFormatTest, ProgramMemoryOnAvr) {
    if (!haveCompiler("avr-gcc")) {
        GTEST_SKIP() << "no avr-gcc (Debian: gcc-avr avr-libc)";
    }
    ExtractionResult result = extract(16, 16, ideographs(300));
    const std::string main = "#include \"font.h\"\nvolatile uint8_t sink;\nint main(void)\n{\n"
                             "    const uint8_t *glyph = font_glyph_or_default(0x4e01u);\n    uint8_t i;\n"
                             "    for (i = 0; i < FONT_GLYPH_BYTES; ++i) {\n"
                             "        sink = FONT_READ_BYTE(glyph + i);\n    }\n    return 0;\n}\n";
    test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
    for (bool progmem : {true, false}) {
        SCOPED_TRACE(progmem ? "program memory" : "RAM");
        FormatSettings settings;
        settings.name = "font";
        if (progmem) {
            settings.own["--c-progmem"] = "";
        }
        settings.defaultChar = u'\x4E00';
        ASSERT_TRUE(writeC(result, "font.c", settings).ok());
        const std::string command = "avr-gcc -mmcu=atmega328p -Os -std=c99 -Wall -Wextra -Werror -pedantic " +
                                    quoted(dir / "main.c") + " " + quoted(dir / "font.c") + " -o " +
                                    quoted(dir / "prog.elf") + " > " + quoted(dir / "avr.log") +
                                    " 2>&1 && avr-size -A " + quoted(dir / "prog.elf") + " > " +
                                    quoted(dir / "size.txt");
        const int status = std::system(command.c_str());
        if (!progmem) {
            // Linked or not, the tables are in RAM: the linker may refuse the data outright.
            if (status == 0) {
                EXPECT_GE(sectionSize(test::readWholeText(dir / "size.txt"), ".data"), 9600u);
            }
            continue;
        }
        ASSERT_EQ(status, 0) << test::readWholeText(dir / "avr.log");
        const std::string listing = test::readWholeText(dir / "size.txt");
        EXPECT_LT(sectionSize(listing, ".data"), 64u) << listing;
        EXPECT_GE(sectionSize(listing, ".text"), 9600u + 600u) << listing;
    }
}

// Where avr-gcc is installed: a table of 3,000 glyphs of 16 x 16 (96,000 bytes) with --c-progmem
// compiles under the strict flags for the ATmega2560 and the ATmega1284P, whose int has 16 bits and
// which refuse any object over 32,767 bytes, and no object it defines is larger.
TEST_F(CFormatTest, LargeTableOnAvr) {
    if (!haveCompiler("avr-gcc")) {
        GTEST_SKIP() << "no avr-gcc (Debian: gcc-avr avr-libc)";
    }
    ExtractionResult result = extract(16, 16, ideographs(3000));
    FormatSettings settings;
    settings.name = "font";
    settings.own["--c-progmem"] = "";
    settings.defaultChar = u'\x4E00';
    ASSERT_TRUE(writeC(result, "font.c", settings).ok());
    const std::string main =
        "#include \"font.h\"\nvolatile uint8_t sink;\nint main(void)\n{\n"
        "    const uint8_t *glyph = font_glyph_or_default(0x4e01u + sink);\n    uint8_t i;\n"
        "    for (i = 0; i < FONT_GLYPH_BYTES; ++i) {\n"
        "        sink = FONT_READ_BYTE(glyph + i);\n    }\n"
        "    return FONT_TABLE_BYTES > 65535UL ? 0 : 1;\n}\n";
    test::writeBytes(dir / "main.c", Bytes(main.begin(), main.end()));
    for (const char* mcu : {"atmega2560", "atmega1284p"}) {
        SCOPED_TRACE(mcu);
        const auto object = dir / "font.o";
        const std::string flags =
            std::string("avr-gcc -mmcu=") + mcu + " -Os -std=c99 -Wall -Wextra -Werror -pedantic";
        const std::string command =
            flags + " -c " + quoted(dir / "font.c") + " -o " + quoted(object) + " > " +
            quoted(dir / "avr.log") + " 2>&1 && " + flags + " " + quoted(dir / "main.c") + " " +
            quoted(object) + " -o " + quoted(dir / "prog.elf") + " >> " + quoted(dir / "avr.log") +
            " 2>&1 && avr-size -A " + quoted(dir / "prog.elf") + " > " + quoted(dir / "size.txt") +
            " && avr-nm -S " + quoted(object) + " > " + quoted(dir / "objects.txt");
        ASSERT_EQ(std::system(command.c_str()), 0) << test::readWholeText(dir / "avr.log");
        const std::string listing = test::readWholeText(dir / "size.txt");
        EXPECT_LT(sectionSize(listing, ".data"), 64u) << listing;
        EXPECT_GE(sectionSize(listing, ".text"), 96000u + 6000u) << listing;
        const auto objects = objectSizes(test::readWholeText(dir / "objects.txt"));
        std::size_t glyphBytes = 0;
        for (const auto& [name, size] : objects) {
            EXPECT_LE(size, 32767u) << name;
            glyphBytes += name.rfind("font_glyphs_", 0) == 0 ? size : 0;
        }
        EXPECT_EQ(glyphBytes, 96000u);
    }
}

// Where SDCC is installed, the same table compiles for the 8051 (large model) and the STM8, whose int
// has 16 bits.
TEST_F(CFormatTest, LargeTableOnSdcc) {
    if (!haveCompiler("sdcc")) {
        GTEST_SKIP() << "no sdcc: the 8051 and STM8 compilations are left out";
    }
    ExtractionResult result = extract(16, 16, ideographs(3000));
    FormatSettings settings;
    settings.name = "font";
    settings.own["--c-progmem"] = "";
    ASSERT_TRUE(writeC(result, "font.c", settings).ok());
    for (const char* target : {"-mmcs51 --model-large", "-mstm8"}) {
        SCOPED_TRACE(target);
        const std::string command = std::string("sdcc ") + target + " --std-c99 -c " +
                                    quoted(dir / "font.c") + " -o " + quoted(dir / "font.rel") + " > " +
                                    quoted(dir / "sdcc.log") + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << test::readWholeText(dir / "sdcc.log");
    }
}

// Where arm-none-eabi-gcc is installed: the files compile for a Cortex-M0 under the strict flags, and
// --c-section puts both tables into the section named.
TEST_F(CFormatTest, SectionOnCortexM0) {
    if (!haveCompiler("arm-none-eabi-gcc")) {
        GTEST_SKIP() << "no arm-none-eabi-gcc (Debian: gcc-arm-none-eabi)";
    }
    ExtractionResult result = extract(12, 12, u"字体测试ABC");
    FormatSettings settings = withAdvance(AdvanceMode::Ink);
    settings.name = "font";
    settings.own["--c-section"] = ".rodata.quillet_font";
    ASSERT_TRUE(writeC(result, "font.c", settings).ok());
    const auto object = dir / "font.o";
    const std::string command =
        "arm-none-eabi-gcc -mcpu=cortex-m0 -mthumb -Os -std=c99 -Wall -Wextra -Werror -pedantic -c " +
        quoted(dir / "font.c") + " -o " + quoted(object) + " > " + quoted(dir / "arm.log") +
        " 2>&1 && arm-none-eabi-size -A " + quoted(object) + " > " + quoted(dir / "size.txt");
    ASSERT_EQ(std::system(command.c_str()), 0) << test::readWholeText(dir / "arm.log");
    const std::string listing = test::readWholeText(dir / "size.txt");
    // 7 codes (14 bytes, padded to 16 for the glyphs' alignment at most), 7 glyphs of 24 bytes, 7 advances.
    EXPECT_GE(sectionSize(listing, ".rodata.quillet_font"), 14u + 7 * 24 + 7) << listing;
}

// What the table leaves out is said: control characters and surrogate halves, characters without a
// GB2312 code; blank glyphs of characters that are no spaces are listed for every output.
TEST_F(CFormatTest, WhatIsLeftOutIsSaid) {
    ExtractionResult result = extract(8, 8, u"A\x01\xD800\x3000\x20AC");
    auto unicodeNotes = writeC(result, "a.c");
    ASSERT_TRUE(unicodeNotes.ok());
    ASSERT_EQ(unicodeNotes->size(), 1u);
    EXPECT_EQ((*unicodeNotes)[0], "C 文件不收控制字符和代理项, 略去 2 个: U+0001, U+D800");
    FormatSettings gb2312;
    gb2312.own["--c-index"] = "gb2312";
    auto gbNotes = writeC(result, "a.c", gb2312);
    ASSERT_TRUE(gbNotes.ok());
    ASSERT_EQ(gbNotes->size(), 2u);
    EXPECT_EQ((*gbNotes)[0], "C 文件不收控制字符和代理项, 略去 2 个: U+0001, U+D800");
    EXPECT_EQ((*gbNotes)[1], "1 个字符没有 GB2312 编码, 不在 C 文件中: U+20AC");

    EXPECT_FALSE(blankGlyphWarning(result).has_value()); // the test library has ink everywhere
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        std::fill_n(result.glyphs.begin() + static_cast<std::ptrdiff_t>(i * result.geometry.glyphSize),
                    result.geometry.glyphSize, std::uint8_t{0});
    }
    // The ideographic space is blank by nature, the control character and the surrogate half are none.
    EXPECT_EQ(blankGlyphWarning(result), std::optional<std::string>("2 个字符没有字形: U+0041, U+20AC"));
}

TEST_F(CFormatTest, RefusesWhatCannotBeWritten) {
    ExtractionResult empty;
    EXPECT_EQ(writeC(empty, "a.c").error().message, msg::kConvertFirst);
    ExtractionResult result = extract(8, 8, u"A");
    EXPECT_FALSE(writeC(result, "a.h").ok());
    EXPECT_FALSE(writeC(result, "a\".c").ok());
    EXPECT_FALSE(writeC(result, "a?\?=.c").ok());
    EXPECT_TRUE(cHeaderPath(dir / "a??.c").ok()); // no trigraph
    for (const char* name : {"1a", "SIZE", "a-b"}) {
        FormatSettings settings;
        settings.name = name;
        auto written = writeC(result, "a.c", settings);
        ASSERT_FALSE(written.ok()) << name;
        EXPECT_EQ(written.error().kind, ErrorKind::Usage) << name;
    }
    // A section name that would end the attribute is refused as the option and as a setting.
    FormatSettings badSection;
    const FormatOption* section = findFormatOption("--c-section");
    ASSERT_NE(section, nullptr);
    EXPECT_FALSE(section->apply(badSection, "--c-section", "x\")))").ok());
    badSection.own["--c-section"] = "x\"))) int y; //";
    EXPECT_FALSE(writeC(result, "a.c", badSection).ok());
    // A default character the extraction lacks, or one the table leaves out.
    FormatSettings absentDefault;
    absentDefault.defaultChar = u'B';
    auto absent = writeC(result, "a.c", absentDefault);
    ASSERT_FALSE(absent.ok());
    EXPECT_NE(absent.error().message.find("默认字符 U+0042 不在"), std::string::npos)
        << absent.error().message;
    ExtractionResult withEuro = extract(8, 8, u"A\x20AC");
    absentDefault.defaultChar = u'\x20AC';
    absentDefault.own["--c-index"] = "gb2312";
    EXPECT_EQ(writeC(withEuro, "a.c", absentDefault).error().message, "默认字符 U+20AC 不在 C 文件的字符中");
    ExtractionResult controls = extract(8, 8, u"\x01\x02");
    EXPECT_EQ(writeC(controls, "a.c").error().message, "没有可写入 C 文件的字符");
    // A library of no dots is refused before any extraction; a result of no dots is refused all the same.
    test::TestLibrary(0, 8).write(dir / "blank.bin");
    SelectedLibrary blankLibrary;
    EXPECT_FALSE(selectLibrary(blankLibrary, dir / "blank.bin").ok());
    ExtractionResult blank;
    blank.codes = {u'A'};
    blank.geometry = GlyphGeometry{0, 8, 0, 0};
    EXPECT_FALSE(writeC(blank, "a.c").ok());
    EXPECT_FALSE(std::filesystem::exists(dir / "a.c"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.h"));
}

} // namespace
} // namespace quillet

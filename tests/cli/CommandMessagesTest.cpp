// What the commands tell the user where an input is odd: a face name with control characters, an
// argument too many after "--", a standard output that fails under diff, text that does not decode
// cleanly, a .hex file as editors leave it, and a library whose font is a relative path.

#include "CliRun.h"
#include "Commands.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quillet::cli {
namespace {

using test::TempDir;
using test::TestLibrary;
using test::writeBytes;

// Binary mode keeps "\r\n" and byte order marks exactly as given. The temporary stream closes at
// the end of the statement, so the text is on disk before a command opens the file.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CommandMessagesTest, FaceNamesReachTheTerminalEscaped) {
    TempDir dir;
    TestLibrary evil(8, 8);
    // Holds an escape sequence that would clear a terminal, a line feed, and U+0085, a control
    // character above ASCII. The last escape ends at the 'n', which is no hex digit.
    evil.faceName = u"Evil\x1B[2J\n\x85name";
    writeBytes(dir / "evil.bin", evil.bytes());
    writeBytes(dir / "plain.bin", TestLibrary(8, 8).bytes());

    const RunResult info = run({"info", (dir / "evil.bin").string()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("字体名称: Evil\\x1B[2J\\x0A\\u0085name\n"), std::string::npos) << info.out;

    const RunResult diff = run({"diff", (dir / "evil.bin").string(), (dir / "plain.bin").string()});
    // Status 1 means that the libraries differ, not that the command failed.
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_NE(diff.out.find("Evil\\x1B[2J\\x0A\\u0085name ≠ 宋体"), std::string::npos) << diff.out;
    // Both streams of both commands are searched for the raw ESC byte and for C2 85, the UTF-8
    // form of U+0085.
    for (const std::string& said : {info.out, info.err, diff.out, diff.err}) {
        EXPECT_EQ(said.find('\x1B'), std::string::npos);
        EXPECT_EQ(said.find("\xC2\x85"), std::string::npos);
    }
}

TEST(CommandMessagesTest, AnArgumentTooManyIsNamedAlsoAfterDoubleDash) {
    TempDir dir;
    const std::string lib = (dir / "lib.bin").string();
    writeBytes(lib, TestLibrary(8, 8).bytes());
    // A valid glyph for 8x16: 32 hex digits are 16 rows of one byte. The import case therefore has
    // nothing wrong with it but the extra argument.
    writeText(dir / "a.hex", "0041:00000000183C66C3C3FFC3C3C3C30000\n");
    const std::string out = (dir / "out").string();
    const std::vector<std::vector<std::string>> cases = {
        {"info", lib, "--", "extra"},
        {"info", lib, "extra"},
        {"sheet", lib, "-o", out, "--", "extra"},
        {"export", lib, "--bdf", out, "--", "extra"},
        {"import", (dir / "a.hex").string(), "--size", "8x16", "-o", out, "--", "extra"},
        {"diff", lib, lib, "--", "extra"},
        {"extract", lib, "--text", "A", "--", "extra"},
        {"generate", "--size", "0x0", "-o", out, "--", "extra"},
    };
    // Each case must end as a usage error that names both the command and the argument. The output
    // path must still be absent afterwards, so the count has to be checked before an output file
    // is created.
    for (const auto& args : cases) {
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("quillet " + args[0] + ": 多余的参数 extra"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << args[0];
    }
}

TEST(CommandMessagesTest, DiffSaysTroubleWithTwoWhenStandardOutputFails) {
    TempDir dir;
    writeBytes(dir / "a.bin", TestLibrary(8, 8).bytes());
    TestLibrary other(8, 8);
    // Eight bytes are one 8 x 8 record; this one sets every pixel of U+0041.
    other.records[0x41] = std::vector<std::uint8_t>(8, 0xFF);
    writeBytes(dir / "b.bin", other.bytes());
    // The first round compares a library with itself, the second with a different one. Both must
    // end in 2, since neither "same" nor "different" may be reported when the result could not be
    // written.
    for (const char* second : {"a.bin", "b.bin"}) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        // With badbit set beforehand every write to the stream fails, so no full disk or closed
        // pipe is needed.
        out.setstate(std::ios::badbit);
        CommandStreams io{in, out, err, false};
        const std::vector<std::string> args{"diff", (dir / "a.bin").string(), (dir / second).string()};
        EXPECT_EQ(runCommandLine(args, io), 2) << second;
        EXPECT_NE(err.str().find("无法写入标准输出"), std::string::npos) << err.str();
    }
}

TEST(CommandMessagesTest, TextThatDoesNotDecodeCleanlyIsToldTheSameWayEverywhere) {
    TempDir dir;
    const std::string lib = (dir / "lib.bin").string();
    writeBytes(lib, TestLibrary(8, 8).bytes());

    // The byte FF occurs nowhere in valid UTF-8. Bytes are counted from 1, so after "A" it is the
    // second. The command still succeeds, with U+FFFD in its place.
    const RunResult sheet = run({"sheet", lib, "--text", "A\xFF", "-o", (dir / "t.png").string()});
    EXPECT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_NE(sheet.err.find("警告: --text 的第 2 个字节起不是有效的 UTF-8, 已按 U+FFFD 画出"),
              std::string::npos)
        << sheet.err;
    // The wording matches that of sheet except for the last verb, which says extracted instead of
    // drawn.
    const RunResult extract = run({"extract", lib, "--text", "A\xFF"});
    EXPECT_NE(extract.err.find("警告: --text 的第 2 个字节起不是有效的 UTF-8, 已按 U+FFFD 提取"),
              std::string::npos)
        << extract.err;

    // UTF-16 with its mark and one byte too many: the units are read, the last byte is dropped and told
    // as what it is.
    writeBytes(dir / "odd.txt", {0xFF, 0xFE, 'A', 0, 'B', 0, 'C'});
    // The mark takes bytes 1 and 2, A takes 3 and 4, B takes 5 and 6, which leaves 'C' alone as
    // byte 7.
    const RunResult odd = run({"extract", lib, "--text-file", (dir / "odd.txt").string()});
    EXPECT_EQ(odd.status, 0) << odd.err;
    EXPECT_NE(odd.err.find("odd.txt 的第 7 个字节是 UTF-16 文本末尾多出的单个字节"), std::string::npos)
        << odd.err;
    // The text was read as UTF-16, so a complaint about UTF-8 would mislead the user.
    EXPECT_EQ(odd.err.find("UTF-8"), std::string::npos) << odd.err;
    EXPECT_NE(odd.out.find("//0041"), std::string::npos);
    EXPECT_NE(odd.out.find("//0042"), std::string::npos);
}

TEST(CommandMessagesTest, DrawingWithAByteOrderMarkIsTheDrawing) {
    TempDir dir;
    const std::string lib = (dir / "lib.bin").string();
    // Two rows of eight pixels, the exact size of the drawing below.
    writeBytes(lib, TestLibrary(8, 2).bytes());
    const std::string drawing = "#......#\n.######.\n";
    writeText(dir / "bom.txt", "\xEF\xBB\xBF" + drawing);
    // The same marked drawing comes once from a file and once from standard input, which "-"
    // selects; the second argument of run() supplies that input.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"put", lib, "A", (dir / "bom.txt").string()}, {"put", lib, "B", "-"}}) {
        const RunResult put = run(args, "\xEF\xBB\xBF" + drawing);
        EXPECT_EQ(put.status, 0) << put.err;
    }
    for (const char* code : {"A", "B"}) {
        const RunResult shown = run({"show", lib, code});
        // The leading line feed ties the first row to the start of a line, so a drawing shifted or
        // preceded by leftovers of the mark would not match.
        EXPECT_NE(shown.out.find("\n" + drawing), std::string::npos) << shown.out;
    }
}

TEST(CommandMessagesTest, HexFilesAsEditorsLeaveThem) {
    TempDir dir;
    const std::string glyph = "00000000183C66C3C3FFC3C3C3C30000";
    struct Case {
        std::string text;
        std::string told;
    };
    // The mark and "0041:" are separate literals because a hex escape takes in every hex digit
    // that follows it. In the repeat cases, neighbouring codes are joined into a range,
    // U+0041-U+0042, while U+0041 and U+0043 have a gap between them and are listed singly.
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "0041:" +
             glyph + "\n",
         "已导入 1 个字形"},
        {"0041:" + glyph + "  \t\n0042:" + glyph + " \r\n", "已导入 2 个字形"},
        // Codes given three and two times are two codes repeated, listed in code order.
        {"0042:" + glyph + "\n0041:" + glyph + "\n0042:" + glyph + "\n0042:" + glyph + "\n0041:" + glyph +
             "\n",
         "2 个字符码重复出现, 以最后一次为准: U+0041-U+0042"},
        {"0043:" + glyph + "\n0041:" + glyph + "\n0043:" + glyph + "\n0041:" + glyph + "\n",
         "2 个字符码重复出现, 以最后一次为准: U+0041, U+0043"},
    };
    // Every round writes over the same .hex file and the same library, so import must also accept
    // an output that already exists.
    for (const Case& c : cases) {
        writeText(dir / "f.hex", c.text);
        const RunResult r =
            run({"import", (dir / "f.hex").string(), "--size", "8x16", "-o", (dir / "lib.bin").string()});
        EXPECT_EQ(r.status, 0) << r.err;
        // The two streams are joined because the expected text may be a result or a warning.
        EXPECT_NE((r.out + r.err).find(c.told), std::string::npos) << r.out << r.err;
    }
    // A space inside the digits is still no digit.
    writeText(dir / "f.hex", "0041:" + glyph.substr(0, 16) + " " + glyph.substr(16) + "\n");
    // The digits still number 32, split after the 16th. Only white space at the end of a line is
    // forgiven, and the status is 1 for bad content, not 2 for usage.
    const RunResult inner =
        run({"import", (dir / "f.hex").string(), "--size", "8x16", "-o", (dir / "lib.bin").string()});
    EXPECT_EQ(inner.status, 1);
}

// A library made with --font ./FILE records the path as typed; export reads it against the library's
// folder, so the base line is the font's wherever export runs.
TEST(CommandMessagesTest, ExportFindsARelativeFontFileFromAnyFolder) {
    const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The test depends on a font installed on the system, so where it is absent the test is
    // skipped and does not fail.
    if (!std::filesystem::exists(font)) {
        GTEST_SKIP() << "no " << font;
    }
    TempDir dir;
    std::filesystem::create_directory(dir / "fonts");
    std::filesystem::create_directory(dir / "elsewhere");
    std::filesystem::copy_file(font, dir / "fonts" / "d.ttf");
    TestLibrary library(16, 16);
    library.faceName = u"./d.ttf";
    writeBytes(dir / "fonts" / "lib.bin", library.bytes());

    // The current folder belongs to the whole process; unless it is put back, later tests would
    // start in one of this test's folders.
    const std::filesystem::path start = std::filesystem::current_path();
    std::vector<std::string> said;
    // From "fonts" the name ./d.ttf would resolve against the current folder as well. From
    // "elsewhere" no such file exists, so only the library's own folder leads to the font.
    for (const char* folder : {"fonts", "elsewhere"}) {
        std::filesystem::current_path(dir / folder);
        const RunResult r = run({"export", (dir / "fonts" / "lib.bin").string(), "--bdf",
                                 (dir / (std::string(folder) + ".bdf")).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        // Only the text from the ascent onward is kept, so differences before it, such as an
        // output name, cannot affect the comparison.
        said.push_back(r.out.substr(r.out.find("(FONT_ASCENT")));
    }
    std::filesystem::current_path(start);
    // Equality alone would also hold if both runs missed the font and fell back to the rule, which
    // gives 16 * 7 / 8 = 14; the check after this one rules that out.
    EXPECT_EQ(said[0], said[1]);
    // The font's own base line (13 for DejaVu Sans in a 16-dot cell), not the rule's 7/8 of the cell.
    EXPECT_EQ(said[0].find("FONT_ASCENT 14,"), std::string::npos) << said[0];
}

} // namespace
} // namespace quillet::cli

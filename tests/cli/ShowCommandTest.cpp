/*
 * Checks the text that show prints for records whose bytes are known, the ways a code may be
 * written on the command line, and the refusals. A fixture writes one small library before each
 * test, with one glyph that keeps to its 12 columns and one that has ink in the padding. Output
 * and errors are captured separately, so a refusal can be shown to print nothing on standard
 * output.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Messages.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>
#include <sstream>

namespace quillet::cli {
namespace {

using test::makeLibrary;
using test::putRecord;
using test::TempDir;
using test::writeBytes;

class ShowCommandTest : public ::testing::Test {
protected:
    ShowCommandTest() {
        // 12 × 4: two bytes a row, columns 12..15 are padding.
        std::vector<std::uint8_t> bytes = makeLibrary(12, 4);
        // Two bytes make a row: 0x00 0x10 is column 11, the last real one, and 0xFF 0xF0 a full
        // row. The next glyph has ink just in the padding, at column 15 of row 0 (0x01) and column
        // 12 of row 3 (0x08).
        putRecord(bytes, 12, 4, 0x5B57, {0x80, 0x00, 0x00, 0x10, 0xFF, 0xF0, 0x00, 0x00});
        putRecord(bytes, 12, 4, 0x554A, {0x00, 0x01, 0, 0, 0, 0, 0x00, 0x08});
        writeBytes(path, bytes);
    }

    TempDir dir;
    // Initialised from dir, so it must stay declared after it. Both are ready before the
    // constructor's body writes the file.
    std::filesystem::path path = dir / "lib.bin";
};

// The three codes also show the layout: a blank line between glyphs but none after the last, and a
// bare heading for U+000A, whose character would break the line.
TEST_F(ShowCommandTest, PrintsEachGlyphUnderItsCode) {
    RunResult r = run({"show", path.string(), "字", "--gb2312", "B0A1", "U+000A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "U+5B57 字\n"
                     "#...........\n"
                     "...........#\n"
                     "############\n"
                     "............\n"
                     "\n"
                     "U+554A 啊\n" // padding ink: every row shows its padding
                     "............|...#\n"
                     "............|....\n"
                     "............|....\n"
                     "............|#...\n"
                     "\n"
                     "U+000A\n"
                     "............\n"
                     "............\n"
                     "............\n"
                     "............\n");
}

TEST_F(ShowCommandTest, CodeForms) {
    const std::string expected = run({"show", path.string(), "字"}).out;
    // Every form of the one code grammar, as --range takes it too: "5B57" is no longer refused.
    for (std::string code : {"U+5B57", "u+5b57", "0x5B57", "5B57", "5b57", "--gb2312=D7D6"}) {
        RunResult r = run({"show", path.string(), code});
        EXPECT_EQ(r.status, 0) << code << r.err;
        EXPECT_EQ(r.out, expected) << code;
    }
    // The lengths are in bytes: the quotation mark takes three in UTF-8, so its heading is 6 + 1 +
    // 3 + 1 = 11 long, while the one for 'A' below is 9.
    EXPECT_EQ(run({"show", path.string(), "--gb2312", "A1B0"}).out.substr(0, 11), "U+201C “\n");
    for (std::string code : {"0041", "41", "U+0041", "0x41", "A"}) {
        RunResult r = run({"show", path.string(), code});
        EXPECT_EQ(r.status, 0) << code << r.err;
        EXPECT_EQ(r.out.substr(0, 9), "U+0041 A\n") << code;
    }
}

// The library is the first argument that is neither an option nor an option's value, even after a
// --gb2312. Codes of both kinds keep their command-line order, and the repeated U+0041 is printed
// twice.
TEST_F(ShowCommandTest, RepeatedGb2312KeepsItsPlaceAmongTheCodes) {
    RunResult r = run({"show", "--gb2312", "D7D6", path.string(), "0x41", "--gb2312=B0A1", "41"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> heads;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Rows consist of '.', '#' and '|', so this prefix picks out the headings.
        if (line.starts_with("U+")) {
            heads.push_back(line);
        }
    }
    EXPECT_EQ(heads, (std::vector<std::string>{"U+5B57 字", "U+0041 A", "U+554A 啊", "U+0041 A"}));
}

TEST_F(ShowCommandTest, UsageErrorsAndRefusedLibraries) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    writeBytes(dir / "not.bin", {'X', 'N'});
    const Case cases[] = {
        {{"show"}, 2, "需要一个字库文件"},
        {{"show", path.string()}, 2, "需要至少一个字符码"},
        {{"show", path.string(), "字体"}, 2, "字体"},
        {{"show", path.string(), "U+10000"}, 2, "U+10000"},
        {{"show", path.string(), "--gb2312", "12345"}, 2, "长度大于4！"},
        {{"show", path.string(), "--gb2312", "12G"}, 2, "非法数据!"},
        {{"show", path.string(), "--gb2312"}, 2, "--gb2312"},
        {{"show", path.string(), "--size", "8"}, 2, "--size"},
        {{"show", (dir / "not.bin").string(), "A"}, 1, msg::kNotALibrary},
        {{"show", (dir / "missing.bin").string(), "A"}, 1, "missing.bin"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ShowCommandTest, TruncatedLibraryShowsEmptyDotsWithAWarning) {
    // The third argument is the number of records, here codes 0 to 0x40, so the two bytes appended
    // next begin the record of 0x41. Its other six bytes are absent and print as dots; the status
    // stays 0.
    std::vector<std::uint8_t> bytes = makeLibrary(12, 4, 0x41);
    bytes.insert(bytes.end(), {0xFF, 0xF0}); // the first row of 'A'
    writeBytes(dir / "short.bin", bytes);
    RunResult r = run({"show", (dir / "short.bin").string(), "A"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "U+0041 A\n############\n............\n............\n............\n");
    EXPECT_NE(r.err.find("警告"), std::string::npos);
}

} // namespace
} // namespace quillet::cli

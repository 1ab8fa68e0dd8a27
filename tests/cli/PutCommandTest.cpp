/*
 * Runs put on small libraries in a temporary folder and compares the whole file afterwards, so a
 * stray byte outside the addressed record fails a test just as a wrong byte inside it does.
 * Drawings arrive on standard input, the second argument of run, or from a named file; show
 * supplies them for the round trip. Refusals exit with 2 for a bad command line or drawing and 1
 * for a file that cannot serve.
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
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// 12 × 12 with ink in the padding of 字 and a clean 啊.
std::vector<std::uint8_t> sampleLibrary() {
    std::vector<std::uint8_t> bytes = makeLibrary(12, 12);
    std::vector<std::uint8_t> zi(24, 0);
    // A row of 12 pixels takes two bytes, leftmost pixel in the highest bit, so 0x01 in the second
    // byte is column 15, past the last real column 11. Bytes 12 and 13 are row 6, fully inked by
    // 0xFF 0xF0.
    zi[0] = 0x80;
    zi[1] = 0x01;
    zi[12] = 0xFF;
    zi[13] = 0xF0;
    putRecord(bytes, 12, 12, 0x5B57, zi);
    putRecord(bytes, 12, 12, 0x554A, std::vector<std::uint8_t>(24, 0x50));
    return bytes;
}

TEST(PutCommandTest, ShowThenPutLeavesTheLibraryByteIdentical) {
    TempDir dir;
    const std::vector<std::uint8_t> original = sampleLibrary();
    writeBytes(dir / "lib.bin", original);
    const std::string lib = (dir / "lib.bin").string();
    // 字 has ink in its padding, which a round trip of just the 12 visible columns would lose;
    // U+0000 and 0xFFFF are the first and last records. The heading that show prints is piped in
    // too, so put must accept it.
    for (std::string code : {"字", "啊", "U+0000", "0xFFFF"}) {
        RunResult shown = run({"show", lib, code});
        ASSERT_EQ(shown.status, 0) << shown.err;
        RunResult put = run({"put", lib, code}, shown.out);
        EXPECT_EQ(put.status, 0) << code << put.err;
        EXPECT_EQ(put.out, std::string(msg::kSaveSucceeded) + "\n");
        EXPECT_EQ(readBytes(dir / "lib.bin"), original) << code;
    }
    // The same through a file.
    writeBytes(dir / "zi.txt", [&] {
        std::string text = run({"show", lib, "字"}).out;
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    EXPECT_EQ(run({"put", lib, "字", (dir / "zi.txt").string()}).status, 0);
    EXPECT_EQ(readBytes(dir / "lib.bin"), original);
}

TEST(PutCommandTest, WritesTheDrawingIntoTheRecord) {
    TempDir dir;
    std::vector<std::uint8_t> expected = makeLibrary(12, 2);
    writeBytes(dir / "lib.bin", expected);
    RunResult r = run({"put", (dir / "lib.bin").string(), "B"}, "#..........#\n.#..........|...#\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Column 11 is bit 0x10 of the second byte, hence 0x80 0x10 for the first row. In the second
    // row the part after the bar is padding, and its '#' at column 15 gives 0x01.
    putRecord(expected, 12, 2, 'B', {0x80, 0x10, 0x40, 0x01});
    EXPECT_EQ(readBytes(dir / "lib.bin"), expected);
}

TEST(PutCommandTest, MalformedDrawingIsAUsageErrorAndWritesNothing) {
    TempDir dir;
    const std::vector<std::uint8_t> original = makeLibrary(12, 2);
    writeBytes(dir / "lib.bin", original);
    struct Case {
        std::string drawing;
        std::string line;
    };
    // The reported line counts the heading when there is one: in the first case the short row is
    // the drawing's second but the input's third line. A missing row is reported at the line where
    // it was due.
    const Case cases[] = {
        {"U+0042 B\n#..........#\n.#.........\n", "第 3 行"},
        {"#..........#\n", "第 2 行"},
        {"#..........#\n............\n............\n", "第 3 行"},
        {"#.........o#\n............\n", "第 1 行"},
    };
    for (const Case& c : cases) {
        RunResult r = run({"put", (dir / "lib.bin").string(), "B"}, c.drawing);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        EXPECT_EQ(readBytes(dir / "lib.bin"), original);
    }
}

TEST(PutCommandTest, LibraryTooShortForTheCodeIsRefused) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = makeLibrary(8, 1);
    // At 8 × 1 a record is one byte, so this removes exactly the record of 0xFFFF and leaves that
    // of 0xFFFE as the last byte.
    bytes.pop_back();
    writeBytes(dir / "lib.bin", bytes);
    const std::string lib = (dir / "lib.bin").string();
    RunResult refused = run({"put", lib, "0xFFFF"}, "########\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, std::string(msg::kInvalidSave) + "\n");
    EXPECT_EQ(readBytes(dir / "lib.bin"), bytes);

    RunResult accepted = run({"put", lib, "0xFFFE"}, "########\n");
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    bytes[bytes.size() - 1] = 0xFF;
    EXPECT_EQ(readBytes(dir / "lib.bin"), bytes);
}

TEST(PutCommandTest, UsageAndFileErrors) {
    TempDir dir;
    writeBytes(dir / "lib.bin", makeLibrary(8, 1, 1));
    writeBytes(dir / "not.bin", {'U', 'X'});
    const std::string lib = (dir / "lib.bin").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"put", lib}, 2, "字符码"},
        {{"put", lib, "字体"}, 2, "字体"},
        {{"put", lib, "A", "x", "y"}, 2, "字符码"},
        {{"put", lib, "A", (dir / "missing.txt").string()}, 1, "missing.txt"},
        {{"put", (dir / "not.bin").string(), "A"}, 1, msg::kNotALibrary},
        {{"put", (dir / "missing.bin").string(), "A"}, 1, "missing.bin"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args, "........\n");
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.bin"));
}

} // namespace
} // namespace quillet::cli

// `quillet import` of GNU Unifont .hex files written here: each glyph lands at the offset in its code's
// record, what falls outside the cell is cut and reported, the header names the file, and a broken line
// is refused with its number.

#include "CliRun.h"
#include "LibraryFile.h"
#include "TestLibrary.h"
#include "UnifontHex.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillet::test {
namespace {

// 'A' as Unifont draws it (8 × 16), a 16 × 16 glyph whose first row is full, and one beyond the BMP.
constexpr const char* kHex = "0041:0000000018242442427E424242420000\n"
                             "4E00:FFFF000000000000000000000000000000000000000000000000000000008001\n"
                             "# a comment line, and an empty one\n"
                             "\n"
                             "1F600:00000000000000000000000000000000\r\n";

// Binary mode keeps the line ends as given, so the \r\n line in kHex reaches the importer
// unchanged. The temporary stream closes at the end of the statement, before a command opens the
// file.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the glyph back from the written library, header first because readGlyph needs it. The
// checks are EXPECT, as ASSERT cannot be used in a function that returns a value.
GlyphBitmap glyphOf(const std::filesystem::path& library, std::uint16_t code) {
    auto header = readLibraryHeader(library);
    EXPECT_TRUE(header.ok());
    auto record = readGlyph(library, *header, code);
    EXPECT_TRUE(record.ok());
    return record->glyph;
}

TEST(ImportCommandTest, PlacesEachGlyphAtTheOffsetAndReportsTheClipped) {
    TempDir dir;
    writeText(dir / "tiny-font.hex", kHex);
    // The same text is parsed here to get the source dots for the comparison below. The comment
    // and the empty line give no entry, while U+1F600 does: it is the import that leaves it out.
    auto glyphs = interchange::parseUnifontHex(kHex);
    ASSERT_TRUE(glyphs.ok()) << glyphs.error().message;
    ASSERT_EQ(glyphs->size(), 3u);
    // The width follows from the digits: 32 over 16 rows are two a row, so 8 dots; 64 are four a
    // row, so 16.
    EXPECT_EQ((*glyphs)[0].glyph.width(), 8);
    EXPECT_EQ((*glyphs)[1].glyph.width(), 16);
    EXPECT_EQ((*glyphs)[2].code, U'\U0001F600');

    struct Case {
        std::string size;
        std::string offset;
        int x;
        int y;
        std::string clipped; // "" when nothing is clipped
    };
    // Only lost ink counts as clipped. In 16x12 at 0,-2 the ink of 'A', rows 4 to 13, moves to 2
    // to 11 and fits, while the full first row of U+4E00 moves to -2 and is cut. In 8x8 at -1,-4
    // the ink of 'A' lands on rows 0 to 9, so its last two rows are lost.
    for (const Case& c :
         {Case{"16x16", "0,0", 0, 0, ""}, Case{"24x24", "4,3", 4, 3, ""},
          Case{"16x12", "0,-2", 0, -2, "1 个字形超出 16 × 12 的字形框, 超出部分已裁掉: U+4E00"},
          Case{"12x16", "0,0", 0, 0, "1 个字形超出 12 × 16 的字形框, 超出部分已裁掉: U+4E00"},
          Case{"8x8", "-1,-4", -1, -4, "2 个字形超出 8 × 8 的字形框, 超出部分已裁掉: U+0041, U+4E00"}}) {
        SCOPED_TRACE(c.size + " at " + c.offset);
        const auto out = dir / "lib.bin";
        const cli::RunResult r = cli::run({"import", (dir / "tiny-font.hex").string(), "--size", c.size,
                                           "--offset", c.offset, "-o", out.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("已导入 2 个字形"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("1 个字符超出 U+FFFF"), std::string::npos) << r.err;
        if (c.clipped.empty()) {
            EXPECT_EQ(r.err.find("裁掉"), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find(c.clipped), std::string::npos) << r.err;
        }

        auto header = readLibraryHeader(out);
        ASSERT_TRUE(header.ok());
        const GlyphParams& p = header->params;
        EXPECT_EQ(std::to_string(p.width) + "x" + std::to_string(p.height), c.size);
        EXPECT_EQ(std::to_string(p.xOffset) + "," + std::to_string(p.yOffset), c.offset);
        EXPECT_EQ(p.logFont.faceName(), u"tiny-font");
        // The height is the row count of the source glyphs, not of the cell: it stays 16 for the
        // 24x24 and 8x8 libraries too.
        EXPECT_EQ(p.logFont.lfHeight, 16);
        // The expected length depends on the glyph size alone, however few glyphs were imported.
        EXPECT_EQ(*fileLength(out), libraryFileSize(p.glyphSize));

        // The third glyph is left out: its code does not fit 16 bits, and the cast below would
        // turn 0x1F600 into 0xF600.
        for (const interchange::HexGlyph& g : std::vector(glyphs->begin(), glyphs->begin() + 2)) {
            const GlyphBitmap placed = glyphOf(out, static_cast<std::uint16_t>(g.code));
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < placed.rowStride(); ++x) {
                    // A placed dot is looked up in the source by taking the offset off again: at
                    // 4,3 the dot (4, 3) is the source's (0, 0). The margin asks for positions
                    // outside the source, such as (-4, -3), which must count as blank. A column
                    // from p.width on must be blank even where the source has ink.
                    ASSERT_EQ(placed.dot(x, y), x < p.width && g.glyph.dot(x - c.x, y - c.y))
                        << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(glyphOf(out, 0x42).isBlank());
    }
}

TEST(ImportCommandTest, OtherRowCountsAndRepeatedCodes) {
    TempDir dir;
    // With --rows 8, 16 digits are 8 × 8 and 32 digits 16 × 8; 0041 is given twice and the last wins.
    writeText(dir / "eight.hex",
              "0041:FF00000000000000\n0042:FFFF00000000000000000000000000FF\n0041:00000000000000FF\n");
    const cli::RunResult r = cli::run({"import", (dir / "eight.hex").string(), "--rows", "8", "--size",
                                       "16x8", "-o", (dir / "lib.bin").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 个字符码重复出现, 以最后一次为准: U+0041"), std::string::npos) << r.err;
    // Byte 14 is the left byte of row 7, inked by the second 0041 line. Byte 0 being clear shows
    // that the first line's top row was replaced, not merged.
    EXPECT_EQ(glyphOf(dir / "lib.bin", 0x41).bytes()[14], 0xFF);
    EXPECT_EQ(glyphOf(dir / "lib.bin", 0x41).bytes()[0], 0x00);
    EXPECT_EQ(glyphOf(dir / "lib.bin", 0x42).bytes()[1], 0xFF);
    EXPECT_EQ(glyphOf(dir / "lib.bin", 0x42).bytes()[15], 0xFF);
}

TEST(ImportCommandTest, RefusesBrokenFilesWithTheLineNumber) {
    TempDir dir;
    struct Case {
        std::string text;
        std::string told;
    };
    // The first case has a good line before the bad one, so the number must be that of the faulty
    // line. 110000 has a permitted number of digits and fails on its value. The 1056 digits do
    // divide into 16 rows, 66 digits or 264 dots each, so that line is refused for its length and
    // not for an uneven split.
    for (const Case& c : {
             Case{"0041:00000000183C66C3C3FFC3C3C3C30000\n0042\n", "第 2 行: 缺少 ':'"},
             Case{"41:00000000183C66C3C3FFC3C3C3C30000\n", "第 1 行: 字符码应为 4-6 位十六进制数"},
             Case{"00G1:00000000183C66C3C3FFC3C3C3C30000\n", "第 1 行: 字符码不是十六进制数"},
             Case{"110000:00000000183C66C3C3FFC3C3C3C30000\n", "第 1 行: 字符码超出 U+10FFFF"},
             Case{"0041:00000000183C66C3C3FFC3C3C3C300\n", "第 1 行: 30 位十六进制数不能分成 16 行整字节"},
             Case{"0041:\n", "第 1 行: 0 位十六进制数"},
             Case{"0041:00000000183C66C3C3FFC3C3C3C3000Z\n", "第 1 行: 点阵中有非十六进制字符"},
             Case{"0041:" + std::string(1056, '0') + "\n", "第 1 行: 点阵过长"},
         }) {
        writeText(dir / "bad.hex", c.text);
        const cli::RunResult r = cli::run(
            {"import", (dir / "bad.hex").string(), "--size", "16x16", "-o", (dir / "lib.bin").string()});
        // A fault in the file's content exits with 1; the wrong command lines below exit with 2.
        EXPECT_EQ(r.status, 1) << c.told;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        // The output path is the same for each case, so a library left behind by one of them would
        // fail this check.
        EXPECT_FALSE(std::filesystem::exists(dir / "lib.bin"));
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"import", "x.hex", "-o", "lib.bin"},
             {"import", "x.hex", "--size", "0x16", "-o", "lib.bin"},
             {"import", "x.hex", "--size", "16x16"},
             {"import", "x.hex", "--size", "16x16", "--rows", "65", "-o", "lib.bin"},
         }) {
        EXPECT_EQ(cli::run(args).status, 2) << args[2];
    }
}

} // namespace
} // namespace quillet::test

/*
 * Checks reading and writing of glyph library files against small libraries built in memory and
 * written to a temporary directory. The tests build bytes with libraryBytes, damage or shorten
 * them where needed, write them out, read a header and pass that header to the glyph calls. The
 * record bytes follow a known pattern, so an expected value can be worked out from a record's
 * index and the glyph size. The cases cover refused headers, records past the end of the file, and
 * files that change after their header was read.
 */
#include "LibraryFile.h"
#include "GlyphBitmap.h"
#include "Messages.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A library of `records` records whose bytes, counted from the first record on, run 0, 7, 14, …
std::vector<std::uint8_t> libraryBytes(int width, int height, std::size_t records) {
    // The lambda captures this size by value to turn a record index and a byte index into one
    // running position; the cast then keeps the low 8 bits, so the pattern repeats after 256
    // bytes.
    const std::size_t glyphSize = calcGlyphSize(width, height);
    test::TestLibrary library(width, height, [glyphSize](char16_t code, std::span<std::uint8_t> record) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            record[i] = static_cast<std::uint8_t>((code * glyphSize + i) * 7);
        }
    });
    library.recordCount = records;
    return library.bytes();
}

// 17 dots need 3 bytes per row, and 3 × 20 rows give the 60 bytes expected as the glyph size.
TEST(ReadLibraryHeaderTest, AcceptsConsistentGeometry) {
    TempDir dir;
    writeBytes(dir / "lib.bin", libraryBytes(17, 20, 2));
    auto header = readLibraryHeader(dir / "lib.bin");
    ASSERT_TRUE(header.ok()) << header.error().message;
    EXPECT_EQ(header->params.width, 17);
    EXPECT_EQ(header->params.glyphSize, 60u);
}

// Zero dimensions and zero records still form a valid header; only the calls that need dots refuse
// them, as RequireGlyphsTest checks.
TEST(ReadLibraryHeaderTest, AcceptsAHeaderOnlyFile) {
    TempDir dir;
    writeBytes(dir / "lib.bin", libraryBytes(0, 0, 0));
    EXPECT_TRUE(readLibraryHeader(dir / "lib.bin").ok());
}

// Each case but the two shortest starts from a valid 16 × 16 library and spoils one byte, so the
// refusal can come only from that field. All share one error kind and message, which is why the
// case name is streamed into the assertions.
TEST(ReadLibraryHeaderTest, RefusesWhatItCannotTrust) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> lowerN = libraryBytes(16, 16, 1);
    lowerN[1] = 'n';
    std::vector<std::uint8_t> badRow = libraryBytes(16, 16, 1);
    badRow[20] = 3; // bytesPerRow 3 for width 16
    std::vector<std::uint8_t> badRecord = libraryBytes(16, 16, 1);
    badRecord[24] = 33; // glyphSize 33 for 16 × 16
    std::vector<std::uint8_t> tooWide = libraryBytes(16, 16, 1);
    // Width is stored low byte first from offset 4: the low byte stays 16 and this one adds 256,
    // giving 272.
    tooWide[5] = 1; // width 272
    std::vector<std::uint8_t> negative = libraryBytes(16, 16, 1);
    // The top byte of the 32-bit height at offset 8; setting its high bit makes the signed value
    // negative.
    negative[8 + 3] = 0x80; // height < 0
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {'U'}},
        {"U n", lowerN},
        {"bytes per row", badRow},
        {"glyph size", badRecord},
        {"width over 255", tooWide},
        {"negative height", negative},
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir / "f.bin", c.bytes);
        auto header = readLibraryHeader(dir / "f.bin");
        ASSERT_FALSE(header.ok()) << c.name;
        EXPECT_EQ(header.error().kind, ErrorKind::NotALibrary) << c.name;
        EXPECT_EQ(header.error().message, msg::kNotALibrary) << c.name;
    }
}

// A missing file has its own error kind, apart from a file that exists but is no library, and the
// message names the file.
TEST(ReadLibraryHeaderTest, MissingFileIsAFileError) {
    TempDir dir;
    auto header = readLibraryHeader(dir / "missing.bin");
    ASSERT_FALSE(header.ok());
    EXPECT_EQ(header.error().kind, ErrorKind::FileError);
    EXPECT_NE(header.error().message.find("missing.bin"), std::string::npos);
    EXPECT_NE(header.error().message.find("不存在"), std::string::npos);
}

TEST(ReadGlyphTest, ReadsTheRecordAndZeroFillsBeyondTheEnd) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = libraryBytes(8, 2, 3);
    // Records are 2 bytes here, so the third holds 4 × 7 = 28 and 5 × 7 = 35. Losing the 35 means
    // the zero read back later can only come from the fill.
    bytes.pop_back(); // the third record loses its last byte
    writeBytes(dir / "lib.bin", bytes);
    auto header = readLibraryHeader(dir / "lib.bin");
    ASSERT_TRUE(header.ok());

    auto second = readGlyph(dir / "lib.bin", *header, 1);
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(second->complete);
    EXPECT_EQ(second->glyph.bytes()[0], static_cast<std::uint8_t>(2 * 7));

    auto third = readGlyph(dir / "lib.bin", *header, 2);
    ASSERT_TRUE(third.ok());
    EXPECT_FALSE(third->complete);
    EXPECT_EQ(third->glyph.bytes()[0], static_cast<std::uint8_t>(4 * 7));
    EXPECT_EQ(third->glyph.bytes()[1], 0);

    // A code far past the end is no error: the read succeeds with a blank glyph.
    auto far = readGlyph(dir / "lib.bin", *header, 0xFFFF);
    ASSERT_TRUE(far.ok());
    EXPECT_TRUE(far->glyph.isBlank());
}

TEST(WriteGlyphInPlaceTest, RefusedAtTheLengthBoundaryAcceptedOneByteLater) {
    TempDir dir;
    const std::vector<std::uint8_t> record = {0xAA, 0x55};
    std::vector<std::uint8_t> bytes = libraryBytes(8, 2, 4); // exactly four records
    // Four 2-byte records after the 140-byte header make 148 bytes. Record 3 takes offsets 146 and
    // 147, so at 147 bytes its last byte lies outside the file.
    bytes.pop_back();
    writeBytes(dir / "lib.bin", bytes);
    auto header = readLibraryHeader(dir / "lib.bin");
    ASSERT_TRUE(header.ok());

    auto refused = writeGlyphInPlace(dir / "lib.bin", *header, 3, record);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::FileTooShort);
    EXPECT_EQ(refused.error().message, msg::kInvalidSave);
    // A refused write must not leave its first byte behind, although offset 146 is still inside
    // the file.
    EXPECT_EQ(readBytes(dir / "lib.bin"), bytes);

    bytes.push_back(0);
    writeBytes(dir / "lib.bin", bytes);
    // The header read from the shorter file is still accepted: the length changed, the header
    // bytes did not.
    ASSERT_TRUE(writeGlyphInPlace(dir / "lib.bin", *header, 3, record).ok());
    std::vector<std::uint8_t> expected = bytes;
    expected[140 + 6] = 0xAA;
    expected[140 + 7] = 0x55;
    EXPECT_EQ(readBytes(dir / "lib.bin"), expected);
}

// Every reader and writer that takes a header read earlier checks that the file still has it: a library
// regenerated at another size (or with another font) meanwhile is neither written nor read with the old
// one, and the file stays byte for byte as it is.
TEST(LibraryChangedTest, WritesAndReadsWithAnOldHeaderAreRefused) {
    TempDir dir;
    writeBytes(dir / "lib.bin", libraryBytes(24, 24, 8));
    auto old = readLibraryHeader(dir / "lib.bin");
    ASSERT_TRUE(old.ok());
    // One record at the old size, 3 bytes × 24 rows, so the refusal is not due to a record of the
    // wrong length for the old header.
    const std::vector<std::uint8_t> record(72, 0xFF);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string written;
        std::string read;
    };
    std::vector<std::uint8_t> renamed = libraryBytes(24, 24, 8);
    // The geometry stays the same, so this proves that more than width and height is compared; the
    // message then has no sizes to show.
    renamed[kHeaderSize - 2] = 'X'; // in the face name
    const Case cases[] = {
        {"another size", libraryBytes(16, 16, 8), "字库文件已被修改 (宽高 24×24 → 16×16), 保存失败!",
         "字库文件已被修改 (宽高 24×24 → 16×16), 读取失败!"},
        {"another font", renamed, "字库文件已被修改, 保存失败!", "字库文件已被修改, 读取失败!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "lib.bin", c.bytes);
        auto written = writeGlyphInPlace(dir / "lib.bin", *old, 1, record);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), (Error{ErrorKind::Refused, c.written}));
        EXPECT_EQ(readBytes(dir / "lib.bin"), c.bytes);
        auto reader = LibraryReader::open(dir / "lib.bin", *old);
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error(), (Error{ErrorKind::Refused, c.read}));
    }
}

// A held library reads its header again only when the file changed, and says whether the glyph size
// changed with it.
TEST(HeldLibraryTest, RefreshFollowsTheFile) {
    TempDir dir;
    writeBytes(dir / "lib.bin", libraryBytes(24, 24, 2));
    auto held = HeldLibrary::open(dir / "lib.bin");
    ASSERT_TRUE(held.ok());

    auto same = held->refresh();
    ASSERT_TRUE(same.ok());
    EXPECT_FALSE(same->reread);

    writeBytes(dir / "fresh.bin", libraryBytes(16, 16, 2));
    // The new library is written under another name and renamed over the held path, so refresh has
    // to notice a replaced file.
    std::filesystem::rename(dir / "fresh.bin", dir / "lib.bin");
    auto changed = held->refresh();
    ASSERT_TRUE(changed.ok());
    EXPECT_TRUE(changed->reread);
    EXPECT_TRUE(changed->geometryChanged);
    // After a refresh header() already gives the new geometry, so the old one survives only in the
    // result's before, which the message needs for its 24×24 side.
    EXPECT_EQ(changed->before.params.width, 24);
    EXPECT_EQ(held->header().params.width, 16);
    EXPECT_EQ(libraryChangedText(changed->before, held->header(), msg::kLibraryReopened),
              "字库文件已被修改 (宽高 24×24 → 16×16), 已重新打开");

    // No longer a library: the error, and the holding stays.
    writeBytes(dir / "lib.bin", {'N', 'O'});
    // A failed refresh keeps the last good header, still the 16-dot one.
    EXPECT_FALSE(held->refresh().ok());
    EXPECT_EQ(held->header().params.width, 16);
}

TEST(RequireGlyphsTest, ALibraryOfNoDotsIsRefusedByEveryGlyphReader) {
    TempDir dir;
    const struct {
        int width;
        int height;
        const char* message;
    } cases[] = {
        {0, 16, "字库的字形尺寸为 0 × 16, 没有可用的点阵"},
        {16, 0, "字库的字形尺寸为 16 × 0, 没有可用的点阵"},
        {0, 0, "字库的字形尺寸为 0 × 0, 没有可用的点阵"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        writeBytes(dir / "lib.bin", libraryBytes(c.width, c.height, 2));
        // The header itself is a library's: info still reads it.
        ASSERT_TRUE(readLibraryHeader(dir / "lib.bin").ok());
        auto header = readGlyphLibraryHeader(dir / "lib.bin");
        ASSERT_FALSE(header.ok());
        EXPECT_EQ(header.error().kind, ErrorKind::NotALibrary);
        EXPECT_EQ(header.error().message, c.message);
        auto reader = LibraryReader::open(dir / "lib.bin");
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error().message, c.message);
    }
    // One dot is enough, and no records are needed: the check concerns the dimensions, not the
    // file's length.
    writeBytes(dir / "lib.bin", libraryBytes(1, 1, 0));
    EXPECT_TRUE(readGlyphLibraryHeader(dir / "lib.bin").ok());
}

TEST(LibraryReaderTest, ReadsOneGlyphARunOrAnyCodesInOrder) {
    TempDir dir;
    std::vector<std::uint8_t> bytes = libraryBytes(12, 3, 5);
    bytes.pop_back(); // the fifth record loses its last byte
    writeBytes(dir / "lib.bin", bytes);
    auto reader = LibraryReader::open(dir / "lib.bin");
    ASSERT_TRUE(reader.ok()) << reader.error().message;
    EXPECT_EQ(reader->params().glyphSize, 6u);
    EXPECT_EQ(reader->fileLength(), bytes.size());
    EXPECT_FALSE(reader->complete());
    // Works out the expected glyph from the bytes in memory, with zeros past their end, so the
    // reader is not compared with itself. Records are 6 bytes: 12 dots take 2 bytes per row, times
    // 3 rows.
    const auto recordOf = [&bytes](std::uint16_t code) {
        std::vector<std::uint8_t> record(6, 0);
        for (std::size_t i = 0; i < record.size(); ++i) {
            const std::size_t at = 140 + code * 6 + i;
            record[i] = at < bytes.size() ? bytes[at] : 0;
        }
        return GlyphBitmap(12, 3, record);
    };

    auto one = reader->glyph(2);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(*one, recordOf(2));

    // The run covers records 2 to 4. Record 4 starts at 140 + 24 = 164 and the file ends after 169
    // bytes, so the run's last byte must be zero-filled without failing the whole read.
    std::vector<std::uint8_t> run(3 * 6);
    ASSERT_TRUE(reader->readRecords(2, run).ok());
    for (std::uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(GlyphBitmap(12, 3, std::span(run).subspan(i * 6u, 6)),
                  recordOf(static_cast<std::uint16_t>(2 + i)));
    }

    // Codes far apart, the last beyond the end of the file: blank, as everywhere.
    const std::vector<std::uint16_t> codes{0, 1, 4, 0x8000, 0xFFFF};
    std::vector<std::uint16_t> visited;
    auto read = reader->forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        visited.push_back(code);
        EXPECT_EQ(glyph, recordOf(code)) << code;
    });
    ASSERT_TRUE(read.ok());
    // Codes past the end are visited too, once each and in the order given.
    EXPECT_EQ(visited, codes);
    EXPECT_TRUE(recordOf(0xFFFF).isBlank());
}

} // namespace
} // namespace quillet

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
    const std::size_t glyphSize = calcGlyphSize(width, height);
    test::TestLibrary library(width, height, [glyphSize](char16_t code, std::span<std::uint8_t> record) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            record[i] = static_cast<std::uint8_t>((code * glyphSize + i) * 7);
        }
    });
    library.recordCount = records;
    return library.bytes();
}

TEST(ReadLibraryHeaderTest, AcceptsConsistentGeometry) {
    TempDir dir;
    writeBytes(dir / "lib.bin", libraryBytes(17, 20, 2));
    auto header = readLibraryHeader(dir / "lib.bin");
    ASSERT_TRUE(header.ok()) << header.error().message;
    EXPECT_EQ(header->params.width, 17);
    EXPECT_EQ(header->params.glyphSize, 60u);
}

TEST(ReadLibraryHeaderTest, AcceptsAHeaderOnlyFile) {
    TempDir dir;
    writeBytes(dir / "lib.bin", libraryBytes(0, 0, 0));
    EXPECT_TRUE(readLibraryHeader(dir / "lib.bin").ok());
}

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
    tooWide[5] = 1; // width 272
    std::vector<std::uint8_t> negative = libraryBytes(16, 16, 1);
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

    auto far = readGlyph(dir / "lib.bin", *header, 0xFFFF);
    ASSERT_TRUE(far.ok());
    EXPECT_TRUE(far->glyph.isBlank());
}

TEST(WriteGlyphInPlaceTest, RefusedAtTheLengthBoundaryAcceptedOneByteLater) {
    TempDir dir;
    const std::vector<std::uint8_t> record = {0xAA, 0x55};
    std::vector<std::uint8_t> bytes = libraryBytes(8, 2, 4); // exactly four records
    bytes.pop_back();
    writeBytes(dir / "lib.bin", bytes);
    auto header = readLibraryHeader(dir / "lib.bin");
    ASSERT_TRUE(header.ok());

    auto refused = writeGlyphInPlace(dir / "lib.bin", *header, 3, record);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, ErrorKind::FileTooShort);
    EXPECT_EQ(refused.error().message, msg::kInvalidSave);
    EXPECT_EQ(readBytes(dir / "lib.bin"), bytes);

    bytes.push_back(0);
    writeBytes(dir / "lib.bin", bytes);
    ASSERT_TRUE(writeGlyphInPlace(dir / "lib.bin", *header, 3, record).ok());
    std::vector<std::uint8_t> expected = bytes;
    expected[140 + 6] = 0xAA;
    expected[140 + 7] = 0x55;
    EXPECT_EQ(readBytes(dir / "lib.bin"), expected);
}

TEST(GlyphBitmapTest, LeftmostDotIsTheHighBitAndPaddingTravels) {
    GlyphBitmap g(17, 2);
    EXPECT_EQ(g.bytesPerRow(), 3);
    g.setDot(16, 1, true);
    EXPECT_EQ(g.bytes()[5], 0x80);
    g.setDot(23, 0, true); // a padding column
    EXPECT_EQ(g.bytes()[2], 0x01);
    EXPECT_TRUE(g.dot(23, 0));
    EXPECT_FALSE(g.dot(24, 0));
    g.setDot(16, 1, false);
    EXPECT_EQ(g.bytes()[5], 0x00);
}

} // namespace
} // namespace quillet

#include "ExtractionOutput.h"
#include "ExtractionEngine.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::readBytes;
using test::TempDir;
using test::TestLibrary;

const Bytes kRecordA = {0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00};
const Bytes kRecordAh = {0x00, 0x7E, 0x42, 0x7E, 0x42, 0x7E, 0x00, 0x00};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

Bytes utf16le(std::u16string_view text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(std::uint8_t(unit));
        bytes.push_back(std::uint8_t(unit >> 8));
    }
    return bytes;
}

// An 8 × 8 library in which A and 啊 hold the records of the worked example, extracted with "A啊A".
class WorkedExampleTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestLibrary lib;
        lib.records[u'A'] = kRecordA;
        lib.records[u'啊'] = kRecordAh;
        lib.write(dir / "lib.bin");
        ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
        auto run = runExtraction(library, u"A啊A");
        ASSERT_TRUE(run.ok()) << run.error().message;
        result = std::move(run).value();
    }

    TempDir dir;
    SelectedLibrary library;
    ExtractionResult result;
};

TEST_F(WorkedExampleTest, TextFileIsByteExact) {
    const std::u16string expected =
        u"//0041    A\r\n"
        u"0x18,\r\n0x24,\r\n0x42,\r\n0x42,\r\n0x7e,\r\n0x42,\r\n0x42,\r\n0x00,\r\n"
        u"//554a    啊\r\n"
        u"0x00,\r\n0x7e,\r\n0x42,\r\n0x7e,\r\n0x42,\r\n0x7e,\r\n0x00,\r\n0x00,\r\n";
    EXPECT_EQ(result.text, expected);
    ASSERT_TRUE(writeTxtFile(dir / "FontLib.txt", result).ok());
    const Bytes file = readBytes(dir / "FontLib.txt");
    EXPECT_EQ(file.size(), 276u);
    EXPECT_EQ(file, utf16le(expected));
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 14),
              (Bytes{0x2F, 0x00, 0x2F, 0x00, 0x30, 0x00, 0x30, 0x00, 0x34, 0x00, 0x31, 0x00, 0x20, 0x00}));

    // Saving again gives the same file; nothing else is left in the folder.
    ASSERT_TRUE(writeTxtFile(dir / "FontLib.txt", result).ok());
    EXPECT_EQ(readBytes(dir / "FontLib.txt"), file);
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST_F(WorkedExampleTest, BinaryFilesAreByteExactForEveryIndex) {
    const Bytes header = {0x08, 0, 0, 0, 0x08, 0, 0, 0, 0x08, 0, 0, 0, 0x02, 0, 0, 0};
    const std::pair<IndexEncoding, Bytes> cases[] = {
        {IndexEncoding::Gb2312,
         concat({{0x50, 0x41, 0x47, 0x42}, header, {0x41, 0x00, 0xB0, 0xA1}, kRecordA, kRecordAh})},
        {IndexEncoding::Unicode,
         concat({{0x50, 0x41, 0x55, 0x4E}, header, {0x41, 0x00, 0x4A, 0x55}, kRecordA, kRecordAh})},
        {IndexEncoding::NoIndex, concat({kRecordA, kRecordAh})},
    };
    for (const auto& [index, expected] : cases) {
        ASSERT_TRUE(writeBinFile(dir / "FontLib.bin", result, index).ok());
        EXPECT_EQ(readBytes(dir / "FontLib.bin"), expected) << int(index);
    }
    EXPECT_EQ(readBytes(dir / "FontLib.bin").size(), 16u);
}

// The binary file's header comes from the result, not from the library selected since.
TEST_F(WorkedExampleTest, BinaryHeaderKeepsTheGeometryTheResultWasReadWith) {
    TestLibrary(24, 24).write(dir / "big.bin");
    ASSERT_TRUE(selectLibrary(library, dir / "big.bin").ok());
    ASSERT_TRUE(writeBinFile(dir / "FontLib.bin", result, IndexEncoding::Unicode).ok());
    const Bytes file = readBytes(dir / "FontLib.bin");
    ASSERT_EQ(file.size(), 40u);
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 16), (Bytes{8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0}));
}

#ifndef _WIN32 // file-size limits are POSIX
TEST_F(WorkedExampleTest, FailedSaveLeavesNoFileAndReportsThePath) {
    const auto target = dir / "missing" / "FontLib.bin";
    auto bin = writeBinFile(target, result, IndexEncoding::Gb2312);
    ASSERT_FALSE(bin.ok());
    EXPECT_EQ(bin.error().kind, ErrorKind::FileError);
    EXPECT_NE(bin.error().message.find("missing"), std::string::npos);
    EXPECT_FALSE(writeTxtFile(dir / "missing" / "FontLib.txt", result).ok());

    // A disk that fills up part-way leaves an existing file untouched.
    ASSERT_TRUE(writeTxtFile(dir / "FontLib.txt", result).ok());
    const Bytes before = readBytes(dir / "FontLib.txt");
    ExtractionResult bigger = result;
    bigger.text += std::u16string(4096, u'x');
    int status =
        test::runWithFileSizeLimit(1000, [&] { return writeTxtFile(dir / "FontLib.txt", bigger).ok(); });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(dir / "FontLib.txt"), before);
    EXPECT_EQ(dir.entries().size(), 2u);
}
#endif

TEST(ExtractionOutputTest, EmptyResultIsRefused) {
    TempDir dir;
    ExtractionResult empty;
    for (auto saved :
         {writeTxtFile(dir / "a.txt", empty), writeBinFile(dir / "a.bin", empty, IndexEncoding::Unicode)}) {
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().message, "请先转换好字库!");
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(FormatGlyphTextTest, CommentLineCopiesTheCharacterVerbatim) {
    const Bytes record = {0xAB, 0x0F, 0xFF, 0x00};
    const std::pair<char16_t, std::u16string> cases[] = {
        {u'\n', u"//000a    \n\r\n"},
        {0x00FF, u"//00ff    \xFF\r\n"},
        {0xD800, u"//d800    \xD800\r\n"},
        {0xFFFF, u"//ffff    \xFFFF\r\n"},
    };
    for (const auto& [code, comment] : cases) {
        EXPECT_EQ(formatGlyphText(code, record, 2, 2), comment + u"0xab,0x0f,\r\n0xff,0x00,\r\n");
    }
    // Rows that the record does not hold are left empty instead of being read past its end.
    EXPECT_EQ(formatGlyphText(u'A', Bytes{0x01}, 2, 2), u"//0041    A\r\n0x01,\r\n\r\n");
    EXPECT_EQ(formatGlyphText(u'A', {}, 0, 0), u"//0041    A\r\n");
}

TEST(ExtractionOutputTest, Gb2312IndexOfAsciiHoldsCodeUnits) {
    TempDir dir;
    TestLibrary().write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    auto result = runExtraction(library, buildCharacterSet(ExtractSource::Ascii));
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(writeBinFile(dir / "a.bin", *result, IndexEncoding::Gb2312).ok());
    const Bytes file = readBytes(dir / "a.bin");
    ASSERT_EQ(file.size(), kBinHeaderSize + 126 * 2 + 126 * 8);
    for (std::size_t i = 0; i < 126; ++i) {
        EXPECT_EQ(file[kBinHeaderSize + 2 * i], i + 1);
        EXPECT_EQ(file[kBinHeaderSize + 2 * i + 1], 0);
    }
}

} // namespace
} // namespace quillet

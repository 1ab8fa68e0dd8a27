/*
 * Checks the text and binary files written from an extraction result, down to the single byte.
 * Most tests build a library in a temporary folder, select it, run an extraction and pass the
 * result to a writer; others make the result by hand or go through the command line. The expected
 * bytes are assembled here independently of the writers, so a change in header, index order, byte
 * order or line ending shows up as a difference. Failed and refused saves are checked for what
 * they leave in the folder.
 */
#include "ExtractionOutput.h"
#include "BinFormat.h"
#include "CliRun.h"
#include "ExtractionEngine.h"
#include "FormatTesting.h"
#include "Gb2312.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::readBytes;
using test::TempDir;
using test::TestLibrary;
using test::writeFormat;

// The filler choice defaults to false, so a test that names just an index gets the output without
// blank fillers.
FormatSettings withIndex(IndexEncoding index, bool keepFillers = false) {
    FormatSettings settings;
    settings.index = index;
    settings.keepFillers = keepFillers;
    return settings;
}

// One byte per row of 8 dots, top row first, as the text output below lists them.
const Bytes kRecordA = {0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00};
const Bytes kRecordAh = {0x00, 0x7E, 0x42, 0x7E, 0x42, 0x7E, 0x00, 0x00};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// The low byte goes first and no byte order mark is added. Units are copied one by one, so a lone
// surrogate half would pass through unchanged.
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
    // A fatal assertion in here makes the framework skip the test body, so the tests can rely on a
    // filled result.
    void SetUp() override {
        TestLibrary lib;
        lib.records[u'A'] = kRecordA;
        lib.records[u'啊'] = kRecordAh;
        lib.write(dir / "lib.bin");
        ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
        // The second A is a repeat, so the result holds two records: A, then 啊.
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
    ASSERT_TRUE(writeFormat("--txt", result, dir / "FontLib.txt").ok());
    const Bytes file = readBytes(dir / "FontLib.txt");
    // Each block is a 13-unit comment line plus 8 rows of 7 units, 69 in all; two blocks of
    // two-byte units make 276 bytes.
    EXPECT_EQ(file.size(), 276u);
    EXPECT_EQ(file, utf16le(expected));
    // The file opens directly with the two slashes, which shows that no byte order mark precedes
    // the text.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 14),
              (Bytes{0x2F, 0x00, 0x2F, 0x00, 0x30, 0x00, 0x30, 0x00, 0x34, 0x00, 0x31, 0x00, 0x20, 0x00}));

    // Saving again gives the same file; nothing else is left in the folder.
    ASSERT_TRUE(writeFormat("--txt", result, dir / "FontLib.txt").ok());
    EXPECT_EQ(readBytes(dir / "FontLib.txt"), file);
    // The two entries are lib.bin and FontLib.txt, so a leftover temporary file would be noticed.
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST_F(WorkedExampleTest, BinaryFilesAreByteExactForEveryIndex) {
    // Four 32-bit values, low byte first: three for the geometry, all 8 in this library, then the
    // number of records, 2.
    const Bytes header = {0x08, 0, 0, 0, 0x08, 0, 0, 0, 0x08, 0, 0, 0, 0x02, 0, 0, 0};
    // The index entries differ in byte order: 啊 is stored lead byte first as B0 A1 under GB2312,
    // but low byte first as 4A 55 under Unicode. A is 41 00 in both. Without an index the tag and
    // header are absent too.
    const std::pair<IndexEncoding, Bytes> cases[] = {
        {IndexEncoding::Gb2312,
         concat({{0x50, 0x41, 0x47, 0x42}, header, {0x41, 0x00, 0xB0, 0xA1}, kRecordA, kRecordAh})},
        {IndexEncoding::Unicode,
         concat({{0x50, 0x41, 0x55, 0x4E}, header, {0x41, 0x00, 0x4A, 0x55}, kRecordA, kRecordAh})},
        {IndexEncoding::NoIndex, concat({kRecordA, kRecordAh})},
    };
    for (const auto& [index, expected] : cases) {
        ASSERT_TRUE(writeFormat("--bin", result, dir / "FontLib.bin", withIndex(index)).ok());
        EXPECT_EQ(readBytes(dir / "FontLib.bin"), expected) << int(index);
    }
    // NoIndex ran last, so the file is now two 8-byte records; the longer indexed file saved
    // before it under the same name left no tail.
    EXPECT_EQ(readBytes(dir / "FontLib.bin").size(), 16u);
}

// The binary file's header comes from the result, not from the library selected since.
TEST_F(WorkedExampleTest, BinaryHeaderKeepsTheGeometryTheResultWasReadWith) {
    TestLibrary(24, 24).write(dir / "big.bin");
    ASSERT_TRUE(selectLibrary(library, dir / "big.bin").ok());
    ASSERT_TRUE(writeFormat("--bin", result, dir / "FontLib.bin", withIndex(IndexEncoding::Unicode)).ok());
    const Bytes file = readBytes(dir / "FontLib.bin");
    // The 40 bytes are 4 of tag, 16 of header, two 2-byte entries and two 8-byte records. Records
    // from the 24 × 24 library would be larger.
    ASSERT_EQ(file.size(), 40u);
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 16), (Bytes{8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0}));
}

#ifndef _WIN32 // file-size limits are POSIX
TEST_F(WorkedExampleTest, FailedSaveLeavesNoFileAndReportsThePath) {
    // The parent folder does not exist, and the entry count at the end shows that a save does not
    // create it.
    const auto target = dir / "missing" / "FontLib.bin";
    auto bin = writeFormat("--bin", result, target, withIndex(IndexEncoding::Gb2312));
    ASSERT_FALSE(bin.ok());
    EXPECT_EQ(bin.error().kind, ErrorKind::FileError);
    EXPECT_NE(bin.error().message.find("missing"), std::string::npos);
    EXPECT_FALSE(writeFormat("--txt", result, dir / "missing" / "FontLib.txt").ok());

    // A disk that fills up part-way leaves an existing file untouched.
    ASSERT_TRUE(writeFormat("--txt", result, dir / "FontLib.txt").ok());
    const Bytes before = readBytes(dir / "FontLib.txt");
    // These are 27 distinct characters of 69 units each, so the text needs 3726 bytes and cannot
    // fit under the limit of 1000.
    auto bigger = runExtraction(library, u"A啊BCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_TRUE(bigger.ok());
    ASSERT_GT(extractionTextUnits(*bigger) * 2, 1000u);
    // The callback returns 0 when the save fails, so a status of 0 is the expected failure and not
    // a successful write.
    int status = test::runWithFileSizeLimit(
        1000, [&] { return writeFormat("--txt", *bigger, dir / "FontLib.txt").ok() ? 1 : 0; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(dir / "FontLib.txt"), before);
    EXPECT_EQ(dir.entries().size(), 2u);
}
#endif

TEST(ExtractionOutputTest, EmptyResultIsRefused) {
    TempDir dir;
    ExtractionResult empty;
    for (auto saved : {writeFormat("--txt", empty, dir / "a.txt"),
                       writeFormat("--bin", empty, dir / "a.bin", withIndex(IndexEncoding::Unicode))}) {
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().message, "请先转换好字库!");
    }
    // The refusal comes before a target file is created, so the folder stays empty.
    EXPECT_TRUE(dir.entries().empty());
}

// The character is not escaped, even when it is a line feed or half of a surrogate pair. After the
// comment line each row ends in CR LF, here two rows of two bytes.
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
    // With no rows to write, the comment line is the whole block.
    EXPECT_EQ(formatGlyphText(u'A', {}, 0, 0), u"//0041    A\r\n");
}

// For codes 1 to 0x7E the GB2312 index holds the code unit itself with a zero high byte. Control
// characters stay in, so all 126 entries are present.
TEST(ExtractionOutputTest, Gb2312IndexOfAsciiHoldsCodeUnits) {
    TempDir dir;
    TestLibrary().write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    auto result = runExtraction(library, buildCharacterSet(ExtractSource::Ascii));
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(writeFormat("--bin", *result, dir / "a.bin", withIndex(IndexEncoding::Gb2312)).ok());
    const Bytes file = readBytes(dir / "a.bin");
    ASSERT_EQ(file.size(), kBinHeaderSize + 126 * 2 + 126 * 8);
    for (std::size_t i = 0; i < 126; ++i) {
        EXPECT_EQ(file[kBinHeaderSize + 2 * i], i + 1);
        EXPECT_EQ(file[kBinHeaderSize + 2 * i + 1], 0);
    }
}

// A keyed BIN (with an index) leaves out the blank private-use cells, which are GB2312's unassigned places,
// unless asked to keep them; without an index a record's place is its address, so every one stays.
TEST(ExtractionOutputTest, BinLeavesOutBlankFillersOnlyWithAnIndex) {
    GlyphBitmap ink(8, 8);
    ink.setDot(1, 1, true);
    const GlyphBitmap blank(8, 8);
    // U+E000 and U+E002 are fillers; U+E001 has ink and is a glyph like any other.
    const ExtractionResult result =
        test::resultOf(8, 8, {{u'A', ink}, {0xE000, blank}, {0xE001, ink}, {0xE002, blank}, {u'啊', ink}});
    const Bytes inkRecord(ink.bytes().begin(), ink.bytes().end());
    const Bytes blankRecord(8, 0);
    const std::string note = "BIN 文件不收空白的私用区字符 (GB2312 的空位), 略去 2 个: U+E000, U+E002";
    struct Case {
        IndexEncoding index;
        bool keepFillers;
        std::vector<std::uint16_t> entries; // empty: no index
        Bytes records;
        std::vector<std::string> notes;
    };
    // The loop below writes entries low byte first, and 啊 is stored as B0 A1, so this value
    // carries the lead byte in its low half: 0xA1B0.
    const std::uint16_t ah = *unicodeToGb2312(u'啊');
    const std::uint16_t e001 = *unicodeToGb2312(0xE001);
    const Bytes all = concat({inkRecord, blankRecord, inkRecord, blankRecord, inkRecord});
    // The remaining records close up but keep their order, so entry i still belongs to record i.
    const Bytes kept = concat({inkRecord, inkRecord, inkRecord});
    const Case cases[] = {
        {IndexEncoding::NoIndex, false, {}, all, {}},
        {IndexEncoding::NoIndex, true, {}, all, {}},
        {IndexEncoding::Unicode, false, {0x41, 0xE001, 0x554A}, kept, {note}},
        {IndexEncoding::Gb2312, false, {0x41, e001, ah}, kept, {note}},
        {IndexEncoding::Unicode, true, {0x41, 0xE000, 0xE001, 0xE002, 0x554A}, all, {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string what = std::to_string(int(c.index)) + (c.keepFillers ? " keep" : "");
        auto written = writeFormat("--bin", result, dir / "f.bin", withIndex(c.index, c.keepFillers));
        ASSERT_TRUE(written.ok()) << what << ": " << written.error().message;
        EXPECT_EQ(*written, c.notes) << what;
        const Bytes file = readBytes(dir / "f.bin");
        Bytes expected;
        if (c.index != IndexEncoding::NoIndex) {
            const bool gb = c.index == IndexEncoding::Gb2312;
            // A case has at most five entries, so the count fits in one byte and the other three
            // bytes of the field stay zero.
            const auto count = static_cast<std::uint8_t>(c.entries.size());
            expected = concat({gb ? Bytes{'P', 'A', 'G', 'B'} : Bytes{'P', 'A', 'U', 'N'},
                               {8, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, count, 0, 0, 0}});
            for (std::uint16_t entry : c.entries) {
                expected.push_back(std::uint8_t(entry));
                expected.push_back(std::uint8_t(entry >> 8));
            }
        }
        expected.insert(expected.end(), c.records.begin(), c.records.end());
        EXPECT_EQ(file, expected) << what;
    }
}

// `--source gb2312 --bin` without an index puts every place of the GB2312 grid, the unassigned ones
// included, so that a program finds a character at ((lead − 0xA1) × 94 + (trail − 0xA1)) × record size:
// 字 (D7 D6) holds the library's record byte for byte. With an index the blank fillers are left out and
// 字's entry holds its bytes in their encoded order; --keep-fillers keeps them.
TEST(ExtractionOutputTest, Gb2312SourceWithoutIndexIsAddressedByPosition) {
    TempDir dir;
    TestLibrary lib(13, 11, test::leaveBlank);
    // A row of 13 dots takes 2 bytes and 11 rows make 22. Marking the first and last byte reveals
    // a record read one byte off; 0x5A also sets a padding bit beyond the 13 dots, which has to be
    // copied too.
    lib.records[u'字'] = Bytes(22, 0);
    lib.records[u'字'][0] = 0xF8;
    lib.records[u'字'][21] = 0x5A;
    lib.write(dir / "lib.bin");
    const std::size_t glyphBytes = 22;
    const std::u16string source = buildCharacterSet(ExtractSource::Gb2312);
    const std::size_t fillers = static_cast<std::size_t>(
        std::count_if(source.begin(), source.end(), [](char16_t c) { return c >= 0xE000 && c <= 0xF8FF; }));
    // Without fillers the two indexed cases below would expect the same count and could not be
    // told apart.
    ASSERT_GT(fillers, 0u);

    const std::string libPath = (dir / "lib.bin").string();
    auto raw = cli::run({"extract", libPath, "--source", "gb2312", "--bin", (dir / "raw.bin").string()});
    ASSERT_EQ(raw.status, 0) << raw.err;
    const Bytes file = readBytes(dir / "raw.bin");
    ASSERT_EQ(file.size(), 8178 * glyphBytes);
    // For D7 D6 this is (54 × 94 + 53) × 22 = 5129 × 22 = 112838.
    const std::size_t at = ((0xD7 - 0xA1) * 94 + (0xD6 - 0xA1)) * glyphBytes;
    EXPECT_EQ(Bytes(file.begin() + at, file.begin() + at + glyphBytes), lib.record(u'字'));
    EXPECT_EQ(source[(0xD7 - 0xA1) * 94 + (0xD6 - 0xA1)], u'字');

    struct Case {
        std::vector<std::string> options;
        std::size_t count;
    };
    const Case cases[] = {
        {{"--index", "gb2312"}, 8178 - fillers},
        {{"--index", "gb2312", "--keep-fillers"}, 8178},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"extract", libPath, "--source",
                                         "gb2312",  "--bin", (dir / "gb.bin").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto indexed = cli::run(args);
        ASSERT_EQ(indexed.status, 0) << indexed.err;
        // Leaving out fillers is reported on the error stream although the run succeeds; with
        // --keep-fillers the note must be missing.
        EXPECT_EQ(indexed.err.find("不收空白的私用区字符") != std::string::npos, c.count != 8178)
            << indexed.err;
        const Bytes gb = readBytes(dir / "gb.bin");
        ASSERT_EQ(gb.size(), kBinHeaderSize + c.count * (2 + glyphBytes)) << c.count;
        // Two bytes of the count field are enough here, since 8178 is 0x1FF2.
        EXPECT_EQ(gb[16] | (gb[17] << 8), int(c.count));
        // Starting at the count means "not found", which the assertion after the loop relies on
        // before the position is used.
        std::size_t found = c.count;
        for (std::size_t i = 0; i < c.count; ++i) {
            // Looking at whole entries avoids a false match on the second byte of one entry and
            // the first byte of the next.
            if (gb[kBinHeaderSize + 2 * i] == 0xD7 && gb[kBinHeaderSize + 2 * i + 1] == 0xD6) {
                found = i;
            }
        }
        ASSERT_LT(found, c.count);
        // Records start after the complete index, at 2 bytes per entry, and follow the order of
        // the entries.
        const std::size_t recordAt = kBinHeaderSize + c.count * 2 + found * glyphBytes;
        EXPECT_EQ(Bytes(gb.begin() + recordAt, gb.begin() + recordAt + glyphBytes), lib.record(u'字'));
    }
    // The three files are lib.bin, raw.bin and gb.bin, which both indexed runs wrote in turn.
    EXPECT_EQ(dir.entries().size(), 3u);
}

} // namespace
} // namespace quillet

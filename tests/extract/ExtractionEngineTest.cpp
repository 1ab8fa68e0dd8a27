/*
 * Checks the path from a character source to extracted records: a source is expanded to text, the
 * text is reduced to distinct code units, and the records of those units are read from a chosen
 * library into a result. Selection has to come before extraction, because a run works on the
 * shared library state that selection fills or clears. The tests write libraries into a temporary
 * folder and compare what a run returns with the bytes stored there. Refusals, progress values and
 * truncated libraries are covered as well.
 */
#include "ExtractionEngine.h"
#include "ExtractMessages.h"
#include "Messages.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quillet {
namespace {

using test::TempDir;
using test::TestLibrary;

// The GB2312 size of 8178 is 87 rows of 94 cells, lead bytes A1 to F7, so a character's position
// follows from its two bytes.
TEST(CharacterSetTest, SourcesHoldTheirRanges) {
    struct Case {
        ExtractSource source;
        std::size_t size;
        char16_t first;
        char16_t last;
    };
    const Case cases[] = {
        {ExtractSource::Unicode, 65535, 0x0001, 0xFFFF},
        {ExtractSource::Ascii, 126, 0x0001, 0x007E},
        {ExtractSource::Gb2312, 8178, 0x3000, 0x9F44},
    };
    for (const Case& c : cases) {
        std::u16string text = buildCharacterSet(c.source);
        ASSERT_EQ(text.size(), c.size) << int(c.source);
        EXPECT_EQ(text.front(), c.first) << int(c.source);
        EXPECT_EQ(text.back(), c.last) << int(c.source);
        // The set drops repeats, so an equal size proves that no unit occurs twice.
        std::set<char16_t> distinct(text.begin(), text.end());
        EXPECT_EQ(distinct.size(), c.size) << int(c.source);
        EXPECT_FALSE(distinct.contains(0)) << int(c.source);
    }
    // Every unit in ascending order, surrogate halves included.
    std::u16string unicode = buildCharacterSet(ExtractSource::Unicode);
    for (std::size_t i = 0; i < unicode.size(); ++i) {
        ASSERT_EQ(unicode[i], i + 1);
    }
    std::u16string gb = buildCharacterSet(ExtractSource::Gb2312);
    EXPECT_EQ(gb[1], 0x3001);
    // Row B0 comes 15 rows after A1, which puts 啊 at 15 × 94 = 1410.
    EXPECT_EQ(gb[(0xB0 - 0xA1) * 94], u'啊');
    EXPECT_EQ(gb[(0xAA - 0xA1) * 94], 0xE000); // the user-defined rows come as the code page has them
    EXPECT_EQ(buildCharacterSet(ExtractSource::InputBox), u"请输入需要转换的字符！");
}

// Line breaks count as characters too: CR and LF are each kept once, at the place where they first
// occur.
TEST(SelectCharactersTest, DistinctUnitsInOrderOfFirstOccurrence) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"啊A啊A", u"啊A"},
        {u"ab\r\nc", u"ab\r\nc"},
        {u"ab\r\nc\r\nab", u"ab\r\nc"},
        {u"\xD83D\xDE00\xD83D", u"\xD83D\xDE00"}, // surrogate halves are characters of their own
        {u"", u""},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<char16_t> codes = selectCharacters(text);
        EXPECT_EQ(std::u16string(codes.begin(), codes.end()), expected);
    }
    std::vector<char16_t> all = selectCharacters(buildCharacterSet(ExtractSource::Unicode));
    EXPECT_EQ(all.size(), 65535u);
}

TEST(SelectLibraryTest, AcceptsLibrariesAndRefusesOtherFiles) {
    TempDir dir;
    TestLibrary(16, 16).write(dir / "song.bin");
    // This file can be opened, so its refusal is about the content, unlike none.bin below, which
    // ends in a FileError.
    test::writeBytes(dir / "nu.bin", {'N', 'U', 0, 0});

    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "song.bin").ok());
    EXPECT_TRUE(library.selected);
    EXPECT_EQ(library.path, dir / "song.bin");
    // A row of 16 dots takes 2 bytes, and 16 rows make 32.
    EXPECT_EQ(library.header.params.glyphSize, 32u);
    EXPECT_EQ(libraryLabel(library.header), u"UNICODE:宋体 [宽高:16X16]");

    // A refusal after a valid library leaves none selected, and a run then asks for a library.
    auto refused = selectLibrary(library, dir / "nu.bin");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, msg::kNotALibrary);
    EXPECT_FALSE(library.selected);
    EXPECT_TRUE(library.path.empty());
    auto run = runExtraction(library, u"A");
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().message, msg::kSelectLibraryFirst);

    // A valid library is selected again first; otherwise the last check would pass on the state
    // that the earlier refusal left behind.
    ASSERT_TRUE(selectLibrary(library, dir / "song.bin").ok());
    auto missing = selectLibrary(library, dir / "none.bin");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::FileError);
    EXPECT_FALSE(library.selected);
}

TEST(RunExtractionTest, ReadsTheRecordsOfTheSelectedCharacters) {
    TempDir dir;
    TestLibrary lib(12, 10);
    lib.write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());

    auto result = runExtraction(library, u"啊A啊\r\n\xFFFF");
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(std::u16string(result->codes.begin(), result->codes.end()), u"啊A\r\n\xFFFF");
    EXPECT_EQ(result->count(), 5);
    // A row of 12 dots rounds up to 2 bytes, and 10 rows give records of 20 bytes.
    EXPECT_EQ(result->geometry, (GlyphGeometry{12, 10, 2, 20}));
    ASSERT_EQ(result->glyphs.size(), 5u * 20);
    for (std::size_t i = 0; i < result->codes.size(); ++i) {
        const std::vector<std::uint8_t> expected = lib.record(result->codes[i]);
        EXPECT_TRUE(std::ranges::equal(result->record(i), expected)) << i;
    }
    // The text is built with the run: five blocks of 13 + 10 × (2 × 5 + 2) units.
    EXPECT_EQ(result->text.size(), 5u * 133);
    // These 11 units are two slashes, four hex digits, four spaces and the character; CR LF
    // completes the 13 counted above.
    EXPECT_EQ(result->text.substr(0, 11), u"//554a    啊");

    // Every character but U+0000: the records are the library's from the second one on.
    auto all = runExtraction(library, buildCharacterSet(ExtractSource::Unicode));
    ASSERT_TRUE(all.ok());
    const std::vector<std::uint8_t> file = test::readBytes(dir / "lib.bin");
    // The offset skips the header and the 20-byte record of U+0000. Passing both end iterators
    // makes a difference in length fail as well.
    EXPECT_TRUE(
        std::equal(all->glyphs.begin(), all->glyphs.end(), file.begin() + kHeaderSize + 20, file.end()));
    EXPECT_EQ(all->glyphs.size(), 65535u * 20);
}

TEST(RunExtractionTest, RefusesWithoutLibraryOrTextAndReportsAMissingFile) {
    TempDir dir;
    TestLibrary().write(dir / "lib.bin");
    SelectedLibrary library;
    std::vector<int> progress;
    auto record = [&](int percent) { progress.push_back(percent); };

    auto none = runExtraction(library, u"A", record);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, "请先选择好标准的UNICODE字库!");

    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    auto empty = runExtraction(library, u"", record);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().message, "请输入需要转换的字符!");

    // The selection still holds the path, but a run needs the file itself, so the removal shows up
    // here as a FileError naming it.
    std::filesystem::remove(dir / "lib.bin");
    auto gone = runExtraction(library, u"A", record);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().kind, ErrorKind::FileError);
    EXPECT_NE(gone.error().message.find("lib.bin"), std::string::npos);
    // None of the three runs got as far as a record, so not even the closing 0 was reported.
    EXPECT_TRUE(progress.empty());
}

// Before record i of n the callback gets 100 × i / n rounded down, where n counts distinct
// characters: ABC gives 0, 33, 66, while AAA has one record and gives a single 0 before the
// closing one.
TEST(RunExtractionTest, ReportsProgressBeforeEachRecordThenZero) {
    TempDir dir;
    TestLibrary().write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    const std::pair<std::u16string, std::vector<int>> cases[] = {
        {u"A", {0, 0}},
        {u"AAA", {0, 0}},
        {u"ABC", {0, 33, 66, 0}},
        {u"ABCDEFG", {0, 14, 28, 42, 57, 71, 85, 0}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<int> progress;
        ASSERT_TRUE(runExtraction(library, text, [&](int p) { progress.push_back(p); }).ok());
        EXPECT_EQ(progress, expected);
    }
    std::vector<int> progress;
    ASSERT_TRUE(runExtraction(library, buildCharacterSet(ExtractSource::Unicode), [&](int p) {
                    progress.push_back(p);
                }).ok());
    ASSERT_EQ(progress.size(), 65536u);
    // Before the last record the value is 65534 × 100 / 65535, rounded down to 99, so 100 is never
    // reported.
    EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 99);
    // The closing 0 is left out of the range because it falls back from 99.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
    EXPECT_EQ(progress.back(), 0);
}

// Records that lie partly or wholly beyond the end of a truncated library read as zero bytes.
TEST(RunExtractionTest, TruncatedLibraryReadsZeros) {
    TempDir dir;
    TestLibrary lib;
    // With 8-byte records B starts 0x42 × 8 = 528 bytes after the header. A ends right before it,
    // C would start at 536, and 啊 lies far beyond the end.
    lib.truncateTo = kHeaderSize + 0x42 * 8 + 3; // ends three bytes into the record of B
    lib.write(dir / "short.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "short.bin").ok());

    auto result = runExtraction(library, u"ABC啊");
    ASSERT_TRUE(result.ok()) << result.error().message;
    std::vector<std::uint8_t> a = lib.record(u'A');
    std::vector<std::uint8_t> b = lib.record(u'B');
    // The three bytes of B that the file still has must survive; the other five are expected as
    // zeros.
    std::fill(b.begin() + 3, b.end(), 0);
    EXPECT_TRUE(std::ranges::equal(result->record(0), a));
    EXPECT_TRUE(std::ranges::equal(result->record(1), b));
    EXPECT_TRUE(std::ranges::equal(result->record(2), std::vector<std::uint8_t>(8, 0)));
    EXPECT_TRUE(std::ranges::equal(result->record(3), std::vector<std::uint8_t>(8, 0)));
}

} // namespace
} // namespace quillet

#include "FileIo.h"
#include "FileIoTesting.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quillet {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(AtomicReplaceTest, WritesAndReplacesWholeFiles) {
    TempDir dir;
    const std::vector<std::uint8_t> first(1000, 1);
    const std::vector<std::uint8_t> second = {9, 8, 7};
    ASSERT_TRUE(replaceFileAtomically(dir / "out.bin", first).ok());
    EXPECT_EQ(readBytes(dir / "out.bin"), first);
    ASSERT_TRUE(replaceFileAtomically(dir / "out.bin", second).ok());
    EXPECT_EQ(readBytes(dir / "out.bin"), second);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.bin"});
}

TEST(AtomicReplaceTest, AFullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    TempDir dir;
    const std::vector<std::uint8_t> old(100, 0x42);
    writeBytes(dir / "lib.bin", old);
    std::string message;
    int status = test::runWithFileSizeLimit(4096, [&] {
        std::vector<std::uint8_t> big(100'000, 0x17);
        auto result = replaceFileAtomically(dir / "lib.bin", big);
        if (result.ok()) {
            return 0;
        }
        return result.error().message.find("无法写入文件") != std::string::npos &&
                       result.error().message.find("文件过大") != std::string::npos
                   ? 1
                   : 2;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readBytes(dir / "lib.bin"), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"lib.bin"});
}

// Permissions do not stop root, so as root the write runs as `nobody`.
TEST(AtomicReplaceTest, UnwritableFolderIsReportedWithItsPath) {
    TempDir dir;
    std::filesystem::create_directory(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    const std::string message = test::asOrdinaryUser(dir.path(), [&] {
        auto result = replaceFileAtomically(dir / "ro" / "x.bin", std::vector<std::uint8_t>{1});
        return result.ok() ? std::string("written") : result.error().message;
    });
    if (message == "skip") {
        GTEST_SKIP() << "root cannot become nobody here";
    }
    EXPECT_NE(message.find("无法创建文件"), std::string::npos) << message;
    EXPECT_NE(message.find("x.bin"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(dir / "ro" / "x.bin"));
}

TEST(AtomicReplaceTest, MissingFolderAndFolderTargetAreFileErrors) {
    TempDir dir;
    auto missing = replaceFileAtomically(dir / "no" / "x.bin", std::vector<std::uint8_t>{1});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::FileError);
    std::filesystem::create_directory(dir / "sub");
    auto folder = replaceFileAtomically(dir / "sub", std::vector<std::uint8_t>{1});
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

TEST(AtomicReplaceTest, AbandonedOutputLeavesTargetUntouched) {
    TempDir dir;
    writeBytes(dir / "a.bin", {1, 2, 3});
    {
        auto file = AtomicFile::create(dir / "a.bin");
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write(std::vector<std::uint8_t>{4, 5}).ok());
    }
    EXPECT_EQ(readBytes(dir / "a.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.bin"});
}

TEST(AtomicReplaceTest, KeepsThePermissionsOfTheReplacedFile) {
    TempDir dir;
    writeBytes(dir / "a.bin", {1});
    ::chmod((dir / "a.bin").c_str(), 0640);
    ASSERT_TRUE(replaceFileAtomically(dir / "a.bin", std::vector<std::uint8_t>{2}).ok());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReadFileRangeTest, ShortReadsAreZeroFilled) {
    TempDir dir;
    writeBytes(dir / "f", {1, 2, 3});
    auto range = readFileRange(dir / "f", 1, 4);
    ASSERT_TRUE(range.ok());
    EXPECT_EQ(range->bytesRead, 2u);
    EXPECT_EQ(range->bytes, (std::vector<std::uint8_t>{2, 3, 0, 0}));
    auto beyond = readFileRange(dir / "f", 100, 2);
    ASSERT_TRUE(beyond.ok());
    EXPECT_EQ(beyond->bytesRead, 0u);
}

TEST(FileReaderTest, ReadsManyTimesFromOneOpenFile) {
    TempDir dir;
    writeBytes(dir / "f", {1, 2, 3});
    auto reader = FileReader::open(dir / "f");
    ASSERT_TRUE(reader.ok());
    std::filesystem::remove(dir / "f"); // still open: reads go on
    std::vector<std::uint8_t> out(4, 9);
    auto held = reader->readAt(1, out);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(*held, 2u);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{2, 3, 0, 0}));
    out.assign(2, 9);
    ASSERT_TRUE(reader->readAt(100, out).ok());
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0}));
    auto missing = FileReader::open(dir / "f");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::FileError);
    EXPECT_FALSE(FileReader::open(dir.path()).ok());
}

TEST(WriteInPlaceTest, NeverCreatesAFile) {
    TempDir dir;
    auto result = writeInPlace(dir / "none", 0, std::vector<std::uint8_t>{1});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::FileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

// The memory files the fuzz targets use answer as the disk does: missing files, short reads filled with
// zeros, in-place writes that never extend, and whole-file replaces that only appear when committed.
TEST(MemoryFilesTest, AnswerAsTheDiskDoes) {
    memory_files::enable(true);
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    EXPECT_FALSE(readFileRange("/m/none", 0, 1).ok());
    memory_files::put("/m/f", bytes);
    auto range = readFileRange("/m/f", 2, 4);
    ASSERT_TRUE(range.ok());
    EXPECT_EQ(range->bytes, (std::vector<std::uint8_t>{3, 4, 0, 0}));
    EXPECT_EQ(range->bytesRead, 2u);
    EXPECT_EQ(*fileLength("/m/f"), 4u);
    EXPECT_EQ(writeInPlace("/m/f", 3, std::vector<std::uint8_t>{9, 9}).error().kind, ErrorKind::FileTooShort);
    ASSERT_TRUE(writeInPlace("/m/f", 0, std::vector<std::uint8_t>{9}).ok());
    EXPECT_EQ(*readWholeFile("/m/f", 100), (std::vector<std::uint8_t>{9, 2, 3, 4}));
    {
        auto file = AtomicFile::create("/m/g");
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write(bytes).ok());
        EXPECT_EQ(memory_files::get("/m/g"), nullptr);
    }
    EXPECT_EQ(memory_files::get("/m/g"), nullptr);
    ASSERT_TRUE(replaceFileAtomically("/m/g", bytes).ok());
    EXPECT_EQ(*memory_files::get("/m/g"), bytes);
    EXPECT_EQ(memory_files::count(), 2u);
    memory_files::enable(false);
    EXPECT_FALSE(std::filesystem::exists("/m"));
}

} // namespace
} // namespace quillet

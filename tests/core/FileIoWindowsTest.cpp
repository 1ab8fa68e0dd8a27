// The file module on Windows: UTF-16 names, replacing a file another program holds open for reading, file
// identity by volume and file index, nothing left behind, and Windows errors in the user's words.
#include "FileIo.h"
#include "FileIoTesting.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quillet {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

const std::vector<std::uint8_t> kOld{'o', 'l', 'd'};
const std::vector<std::uint8_t> kNew{'n', 'e', 'w', '!'};

// A path made from UTF-8 text, as the command line and the pages make them.
std::filesystem::path utf8Path(const std::filesystem::path& folder, const std::string& name) {
    return std::filesystem::path(displayPath(folder) + "\\" + name);
}

TEST(FileIoWindows, ChineseNamesAreTheSystemsNames) {
    TempDir dir;
    const auto target = utf8Path(dir.path(), "字库 16.bin");
    ASSERT_TRUE(replaceFileAtomically(target, kNew));
    // The file exists under its real UTF-16 name.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / L"字库 16.bin"));
    auto read = readWholeFile(target, 100);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, kNew);
    EXPECT_EQ(displayPath(target).substr(displayPath(dir.path()).size() + 1), "字库 16.bin");
}

TEST(FileIoWindows, ReplacesAFileHeldOpenForReadingAndLeavesNothingBehind) {
    TempDir dir;
    const auto target = dir / "lib.bin";
    writeBytes(target, kOld);
    // Another program reading the file, sharing it as Windows programs commonly do.
    HANDLE reader =
        ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    auto done = replaceFileAtomically(target, kNew);
    ::CloseHandle(reader);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(readBytes(target), kNew);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"lib.bin"});
}

TEST(FileIoWindows, ACommitThatFailsPutsEveryOldFileBack) {
    TempDir dir;
    writeBytes(dir / "a.bin", kOld);
    auto a = AtomicFile::create(dir / "a.bin");
    auto b = AtomicFile::create(dir / "b.bin");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->write(kNew));
    ASSERT_TRUE(b->write(kNew));
    failPlacingFileAt(1);
    AtomicFile* files[] = {&*a, &*b};
    EXPECT_FALSE(AtomicFile::commitTogether(files));
    failPlacingFileAt(-1);
    EXPECT_EQ(readBytes(dir / "a.bin"), kOld);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.bin"});
}

TEST(FileIoWindows, IdentityIsTheVolumeAndFileIndex) {
    TempDir dir;
    writeBytes(dir / "a.bin", kOld);
    ASSERT_TRUE(::CreateHardLinkW((dir / "b.bin").c_str(), (dir / "a.bin").c_str(), nullptr));
    EXPECT_TRUE(sameFile(dir / "a.bin", dir / "b.bin"));
    EXPECT_TRUE(sameFile(dir / "a.bin", dir.path() / "." / "A.BIN"));
    writeBytes(dir / "c.bin", kOld);
    EXPECT_FALSE(sameFile(dir / "a.bin", dir / "c.bin"));
    // A file with a second name is not replaced: the other name would keep the old contents.
    auto refused = replaceFileAtomically(dir / "a.bin", kNew);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("硬链接"), std::string::npos);
}

TEST(FileIoWindows, WindowsErrorsReadAsTheirCounterparts) {
    TempDir dir;
    auto missing = readWholeFile(dir / "missing.bin", 100);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("文件或文件夹不存在"), std::string::npos)
        << missing.error().message;
    auto folder = readWholeFile(dir.path(), 100);
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().message.find("这是一个文件夹"), std::string::npos) << folder.error().message;
    EXPECT_EQ(std::string(systemErrorText(-1234)), "系统错误 (Windows 错误码 1234)");
}

TEST(FileIoWindows, WriteInPlaceNeverExtendsTheFile) {
    TempDir dir;
    writeBytes(dir / "lib.bin", kOld);
    EXPECT_TRUE(writeInPlace(dir / "lib.bin", 1, std::vector<std::uint8_t>{'X'}));
    EXPECT_EQ(readBytes(dir / "lib.bin"), (std::vector<std::uint8_t>{'o', 'X', 'd'}));
    auto tooShort = writeInPlace(dir / "lib.bin", 2, kNew);
    ASSERT_FALSE(tooShort);
    EXPECT_EQ(tooShort.error().kind, ErrorKind::FileTooShort);
}

} // namespace
} // namespace quillet

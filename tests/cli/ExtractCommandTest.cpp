#include "CliRun.h"
#include "Commands.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::cli {
namespace {

using Bytes = std::vector<std::uint8_t>;

RunResult runExtract(std::vector<std::string> args) {
    args.insert(args.begin(), "extract");
    return run(args);
}

// An 8 × 8 library whose record of code c holds the byte c & 0xFF eight times.
class ExtractCommandTest : public ::testing::Test {
protected:
    void SetUp() override { test::writeBytes(dir / "lib.bin", test::makePatternedLibrary(8, 8)); }

    std::string lib() const { return (dir / "lib.bin").string(); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    test::TempDir dir;
};

std::string block(const std::string& comment, const std::string& item) {
    std::string text = comment + "\r\n";
    for (int i = 0; i < 8; ++i) {
        text += item + "\r\n";
    }
    return text;
}

TEST_F(ExtractCommandTest, PrintsTheArrayText) {
    RunResult r = runExtract({lib(), "--text", "啊A啊A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, block("//554a    啊", "0x4a,") + block("//0041    A", "0x41,"));
    EXPECT_EQ(r.err, "");
}

// The text file is taken as it stands: its line break is a character like any other.
TEST_F(ExtractCommandTest, TextFileLineBreaksAreCharacters) {
    test::writeBytes(dir / "in.txt", {'a', 'b', '\n', 'a'});
    RunResult r = runExtract({lib(), "--text-file", path("in.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              block("//0061    a", "0x61,") + block("//0062    b", "0x62,") + block("//000a    \n", "0x0a,"));
}

TEST_F(ExtractCommandTest, WritesBothFilesAndSaysSo) {
    RunResult r = runExtract(
        {lib(), "--source", "ascii", "--txt", path("a.txt"), "--bin", path("a.bin"), "--index", "unicode"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "保存成功! " + path("a.txt") + "\n保存成功! " + path("a.bin") + "\n");
    EXPECT_EQ(test::readBytes(dir / "a.txt").size(), 126u * 69 * 2);
    const Bytes bin = test::readBytes(dir / "a.bin");
    ASSERT_EQ(bin.size(), 20u + 126 * 2 + 126 * 8);
    EXPECT_EQ(Bytes(bin.begin(), bin.begin() + 4), (Bytes{'P', 'A', 'U', 'N'}));
    EXPECT_EQ(bin[16], 126);

    r = runExtract({lib(), "--source", "GB2312", "--bin", path("gb.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir / "gb.bin").size(), 8178u * 8); // no index by default
}

TEST_F(ExtractCommandTest, FailuresPrintTheirMessage) {
    test::writeBytes(dir / "nu.bin", {'N', 'U'});
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{path("nu.bin"), "--text", "A"}, "字库文件读取失败，请检查是否本软件生成的标准字库!\n"},
        {{lib(), "--text", ""}, "请输入需要转换的字符!\n"},
    };
    for (const auto& [args, message] : cases) {
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
    }
    // File errors name the file.
    const std::pair<std::vector<std::string>, std::string> fileCases[] = {
        {{path("none.bin"), "--text", "A"}, "none.bin"},
        {{lib(), "--text-file", path("none.txt")}, "none.txt"},
        {{lib(), "--text", "A", "--txt", path("no/a.txt")}, "no/a.txt"},
    };
    for (const auto& [args, name] : fileCases) {
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ExtractCommandTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {lib()},
        {lib(), "--text", "A", "--source", "ascii"},
        {lib(), "--source", "big5"},
        {lib(), "--text", "A", "--index", "unicode"},
        {lib(), "--text", "A", "--bin", path("a.bin"), "--index", "utf8"},
        {lib(), lib(), "--text", "A"},
    };
    for (const auto& args : cases) {
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("用法: quillet extract"), std::string::npos);
    }
    EXPECT_EQ(dir.entries().size(), 1u);
}

} // namespace
} // namespace quillet::cli

#include "CliRun.h"
#include "Commands.h"
#include "LibraryFile.h"
#include "Messages.h"
#include "Rasteriser.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quillet::cli {
namespace {

// Runs in the given folder and returns to the previous one afterwards.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(m_previous); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path m_previous;
};

// The window's defaults: 宋体 at 16 points (cell height 21), 24 × 24, offsets 0, written beside us
// under the default name.
TEST(GenerateCommandTest, DefaultsWriteTheSongLibraryHere) {
    test::TempDir dir;
    RunResult result;
    {
        CurrentFolder here(dir.path());
        result = run({"generate"});
    }
    ASSERT_EQ(result.status, kExitOk) << result.err;
    const auto path = dir / "宋体24x24UNICODE.bin";
    EXPECT_EQ(std::filesystem::file_size(path), 4'718'732u);
    auto header = readLibraryHeader(path);
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->params.logFont.faceName(), u"宋体");
    EXPECT_EQ(header->params.logFont.lfHeight, 21);
    EXPECT_EQ(header->params.width, 24);
    EXPECT_EQ(header->params.xOffset, 0);
    EXPECT_NE(result.out.find(msg::kGenerationDone), std::string::npos);
    EXPECT_NE(result.out.find("宋体24x24UNICODE.bin"), std::string::npos);
    EXPECT_NE(result.out.find("uming.ttc"), std::string::npos) << "the font file used is named";
}

// --jobs changes nothing but the time: the same library to the byte and the same report, including the
// fit's suggestion, which a run that cuts ideographs searches beside its rendering.
TEST(GenerateCommandTest, JobsGiveTheSameLibraryAndReport) {
    test::TempDir dir;
    std::vector<std::uint8_t> files[2];
    std::string reports[2];
    for (int jobs : {1, 2}) {
        const auto path = dir / ("j" + std::to_string(jobs) + ".bin");
        const RunResult result = run({"generate", "--size", "16x16", "--font-height", "21", "--jobs",
                                      std::to_string(jobs), "-o", path.string()});
        ASSERT_EQ(result.status, kExitOk) << result.err;
        files[jobs - 1] = test::readBytes(path);
        // Everything after the line that names the file.
        reports[jobs - 1] = result.out.substr(result.out.find('\n') + 1);
    }
    EXPECT_EQ(files[0].size(), 140u + 65536u * 32u);
    EXPECT_TRUE(files[0] == files[1]) << "--jobs 1 and --jobs 2 wrote different libraries";
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_NE(reports[1].find("其中表意文字"), std::string::npos) << reports[1];
    EXPECT_NE(reports[1].find("使用 --fit 可避免"), std::string::npos) << reports[1];
}

// Offsets at the glyph's width make every glyph blank, which keeps these runs quick.
TEST(GenerateCommandTest, OptionsReachTheHeader) {
    test::TempDir dir;
    struct Case {
        std::vector<std::string> options;
        std::int32_t lfHeight;
        std::int32_t lfWeight;
        std::uint8_t styled; // italic, underline and strike-out
        std::uint8_t clip;   // lfClipPrecision
    };
    const Case cases[] = {
        {{"--font", "黑体", "--font-height", "-14", "--bold", "--italic", "--underline", "--strikeout",
          "--jobs", "2", "--clip", "edges"},
         -14,
         700,
         1,
         kClipAtGlyphEdges},
        {{"--font=黑体", "--point-size", "12", "--weight", "300", "--clip", "offset"}, 16, 300, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{
            "generate", "--size", "16x12", "--offset", "16,-2", "-o", (dir / "a.bin").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult result = run(args);
        ASSERT_EQ(result.status, kExitOk) << result.err;
        EXPECT_EQ(std::filesystem::file_size(dir / "a.bin"), 140u + 65536u * 24u);
        auto header = readLibraryHeader(dir / "a.bin");
        ASSERT_TRUE(header.ok());
        const GlyphParams& p = header->params;
        EXPECT_EQ(p.logFont.faceName(), u"黑体");
        EXPECT_EQ(p.width, 16);
        EXPECT_EQ(p.height, 12);
        EXPECT_EQ(p.xOffset, 16);
        EXPECT_EQ(p.yOffset, -2);
        EXPECT_EQ(p.logFont.lfHeight, c.lfHeight);
        EXPECT_EQ(p.logFont.lfWeight, c.lfWeight);
        EXPECT_EQ(p.logFont.lfItalic, c.styled);
        EXPECT_EQ(p.logFont.lfUnderline, c.styled);
        EXPECT_EQ(p.logFont.lfStrikeOut, c.styled);
        EXPECT_EQ(p.logFont.lfClipPrecision, c.clip);
        EXPECT_NE(result.out.find("wqy-zenhei.ttc"), std::string::npos);
    }
}

TEST(GenerateCommandTest, UsageErrorsNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    const Case cases[] = {
        {{"--size", "65x1"}, "--size"},
        {{"--size", "8"}, "--size"},
        {{"--offset", "-65,0"}, "--offset"},
        {{"--fit", "--offset", "0,0"}, "--offset"},
        {{"--fit", "--font-height", "-16"}, "--font-height"},
        {{"--offset", "0,100"}, "--offset"},
        {{"--point-size", "0"}, "--point-size"},
        {{"--font-height", "x"}, "--font-height"},
        {{"--point-size", "12", "--font-height", "-16"}, "--font-height"},
        {{"--weight", "1001"}, "--weight"},
        {{"--weight", "400", "--bold"}, "--bold"},
        {{"--jobs", "0"}, "--jobs"},
        {{"--clip", "corner"}, "--clip"},
        {{"--fit", "--clip", "edges"}, "--clip"},
        {{"--gap", "1"}, "--gap"},
        {{"--fit", "--gap", "17"}, "--gap"},
        {{"--font", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二"}, "--font"},
        {{"extra"}, "extra"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"generate", "-o", "/nonexistent/never.bin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult result = run(args);
        EXPECT_EQ(result.status, kExitUsage) << c.named;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    }
}

TEST(GenerateCommandTest, UnwritableTargetFailsWithTheFileError) {
    test::TempDir dir;
    const auto target = dir / "missing" / "lib.bin";
    RunResult result = run({"generate", "--size", "8x8", "--offset", "8,0", "-o", target.string()});
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_NE(result.err.find(target.string()), std::string::npos) << result.err;
    EXPECT_TRUE(dir.entries().empty());
}

// The counter and the bar only when a person watches the terminal.
TEST(GenerateCommandTest, ProgressOnlyOnATerminal) {
    test::TempDir dir;
    const std::vector<std::string> args{
        "generate", "--size", "8x8", "--offset", "8,0", "-o", (dir / "a.bin").string()};
    RunResult watched = run(args, {}, true);
    ASSERT_EQ(watched.status, kExitOk);
    EXPECT_NE(watched.err.find("矢量字库生成(65536)"), std::string::npos);
    EXPECT_NE(watched.err.find("100%"), std::string::npos);
    RunResult piped = run(args, {}, false);
    ASSERT_EQ(piped.status, kExitOk);
    EXPECT_TRUE(piped.err.empty()) << piped.err;
}

// Ctrl-C while the library is being written stops the run: the old file stays and the temporary file
// goes. The interrupt is sent as soon as the temporary file appears; a stray late one is ignored.
#ifndef _WIN32 // Ctrl+C on Windows comes through the console, not a signal
TEST(GenerateCommandTest, InterruptKeepsTheOldFile) {
    test::TempDir dir;
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    test::writeBytes(dir / "a.bin", old);
    auto previous = std::signal(SIGINT, SIG_IGN);
    std::thread interrupter([&] {
        // The run has begun writing once the process holds a file in the folder other than a.bin (its
        // temporary file has no name in the folder where the system offers unnamed ones).
        const auto writing = [&] {
            for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code ec;
                const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
                if (!ec && target.starts_with(dir.path().string() + "/") &&
                    target != (dir / "a.bin").string()) {
                    return true;
                }
            }
            return dir.entries().size() >= 2;
        };
        for (int i = 0; i < 5000 && !writing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::raise(SIGINT);
    });
    RunResult result =
        run({"generate", "--size", "64x64", "--font-height", "56", "-o", (dir / "a.bin").string()});
    interrupter.join();
    std::signal(SIGINT, previous);
    EXPECT_EQ(result.status, kExitFailed);
    EXPECT_NE(result.err.find("取消"), std::string::npos) << result.err;
    EXPECT_EQ(test::readBytes(dir / "a.bin"), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.bin"});
}
#endif

} // namespace
} // namespace quillet::cli

// The largest input a user can give in one step: every character of the Unicode source extracted from a
// 64 × 64 library, about 177 million code units (354 MB) of array text. It is done within a bounded
// amount of memory, or refused up front with a clear message when there is not enough; the system never
// has to kill it.

#include "ExtractionEngine.h"
#include "Reliability.h"

#include <gtest/gtest.h>

#include <fstream>
#include <streambuf>
#include <sys/resource.h>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The sanitizers make every byte of the text many times slower to build and cannot have their address
// space limited, so there the same run is made on 16 × 16 glyphs (13 million units of text).
constexpr int kSide = kSanitized ? 16 : 64;
constexpr std::uint32_t kGlyphSize = kSide * kSide / 8;
constexpr std::size_t kUnicodeCharacters = 65535;                      // U+0001..U+FFFF
constexpr std::size_t kBlockUnits = 13 + kSide * 2 + kGlyphSize * 5;   // comment, line ends, items
constexpr std::uint64_t kTextUnits = kUnicodeCharacters * kBlockUnits; // 177,010,035 for 64 × 64

// Counts what is written and keeps nothing, so that printing the text costs no memory of its own.
class CountingBuffer : public std::streambuf {
public:
    std::uint64_t count = 0;

protected:
    int_type overflow(int_type c) override {
        ++count;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::uint64_t>(n);
        return n;
    }
};

// A complete library without writing 33 MB: the records are a hole in the file (all zeros) except the
// last, which is all ink.
fs::path makeLargeLibrary(const TempDir& dir) {
    const fs::path path = dir / "large.bin";
    writeBytes(path, makePatternedLibrary(kSide, kSide, 0));
    fs::resize_file(path, libraryFileSize(kGlyphSize) - kGlyphSize);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(kGlyphSize, '\xFF');
    return path;
}

// The size of the process's address space now, in bytes.
std::uint64_t addressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Runs body in a child whose address space may grow by at most `extraBytes`; beyond that allocations
// fail instead of the system running out. The sanitizers reserve terabytes of address space, so in
// the sanitizer build the limit is left out.
int runWithMemoryLimit(std::uint64_t extraBytes, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (!kSanitized) {
            const rlim_t limit = addressSpaceInUse() + extraBytes;
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_AS, &rl);
        }
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

int report(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
    return 1;
}

// Both files and the text on standard output, in less than 256 MB of address space beyond what the test
// program already has: the records (32 MB) are held, the text (354 MB) is written as it is made.
TEST(BigInputsTest, WholeUnicodeSourceOf64x64IsDoneWithinMemory) {
    TempDir dir;
    const fs::path library = makeLargeLibrary(dir);
    const fs::path txt = dir / "all.txt";
    const fs::path bin = dir / "all.bin";
    const int status = runWithMemoryLimit(256ull << 20, [&] {
        cli::RunResult files =
            cli::run({"extract", library.string(), "--source", "unicode", "--txt", txt.string(), "--bin",
                      bin.string(), "--index", "unicode", "--keep-fillers"});
        if (files.status != 0) {
            return report("writing the files failed", files.err);
        }
        std::istringstream in;
        CountingBuffer counted;
        std::ostream out(&counted);
        std::ostringstream err;
        cli::CommandStreams io{in, out, err, false};
        const std::vector<std::string> args{"extract", library.string(), "--source", "unicode"};
        if (cli::runCommandLine(args, io) != 0) {
            return report("printing failed", err.str());
        }
        // UTF-8 takes one byte for every unit of the text except the characters themselves.
        if (counted.count < kTextUnits) {
            return report("printed too little", std::to_string(counted.count));
        }
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fs::file_size(txt), kTextUnits * 2);
    EXPECT_EQ(fs::file_size(bin), 20 + 2 * kUnicodeCharacters + kUnicodeCharacters * kGlyphSize);

    // The last block is that of U+FFFF, all ink: its final row line is a row of items 0xff.
    std::ifstream text(txt, std::ios::binary);
    std::u16string lastRow;
    for (int i = 0; i < kSide / 8; ++i) {
        lastRow += u"0xff,";
    }
    lastRow += u"\r\n";
    text.seekg(-static_cast<std::streamoff>(lastRow.size() * 2), std::ios::end);
    std::u16string tail(lastRow.size(), u'\0');
    text.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size() * 2));
    EXPECT_EQ(tail, lastRow);
}

// With too little memory for the records the run is refused before anything is written, with a message
// that says why.
TEST(BigInputsTest, TooLittleMemoryIsRefusedWithAMessage) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers' address space cannot be limited";
    }
    TempDir dir;
    const fs::path library = makeLargeLibrary(dir);
    const fs::path txt = dir / "all.txt";
    const int status = runWithMemoryLimit(16ull << 20, [&] {
        cli::RunResult r =
            cli::run({"extract", library.string(), "--source", "unicode", "--txt", txt.string()});
        if (r.status != cli::kExitFailed || r.err != "内存不足，无法提取这么多字符\n") {
            return report("expected the refusal", std::to_string(r.status) + " " + r.err);
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(txt));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"large.bin"});
}

} // namespace
} // namespace quillet::test

#include "Generator.h"
#include "Rasteriser.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillet {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

// The sanitizer build renders several times slower; there the largest full run is left out, the others
// take the same paths.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

GlyphParams makeParams(int width, int height, int xOffset = 0) {
    GlyphParams params;
    params.setSize(width, height);
    params.xOffset = xOffset;
    params.logFont.lfHeight = 21;
    params.logFont.setFaceName(u"宋体");
    return params;
}

// Every size of the format, on one thread, on more threads than cores and on one per core. The records
// compared cover every chunk of the run, so an ordering mistake between threads shows.
TEST(GeneratorTest, WritesHeaderAndEveryRecordInCodeOrder) {
    struct Case {
        int width;
        int height;
        unsigned threads;
        std::uint64_t fileSize;
    };
    const Case cases[] = {
        {0, 0, 2, 140},
        {1, 1, 1, 65'676},
        {17, 20, 3, 3'932'300},
        {24, 24, 0, 4'718'732},
    };
    TempDir dir;
    for (const Case& c : cases) {
        if (kSanitized && c.width == 24) {
            continue;
        }
        GenerationJob job;
        job.params = makeParams(c.width, c.height);
        job.target = dir / "lib.bin";
        job.threads = c.threads;
        auto generated = generateLibrary(job);
        ASSERT_TRUE(generated.ok()) << generated.error().message;
        const std::vector<std::uint8_t> file = readBytes(job.target);
        ASSERT_EQ(file.size(), c.fileSize) << c.width << "x" << c.height;
        const HeaderBytes header = makeLibraryHeader(job.params);
        EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));

        const std::size_t glyphSize = job.params.glyphSize;
        Rasteriser rasteriser;
        for (std::uint32_t code = 0; code < kGlyphCount && glyphSize > 0; code += 61) {
            std::vector<std::uint8_t> expected;
            ASSERT_TRUE(
                writeGlyphRows(expected, rasteriser.renderGlyph(char16_t(code), job.params), job.params));
            const auto record = file.begin() + static_cast<std::ptrdiff_t>(glyphOffset(code, glyphSize));
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), record))
                << c.width << "x" << c.height << " code " << code;
        }
        if (c.width == 17) {
            for (std::size_t i = kHeaderSize + 2; i < file.size(); i += 3) {
                ASSERT_EQ(file[i] & 0x7F, 0) << "padding bits of row byte " << i;
            }
        }
    }
}

// However many threads render, the file is the same to the byte and so are the clipping counts; the
// run says it cut an ideograph exactly when its counts have one (more than the caller allows).
TEST(GeneratorTest, OneThreadAndTwoWriteTheSameLibrary) {
    struct Case {
        int size;
        std::int32_t lfHeight;
        bool ideographsCut;
    };
    const Case cases[] = {
        {16, 21, true},  // a cell height of 21 in 16 rows cuts every ideograph at the bottom
        {32, 16, false}, // a 16-pixel cell 8 dots in from the edges of 32 leaves room around every one
    };
    TempDir dir;
    for (const Case& c : cases) {
        if (kSanitized && c.size == 32) {
            continue;
        }
        std::vector<std::uint8_t> files[2];
        ClipCounts counts[2];
        int told[2] = {0, 0};
        for (unsigned threads : {1u, 2u}) {
            GenerationJob job;
            job.params = makeParams(c.size, c.size);
            job.params.logFont.lfHeight = c.lfHeight;
            if (!c.ideographsCut) {
                job.params.xOffset = 8;
                job.params.yOffset = 8;
                job.params.logFont.lfClipPrecision = kClipAtGlyphEdges;
            }
            job.target = dir / ("lib" + std::to_string(threads) + ".bin");
            job.threads = threads;
            job.clipCounts = &counts[threads - 1];
            job.onIdeographCut = [&told, threads] { ++told[threads - 1]; };
            auto generated = generateLibrary(job);
            ASSERT_TRUE(generated.ok()) << generated.error().message;
            files[threads - 1] = readBytes(job.target);
        }
        EXPECT_EQ(files[0].size(), 140 + 65536 * calcGlyphSize(c.size, c.size)) << c.size;
        EXPECT_TRUE(files[0] == files[1]) << c.size << "x" << c.size << ": the two files differ";
        EXPECT_EQ(counts[0], counts[1]) << c.size;
        EXPECT_EQ(counts[0].ideographs > 0, c.ideographsCut) << c.size;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(told[i], c.ideographsCut ? 1 : 0)
                << c.size << "x" << c.size << ", " << i + 1 << " thread(s)";
        }
        if (c.ideographsCut) {
            // Told only past the number of cuts the caller allows: as many as the run makes is not past.
            int toldPast = 0;
            GenerationJob job;
            job.params = makeParams(c.size, c.size);
            job.params.logFont.lfHeight = c.lfHeight;
            job.target = dir / "allowed.bin";
            job.threads = 2;
            job.onIdeographCut = [&toldPast] { ++toldPast; };
            job.ideographCutsAllowed = counts[0].ideographs;
            ASSERT_TRUE(generateLibrary(job).ok());
            EXPECT_EQ(toldPast, 0);
        }
    }
}

// The counter only grows, in steps of at most 256, and ends at 65536 (100 %), also when the records
// are empty or every glyph is blank.
TEST(GeneratorTest, ProgressRisesToTheLastGlyph) {
    TempDir dir;
    for (const GlyphParams& params : {makeParams(0, 0), makeParams(8, 8, 8)}) {
        std::vector<std::uint32_t> reports;
        GenerationJob job;
        job.params = params;
        job.target = dir / "lib.bin";
        job.onProgress = [&](std::uint32_t done) { reports.push_back(done); };
        ASSERT_TRUE(generateLibrary(job).ok());
        ASSERT_FALSE(reports.empty());
        std::uint32_t previous = 0;
        for (std::uint32_t done : reports) {
            EXPECT_GT(done, previous);
            EXPECT_LE(done - previous, 256u);
            previous = done;
        }
        EXPECT_EQ(reports.back(), kGlyphCount);
        EXPECT_EQ(reports.back() * 100 / kGlyphCount, 100u);
    }
}

TEST(GeneratorTest, CancelKeepsTheOldFile) {
    TempDir dir;
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    writeBytes(dir / "lib.bin", old);
    std::atomic<bool> cancel{false};
    GenerationJob job;
    job.params = makeParams(24, 24);
    job.target = dir / "lib.bin";
    job.cancel = &cancel;
    job.onProgress = [&](std::uint32_t done) {
        if (done >= 1024) {
            cancel = true;
        }
    };
    auto generated = generateLibrary(job);
    ASSERT_FALSE(generated.ok());
    EXPECT_EQ(generated.error().kind, ErrorKind::Cancelled);
    EXPECT_EQ(readBytes(dir / "lib.bin"), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"lib.bin"});
}

// A disk that fills up part-way (a file-size limit in a child process) fails the run with the file
// error and leaves the old file and no temporary file.
#ifndef _WIN32 // file-size limits are POSIX
TEST(GeneratorTest, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::vector<std::uint8_t> old{'o', 'l', 'd'};
    writeBytes(dir / "lib.bin", old);
    const int status = test::runWithFileSizeLimit(1'000'000, [&] {
        GenerationJob job;
        job.params = makeParams(24, 24, 24); // blank glyphs: the write, not the rendering, is under test
        job.target = dir / "lib.bin";
        auto generated = generateLibrary(job);
        return !generated.ok() && generated.error().kind == ErrorKind::FileError &&
                       generated.error().message.find("lib.bin") != std::string::npos
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(dir / "lib.bin"), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"lib.bin"});
}
#endif

TEST(GeneratorTest, TargetInAMissingFolderIsAFileError) {
    TempDir dir;
    GenerationJob job;
    job.params = makeParams(8, 8);
    job.target = dir / "missing" / "lib.bin";
    auto generated = generateLibrary(job);
    ASSERT_FALSE(generated.ok());
    EXPECT_EQ(generated.error().kind, ErrorKind::FileError);
    EXPECT_TRUE(dir.entries().empty());
}

TEST(GeneratorTest, DefaultNameFromFaceAndSize) {
    EXPECT_EQ(defaultLibraryName(makeParams(24, 24)), std::filesystem::path("宋体24x24UNICODE.bin"));
    EXPECT_EQ(defaultLibraryName(makeParams(17, 0)), std::filesystem::path("宋体17x0UNICODE.bin"));
}

} // namespace
} // namespace quillet

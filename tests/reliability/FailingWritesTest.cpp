// Writes that fail part-way or cannot start, for every output the program writes: a generated library,
// every extraction output of the formats table and the editor's in-place save. Whatever the failure, the user
// gets the file error naming the file, a file that was there keeps every byte, and no temporary file is left
// beside it.

#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "FormatTesting.h"
#include "GlyphDocument.h"
#include "Reliability.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

// fontconfig (behind the generate command) allocates a few bytes when it initialises and never frees
// them; the leak checker of the sanitizer build is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace quillet::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const std::string kDrawing8x8 =
    "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n";

enum class Output { Library, Extraction, InPlaceSave };

// One output, written by the command a user would run. The target of the in-place save is the library
// itself; the others write into a folder of their own.
struct OutputCase {
    const char* name;
    Output output;
    // For an extraction: the output's option and what else it is given.
    std::vector<std::string> options;
    // A file-size limit low enough for the write to fail part-way: below every byte the output writes
    // (the in-place save writes the record of U+4E00 at 159,884) or well inside it.
    std::uint64_t sizeLimit;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.name;
}

// Every output of the formats table but the C pair, whose two files have tests of their own (the
// bad input c-pair-never-half-written).
const OutputCase kOutputs[] = {
    {"library", Output::Library, {}, 64 * 1024},
    {"text_file", Output::Extraction, {"--txt"}, 64 * 1024},
    {"binary_file", Output::Extraction, {"--bin", "--index", "gb2312"}, 16 * 1024},
    {"lvgl_font", Output::Extraction, {"--lvgl"}, 16 * 1024},
    {"lvgl_binary_font", Output::Extraction, {"--lvgl-bin"}, 16 * 1024},
    {"u8g2_font", Output::Extraction, {"--u8g2"}, 16 * 1024},
    {"bdf_font", Output::Extraction, {"--bdf"}, 16 * 1024},
    {"in_place_save", Output::InPlaceSave, {}, 4096},
};

class FailingWriteTest : public ::testing::TestWithParam<OutputCase> {
protected:
    void SetUp() override {
        writeBytes(library, makePatternedLibrary(8, 8));
        fs::create_directory(folder);
    }

    // What the command is given, writing to target.
    std::vector<std::string> command(const fs::path& target) const {
        switch (GetParam().output) {
        case Output::Library:
            // Offsets past the glyph give blank glyphs: the write, not the rendering, is under test.
            return {"generate", "--size", "8x8", "--offset", "8,8", "-o", target.string()};
        case Output::Extraction: {
            std::vector<std::string> args = {"extract", library.string(),      "--source",
                                             "gb2312",  GetParam().options[0], target.string()};
            args.insert(args.end(), GetParam().options.begin() + 1, GetParam().options.end());
            return args;
        }
        case Output::InPlaceSave:
            return {"put", target.string(), "U+4E00"};
        }
        return {};
    }

    fs::path defaultTarget() const {
        return GetParam().output == Output::InPlaceSave ? library : folder / "output.bin";
    }

    // Runs the command and checks what the user is told: the failure and nothing else.
    ::testing::AssertionResult failsWith(const fs::path& target, const std::string& message) const {
        const cli::RunResult r = cli::run(command(target), kDrawing8x8);
        if (r.status == cli::kExitFailed && r.err.find(message) != std::string::npos &&
            r.out.find("成功") == std::string::npos && r.out.find("完毕") == std::string::npos) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "status " << r.status << "\nout: " << r.out
                                             << "\nerr: " << r.err << "\nexpected: " << message;
    }

    std::vector<std::string> entries(const fs::path& path) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    const fs::path library = dir / "lib.bin";
    const fs::path folder = dir / "out";
};

// The disk fills up part-way: a child process whose files may not grow beyond the limit.
TEST_P(FailingWriteTest, FullDiskKeepsTheOldFile) {
    const fs::path target = defaultTarget();
    if (target != library) {
        writeBytes(target, Bytes(3000, 0x5A));
    }
    const Bytes before = readBytes(target);
    const std::string expected = fileErrorText(FileAction::Write, target, EFBIG);
    const int status = runWithFileSizeLimit(GetParam().sizeLimit, [&] {
        const auto outcome = failsWith(target, expected);
        if (!outcome) {
            std::fprintf(stderr, "%s\n", outcome.message());
        }
        return outcome ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(target), before);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"lib.bin", "out"}));
    EXPECT_EQ(entries(folder),
              target == library ? std::vector<std::string>{} : std::vector<std::string>{"output.bin"});
}

// A "folder" that is a regular file: nothing can be created in it, whoever runs the test.
TEST_P(FailingWriteTest, FolderThatIsAFile) {
    const fs::path plain = folder / "plain";
    writeBytes(plain, Bytes{'x'});
    const fs::path target = plain / "output.bin";
    const bool inPlace = GetParam().output == Output::InPlaceSave;
    EXPECT_TRUE(
        failsWith(target, fileErrorText(inPlace ? FileAction::Open : FileAction::Create, target, ENOTDIR)));
    EXPECT_EQ(readBytes(plain), Bytes{'x'});
    EXPECT_EQ(entries(folder), std::vector<std::string>{"plain"});
}

// A folder the user may not write to (and, for the in-place save, a library that is read-only).
// Permissions do not stop root, so as root the command runs as `nobody`.
TEST_P(FailingWriteTest, UnwritableFolderOrFile) {
    const fs::path target = defaultTarget();
    if (target != library) {
        writeBytes(target, Bytes(3000, 0x5A));
    }
    const Bytes before = readBytes(target);
    const bool inPlace = GetParam().output == Output::InPlaceSave;
    const fs::path locked = inPlace ? library : folder;
    fs::permissions(locked, inPlace ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_exec);
    const std::string expected =
        inPlace ? fileErrorText(FileAction::Write, target, EACCES)
                : "无法创建文件 " + target.string() + "：文件夹 " + folder.string() + " 没有写入权限";
    const std::string outcome = asOrdinaryUser(dir.path(), [&] {
        const auto told = failsWith(target, expected);
        return told ? std::string("ok") : std::string(told.message());
    });
    if (outcome == "skip") {
        GTEST_SKIP() << "root cannot become nobody here";
    }
    EXPECT_EQ(outcome, "ok");
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(readBytes(target), before);
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"lib.bin", "out"}));
}

INSTANTIATE_TEST_SUITE_P(Outputs, FailingWriteTest, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that fills up inside the record being saved: the first bytes of the record land, the rest does
// not. The record must not stay half new, half old.
TEST(InPlaceSaveTest, WriteCutInsideTheRecordLeavesTheOldRecord) {
    TempDir dir;
    const fs::path library = dir / "lib.bin";
    writeBytes(library, makePatternedLibrary(8, 8));
    const Bytes before = readBytes(library);
    const std::uint64_t recordStart = glyphOffset(0x4E00, 8);
    const int status = runWithFileSizeLimit(recordStart + 3, [&] {
        const cli::RunResult r = cli::run({"put", library.string(), "U+4E00"}, kDrawing8x8);
        const bool told = r.err.find(fileErrorText(FileAction::Write, library, EFBIG)) != std::string::npos;
        if (r.status != cli::kExitFailed || !told) {
            std::fprintf(stderr, "status %d\nerr: %s\n", r.status, r.err.c_str());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(readBytes(library) == before) << "the record of U+4E00 was left half written";
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"lib.bin"});
}

// The library goes away between the commands of the editor page: the load and the save each report the
// file error, the glyph shown stays, and the save does not bring the file back.
TEST(RemovedBetweenCommandsTest, EditorLibrary) {
    TempDir dir;
    const fs::path library = dir / "lib.bin";
    writeBytes(library, makePatternedLibrary(8, 8));
    editor::GlyphDocument document;
    ASSERT_TRUE(document.openLibrary(library).ok());
    ASSERT_TRUE(document.loadGlyph(0x41)->loaded);
    const GlyphBitmap shown = document.glyph();
    fs::remove(library);

    const std::string expected = fileErrorText(FileAction::Open, library, ENOENT);
    const Result<editor::LoadedGlyph> loaded = document.loadGlyph(0x42);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message, expected);
    EXPECT_EQ(loaded.error().kind, ErrorKind::FileError);
    EXPECT_EQ(document.glyph(), shown);

    const Result<std::string> saved = document.saveGlyphAt(0x41);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().message, expected);
    EXPECT_FALSE(fs::exists(library));
    EXPECT_TRUE(dir.entries().empty());
}

// On the extraction page the library is chosen once and read at every generation; the output folder
// may go away between the generation and the save.
TEST(RemovedBetweenCommandsTest, ExtractionLibraryAndOutputFolder) {
    TempDir dir;
    const fs::path library = dir / "lib.bin";
    writeBytes(library, makePatternedLibrary(8, 8));
    SelectedLibrary selected;
    ASSERT_TRUE(selectLibrary(selected, library).ok());
    auto result = runExtraction(selected, u"啊A");
    ASSERT_TRUE(result.ok());

    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    fs::remove(folder);
    FormatSettings indexed;
    indexed.index = IndexEncoding::Unicode;
    for (const auto& [option, target, settings] :
         {std::tuple("--txt", folder / "FontLib.txt", FormatSettings{}),
          std::tuple("--bin", folder / "FontLib.bin", indexed)}) {
        auto written = writeFormat(option, *result, target, settings);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().message, fileErrorText(FileAction::Create, target, ENOENT));
    }
    EXPECT_FALSE(fs::exists(folder));

    fs::remove(library);
    auto again = runExtraction(selected, u"啊A");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().message, fileErrorText(FileAction::Open, library, ENOENT));
    EXPECT_TRUE(dir.entries().empty());
}

} // namespace
} // namespace quillet::test

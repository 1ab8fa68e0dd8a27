// The table of bad inputs in docs/bad-inputs.md, checked against the program: every row names a case
// below, every case has a row, and each text the row quotes is part of what the case's user is told
// (a row that quotes nothing promises that the user is told nothing). Paths in the table are written
// with <dir> for the folder the case works in.

#include "CodeFields.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "GlyphDocument.h"
#include "Rasteriser.h"
#include "Reliability.h"
#include "quillet_font.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sys/resource.h>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A case prepares its bad input in the folder it is given and returns everything the user is told.
struct BadInput {
    const char* id;
    std::function<std::string(const fs::path& dir)> run;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.id;
}

// A file in memory behind the reference reader's callback; a read outside it fails the test.
struct InMemory {
    explicit InMemory(const Bytes& bytes)
        : bytes(bytes), source{&InMemory::read, this, static_cast<std::uint32_t>(bytes.size())} {}
    static int read(void* context, std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length) {
        const auto* self = static_cast<const InMemory*>(context);
        if (offset > self->bytes.size() || length > self->bytes.size() - offset) {
            ADD_FAILURE() << "read past the end";
            return 1;
        }
        std::copy_n(self->bytes.begin() + offset, length, buffer);
        return 0;
    }
    const Bytes& bytes;
    qf_source source;
};

std::string readerStatus(qf_status status) {
    static const char* const names[] = {"QF_OK",         "QF_ERR_ARGUMENT",  "QF_ERR_READ",
                                        "QF_ERR_FORMAT", "QF_ERR_TRUNCATED", "QF_ERR_NOT_FOUND",
                                        "QF_ERR_BUFFER"};
    return names[status];
}

std::string told(const cli::RunResult& r) {
    return r.err + r.out;
}

std::string path(const fs::path& dir, const char* name) {
    return (dir / name).string();
}

// An 8 × 8 library in the folder, complete or with its first `records` records only.
std::string library(const fs::path& dir, std::size_t records = kGlyphCount) {
    writeBytes(dir / "lib.bin", makePatternedLibrary(8, 8, records));
    return path(dir, "lib.bin");
}

// A library header whose stored numbers the test sets itself.
std::string libraryWithHeader(const fs::path& dir, const std::function<void(GlyphParams&)>& change) {
    GlyphParams params;
    params.setSize(8, 8);
    change(params);
    const HeaderBytes header = makeLibraryHeader(params);
    writeBytes(dir / "odd.bin", Bytes(header.begin(), header.end()));
    return path(dir, "odd.bin");
}

// Replaces the first `count` occurrences (all when 0).
std::string replaceAll(std::string text, const std::string& from, const std::string& to,
                       std::size_t count = 0) {
    std::size_t done = 0;
    for (std::size_t at = text.find(from); at != std::string::npos && (count == 0 || done < count);
         at = text.find(from, at + to.size()), ++done) {
        text.replace(at, from.size(), to);
    }
    return text;
}

const std::string kDrawing =
    "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n";

std::string editorOpen(const fs::path& file) {
    editor::GlyphDocument document;
    const Result<void> opened = document.openLibrary(file);
    return opened.ok() ? std::string() : opened.error().message;
}

// What a font gives: the refusal, "blank" when 'A' and 字 render blank, nothing when 'A' has ink.
std::string renderWithFont(const fs::path& dir, const std::function<void(FontBytes&)>& patch) {
    if (!fs::exists(kDejaVuSans)) {
        return "skip";
    }
    FontBytes font(readBytes(kDejaVuSans));
    patch(font);
    const fs::path file = dir / "broken.ttf";
    writeBytes(file, font.bytes());
    GlyphParams params;
    params.setSize(24, 24);
    params.logFont.lfHeight = 21;
    Rasteriser rasteriser;
    auto selected = rasteriser.selectFont(params.logFont, {file, 0, "Broken", FontMatch::Exact});
    if (!selected.ok()) {
        return selected.error().message;
    }
    const bool blank = rasteriser.renderGlyph(u'A', params).isBlank();
    return rasteriser.renderGlyph(u'字', params).isBlank() && !blank ? "" : blank ? "blank" : "字 has ink";
}

// Runs body in a child process that may not grow its files beyond fileLimit or its address space by more
// than memoryLimit bytes (0: no limit), and passes back what the body returns.
std::string inChild(std::uint64_t fileLimit, std::uint64_t memoryLimit, const fs::path& dir,
                    const std::function<std::string()>& body) {
    const fs::path answer = dir.parent_path() / (dir.filename().string() + ".answer");
    pid_t pid = ::fork();
    if (pid == 0) {
        if (memoryLimit != 0) {
            std::ifstream statm("/proc/self/statm");
            std::uint64_t pages = 0;
            statm >> pages;
            const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + memoryLimit;
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_AS, &rl);
        }
        if (fileLimit != 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit rl{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        // The answer is a few lines, far below any limit.
        std::ofstream(answer, std::ios::binary) << body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(answer, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(answer);
    return text;
}

const BadInput kCases[] = {
    // Library files
    {"not-a-library",
     [](const fs::path& dir) {
         Bytes bytes = makePatternedLibrary(8, 8, 4);
         bytes[1] = 'n';
         writeBytes(dir / "x.bin", bytes);
         return told(cli::run({"info", path(dir, "x.bin")}));
     }},
    {"empty-file",
     [](const fs::path& dir) {
         writeBytes(dir / "empty.bin", {});
         return editorOpen(dir / "empty.bin");
     }},
    {"stored-sizes-disagree",
     [](const fs::path& dir) {
         SelectedLibrary selected;
         auto result =
             selectLibrary(selected, libraryWithHeader(dir, [](GlyphParams& p) { p.glyphSize = 9; }));
         return result.ok() ? std::string() : result.error().message;
     }},
    {"glyph-wider-than-255",
     [](const fs::path& dir) {
         return told(
             cli::run({"show", libraryWithHeader(dir, [](GlyphParams& p) { p.setSize(300, 8); }), "A"}));
     }},
    {"zero-size-library-in-editor",
     [](const fs::path& dir) {
         return editorOpen(libraryWithHeader(dir, [](GlyphParams& p) { p.setSize(0, 0); }));
     }},
    {"missing-library",
     [](const fs::path& dir) {
         return told(cli::run({"extract", path(dir, "missing.bin"), "--text", "A"}));
     }},
    {"library-is-a-folder",
     [](const fs::path& dir) {
         return told(cli::run({"info", dir.string()}));
     }},
    {"truncated-library-show",
     [](const fs::path& dir) {
         return told(cli::run({"show", library(dir, 0x41), "A"})).substr(0, 200);
     }},
    {"truncated-library-editor-load",
     [](const fs::path& dir) {
         editor::GlyphDocument document;
         (void)document.openLibrary(library(dir, 0x41));
         const auto loaded = document.loadGlyph(0x41);
         return loaded.ok() ? std::string() : loaded.error().message;
     }},
    {"truncated-library-save",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir, 0x41), "A"}, kDrawing));
     }},
    {"truncated-library-extract",
     [](const fs::path& dir) {
         return cli::run({"extract", library(dir, 0x41), "--text", "A"}).err;
     }},

    // Extraction
    {"no-library-selected",
     [](const fs::path&) {
         auto result = runExtraction(SelectedLibrary{}, u"A");
         return result.ok() ? std::string() : result.error().message;
     }},
    {"empty-input",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", ""}));
     }},
    {"save-before-generating",
     [](const fs::path& dir) {
         auto written = writeTxtFile(dir / "FontLib.txt", ExtractionResult{});
         return written.ok() ? std::string() : written.error().message;
     }},
    {"text-file-too-large",
     [](const fs::path& dir) {
         writeBytes(dir / "huge.txt", {});
         fs::resize_file(dir / "huge.txt", 300ull << 20); // a hole: no disk space used
         return told(cli::run({"extract", library(dir), "--text-file", path(dir, "huge.txt")}));
     }},
    {"text-not-utf8",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", "\xFF"}));
     }},

    // Editor
    {"code-too-long",
     [](const fs::path&) {
         const auto field = editor::unicodeCodeChange(u"12345");
         return field.ok() ? std::string() : field.error().message;
     }},
    {"code-not-hex",
     [](const fs::path&) {
         const auto field = editor::unicodeCodeChange(u"12G");
         return field.ok() ? std::string() : field.error().message;
     }},
    {"gb2312-code-not-hex",
     [](const fs::path& dir) {
         return told(cli::run({"show", library(dir), "--gb2312", "B0G1"}));
     }},
    {"save-without-library",
     [](const fs::path&) {
         editor::GlyphDocument document;
         const auto saved = document.saveGlyphAt(0x41);
         return saved.ok() ? *saved : saved.error().message;
     }},
    {"code-argument-too-long",
     [](const fs::path& dir) {
         return told(cli::run({"show", library(dir), "U+12345"}));
     }},
    {"code-beyond-u-ffff",
     [](const fs::path& dir) {
         return told(cli::run({"show", library(dir), "\xF0\x9F\x98\x80"}));
     }},
    {"drawing-row-too-short",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, replaceAll(kDrawing, "...##...\n", "#####\n", 1)));
     }},
    {"drawing-other-characters",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, replaceAll(kDrawing, "#......#", "#......@", 1)));
     }},
    {"drawing-too-few-rows",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, "########\n"));
     }},
    {"drawing-too-long",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, std::string(2 << 20, '#')));
     }},

    // Writes
    {"disk-full",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         return inChild(64 * 1024, 0, dir, [&] {
             return told(cli::run({"extract", lib, "--source", "gb2312", "--txt", path(dir, "FontLib.txt")}));
         });
     }},
    {"folder-is-a-file",
     [](const fs::path& dir) {
         writeBytes(dir / "plain", {'x'});
         return told(
             cli::run({"extract", library(dir), "--text", "A", "--bin", path(dir, "plain/FontLib.bin")}));
     }},
    {"missing-folder",
     [](const fs::path& dir) {
         return told(cli::run({"generate", "--size", "0x0", "-o", path(dir, "missing/lib.bin")}));
     }},
    {"target-is-a-folder",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", "A", "--txt", dir.string()}));
     }},
    {"library-removed-after-open",
     [](const fs::path& dir) {
         editor::GlyphDocument document;
         (void)document.openLibrary(library(dir));
         fs::remove(dir / "lib.bin");
         const auto saved = document.saveGlyphAt(0x41);
         return saved.ok() ? *saved : saved.error().message;
     }},

    // Fonts
    {"font-file-truncated",
     [](const fs::path& dir) { return renderWithFont(dir, [](FontBytes& f) { f.bytes().resize(1000); }); }},
    {"font-without-the-character",
     [](const fs::path& dir) { return renderWithFont(dir, [](FontBytes&) {}); }},
    {"font-zero-units-per-em",
     [](const fs::path& dir) {
         return renderWithFont(dir, [](FontBytes& f) { f.write16(f.table("head") + 18, 0); });
     }},
    {"font-zero-ascent",
     [](const fs::path& dir) {
         return renderWithFont(dir, [](FontBytes& f) {
             for (std::size_t field : {4, 6}) {
                 f.write16(f.table("hhea") + field, 0);
             }
             for (std::size_t field : {68, 70, 74, 76}) {
                 f.write16(f.table("OS/2") + field, 0);
             }
         });
     }},

    // Command line
    {"unknown-command", [](const fs::path&) { return told(cli::run({"frobnicate"})); }},
    {"unknown-option",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--frobnicate"}));
     }},
    {"size-out-of-range",
     [](const fs::path&) {
         return told(cli::run({"generate", "--size", "65x65"}));
     }},
    {"offset-out-of-range",
     [](const fs::path&) {
         return told(cli::run({"generate", "--offset", "-7,0"}));
     }},
    {"scan-unknown",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", "A", "--scan", "diagonal"}));
     }},
    {"c-name-not-identifier",
     [](const fs::path& dir) {
         return told(
             cli::run({"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--c-name", "1x"}));
     }},

    // The reference C reader
    {"reader-bin-cut-short",
     [](const fs::path& dir) {
         const cli::RunResult r = cli::run(
             {"extract", library(dir), "--text", "AB", "--bin", path(dir, "a.bin"), "--index", "unicode"});
         Bytes bin = readBytes(dir / "a.bin");
         bin.pop_back();
         InMemory memory(bin);
         qf_bin opened;
         return r.err + readerStatus(qf_bin_open(&opened, &memory.source, QF_BIN_UNSORTED));
     }},
    {"reader-not-a-library",
     [](const fs::path& dir) {
         Bytes file = readBytes(libraryWithHeader(dir, [](GlyphParams& p) { p.glyphSize = 9; }));
         InMemory memory(file);
         qf_library opened;
         return readerStatus(qf_library_open(&opened, &memory.source));
     }},
    {"reader-library-cut-short",
     [](const fs::path& dir) {
         writeBytes(dir / "lib.bin", makePatternedLibrary(8, 8, 0x41));
         Bytes file = readBytes(dir / "lib.bin");
         InMemory memory(file);
         qf_library opened;
         std::uint8_t glyph[8];
         std::string answer = readerStatus(qf_library_open(&opened, &memory.source));
         answer += " " + readerStatus(qf_library_glyph(&opened, 0x40, glyph, 8));
         answer += " " + readerStatus(qf_library_glyph(&opened, 0x41, glyph, 8));
         return answer;
     }},

    // Size
    {"unicode-source-too-little-memory",
     [](const fs::path& dir) {
         if (kSanitized) {
             return std::string("skip");
         }
         writeBytes(dir / "64x64.bin", makePatternedLibrary(64, 64, 0));
         fs::resize_file(dir / "64x64.bin", libraryFileSize(512));
         return inChild(0, 200ull << 20, dir, [&] {
             return told(cli::run(
                 {"extract", path(dir, "64x64.bin"), "--source", "unicode", "--txt", path(dir, "all.txt")}));
         });
     }},
};

struct Row {
    std::string id;
    std::vector<std::string> quoted; // with <dir> as written
};

// The rows of the table: | `id` | bad input | where | what the user gets |. Quoted texts are those
// between double quotes in the last column.
std::map<std::string, Row> readTable() {
    std::ifstream in(QUILLET_BAD_INPUTS_TABLE);
    std::map<std::string, Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("| `")) {
            continue;
        }
        Row row;
        const std::size_t idEnd = line.find('`', 3);
        row.id = line.substr(3, idEnd - 3);
        const std::string answer = line.substr(line.rfind('|', line.size() - 2));
        for (std::size_t open = answer.find('"'); open != std::string::npos;) {
            const std::size_t close = answer.find('"', open + 1);
            if (close == std::string::npos) {
                break;
            }
            row.quoted.push_back(answer.substr(open + 1, close - open - 1));
            open = answer.find('"', close + 1);
        }
        rows.emplace(row.id, row);
    }
    return rows;
}

TEST(BadInputsTableTest, EveryRowIsACaseAndEveryCaseARow) {
    const std::map<std::string, Row> rows = readTable();
    ASSERT_FALSE(rows.empty()) << "no table in " << QUILLET_BAD_INPUTS_TABLE;
    std::set<std::string> ids;
    for (const BadInput& c : kCases) {
        EXPECT_TRUE(rows.contains(c.id)) << c.id << " has no row in the table";
        EXPECT_TRUE(ids.insert(c.id).second) << c.id << " twice";
    }
    for (const auto& [id, row] : rows) {
        EXPECT_TRUE(ids.contains(id)) << id << " is in the table but no case checks it";
    }
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, UserGetsWhatTheTableSays) {
    static const std::map<std::string, Row> rows = readTable();
    const auto row = rows.find(GetParam().id);
    ASSERT_NE(row, rows.end()) << GetParam().id << " has no row in the table";
    TempDir dir;
    const fs::path work = dir / "case";
    fs::create_directory(work);
    const std::string answer = GetParam().run(work);
    if (answer == "skip") {
        GTEST_SKIP() << "cannot be made in this build";
    }
    if (row->second.quoted.empty()) {
        EXPECT_EQ(answer, "") << "the table promises no message";
    }
    for (const std::string& quoted : row->second.quoted) {
        EXPECT_NE(answer.find(replaceAll(quoted, "<dir>", work.string())), std::string::npos)
            << "expected: " << quoted << "\ntold:     " << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return replaceAll(info.param.id, "-", "_"); });

} // namespace
} // namespace quillet::test

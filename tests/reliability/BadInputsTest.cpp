// The table of bad inputs in docs/bad-inputs.md, checked against the program: every row names a case
// below, every case has a row, and each text the row quotes is part of what the case's user is told
// (a row that quotes nothing promises that the user is told nothing). Paths in the table are written
// with <dir> for the folder the case works in.

#include "CodeFields.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "FileIoTesting.h"
#include "FormatTesting.h"
#include "GlyphClipboard.h"
#include "GlyphDocument.h"
#include "GlyphFit.h"
#include "Rasteriser.h"
#include "Reliability.h"
#include "StandardStreams.h"
#include "quillet_font.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quillet::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

#ifdef __SANITIZE_ADDRESS__
// GCC defines __SANITIZE_ADDRESS__ when building with AddressSanitizer, which reserves an enormous
// range of addresses for its own bookkeeping. A cap on address space cannot work there, so the
// cases that set one through inChild look at this flag and answer "skip".
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A case prepares its bad input in the folder it is given and returns everything the user is told.
struct BadInput {
    // Ties the case to its row in the table and also becomes the name of the test, with '-' turned
    // into '_'. Two ids that differ only in that character would therefore clash as test names.
    const char* id;
    // Gets a fresh, empty folder of its own. The answer "skip" is reserved: the test then counts
    // as skipped and the row is not checked. An empty answer means that the user was told nothing.
    std::function<std::string(const fs::path& dir)> run;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.id;
}

// A file in memory behind the reference reader's callback; a read outside it fails the test.
struct InMemory {
    // The source carries the address of this object as its context, so a copy or a moved object
    // would still read through the old one. Make it a named local and keep it, and the bytes it
    // was given, alive as long as the reader uses the source.
    explicit InMemory(const Bytes& bytes)
        : bytes(bytes), source{&InMemory::read, this, static_cast<std::uint32_t>(bytes.size())} {}
    // Follows the reader's callback convention as used here: 0 for a complete read, anything else
    // for a failure. The function is static because the C interface takes a plain function
    // pointer; the object comes back through context.
    static int read(void* context, std::uint32_t offset, std::uint8_t* buffer, std::uint32_t length) {
        const auto* self = static_cast<const InMemory*>(context);
        // The offset is compared first, so the subtraction cannot wrap around. With 8 bytes,
        // offset 6 and length 4 ask for 4 where 2 are left and are refused, while offset 8 with
        // length 0 is allowed.
        if (offset > self->bytes.size() || length > self->bytes.size() - offset) {
            ADD_FAILURE() << "read past the end";
            return 1;
        }
        std::copy_n(self->bytes.begin() + offset, length, buffer);
        return 0;
    }
    // A reference, not a copy: the cases change their bytes first and then wrap them, and the
    // vector must not be resized while a reader is at work.
    const Bytes& bytes;
    qf_source source;
};

// The status value is the index into the names, so their order must follow the enumerators of
// qf_status from 0 on. A status added to the reader needs its name at the same place here.
std::string readerStatus(qf_status status) {
    static const char* const names[] = {"QF_OK",         "QF_ERR_ARGUMENT",  "QF_ERR_READ",
                                        "QF_ERR_FORMAT", "QF_ERR_TRUNCATED", "QF_ERR_NOT_FOUND",
                                        "QF_ERR_BUFFER"};
    return names[status];
}

// Joins both streams, errors first, without a separator. A row that quotes nothing thus also
// demands an empty standard output, and a quoted text may have come from either stream.
std::string told(const cli::RunResult& r) {
    return r.err + r.out;
}

std::string path(const fs::path& dir, const char* name) {
    return (dir / name).string();
}

// An 8 × 8 library in the folder, complete or with its first `records` records only.
std::string library(const fs::path& dir, std::size_t records = kGlyphCount) {
    // The records belong to the codes from 0 upwards, so 0x41 records cover 0x00 to 0x40 and 'A'
    // (0x41) is the first one not there. Each call writes lib.bin anew; a case that compares the
    // library before and after must keep the path from one call instead of calling again.
    writeBytes(dir / "lib.bin", makePatternedLibrary(8, 8, records));
    return path(dir, "lib.bin");
}

// A library header whose stored numbers the test sets itself.
std::string libraryWithHeader(const fs::path& dir, const std::function<void(GlyphParams&)>& change) {
    // Starts from a consistent 8 × 8 header so that the change is the one odd thing about it. The
    // file holds the header alone, without glyph records, so a case built on it is refused for its
    // numbers or for the absent records.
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
    // Counts replacements made. The search resumes behind the inserted text, so a replacement that
    // contains the searched text is not replaced again. The searched text must not be empty: it
    // would be found at every position and the loop would not end.
    std::size_t done = 0;
    for (std::size_t at = text.find(from); at != std::string::npos && (count == 0 || done < count);
         at = text.find(from, at + to.size()), ++done) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A well-formed drawing for an 8 × 8 cell, eight rows of eight, which the cases spoil in one
// place. Its first and last rows are equal, and so are the two in the middle, which is why the
// cases limit replaceAll to one occurrence.
const std::string kDrawing =
    "#......#\n.#....#.\n..#..#..\n...##...\n...##...\n..#..#..\n.#....#.\n#......#\n";

// An accepted file gives an empty answer. As the row quotes a refusal, a document that opens what
// it should refuse makes the test fail.
std::string editorOpen(const fs::path& file) {
    editor::GlyphDocument document;
    const Result<void> opened = document.openLibrary(file);
    return opened.ok() ? std::string() : opened.error().message;
}

// What a font gives: the refusal, "blank" when 'A' and 字 render blank, nothing when 'A' has ink.
std::string renderWithFont(const fs::path& dir, const std::function<void(FontBytes&)>& patch) {
    // The font belongs to the machine, not to the test's own data, so without it the case is
    // skipped instead of failing.
    if (!fs::exists(kDejaVuSans)) {
        return "skip";
    }
    // The patch works on a copy in memory, which is then written to the case's folder; the
    // installed font is left alone.
    FontBytes font(readBytes(kDejaVuSans));
    patch(font);
    const fs::path file = dir / "broken.ttf";
    writeBytes(file, font.bytes());
    GlyphParams params;
    params.setSize(24, 24);
    params.logFont.lfHeight = 21;
    Rasteriser rasteriser;
    // A damaged font may be refused here, and then the message is the whole answer, or it may load
    // and show its damage only in what it renders below.
    auto selected = rasteriser.selectFont(params.logFont, {file, 0, "Broken", FontMatch::Exact});
    if (!selected.ok()) {
        return selected.error().message;
    }
    const bool blank = rasteriser.renderGlyph(u'A', params).isBlank();
    // An inkless 'A' gives "blank" whatever 字 does. With ink in 'A', a blank 字 gives the empty
    // answer, since the font has no such character, and a 字 with ink is reported because something
    // was drawn for a character that the font lacks.
    return rasteriser.renderGlyph(u'字', params).isBlank() && !blank ? "" : blank ? "blank" : "字 has ink";
}

// Runs body in a child process that may not grow its files beyond fileLimit or its address space by more
// than memoryLimit bytes (0: no limit), and passes back what the body returns.
std::string inChild(std::uint64_t fileLimit, std::uint64_t memoryLimit, const fs::path& dir,
                    const std::function<std::string()>& body) {
    // The answer file lies beside the case's folder: for <temp>/case it is <temp>/case.answer.
    // Inside the folder it would show up in entriesOf and spoil the checks that nothing was left
    // behind.
    const fs::path answer = dir.parent_path() / (dir.filename().string() + ".answer");
    // Resource limits, a changed working folder and switches set by the body stay in the child.
    // What the body does to memory is lost as well, so its returned text is the one thing that
    // comes back, apart from files.
    pid_t pid = ::fork();
    if (pid == 0) {
        if (memoryLimit != 0) {
            std::ifstream statm("/proc/self/statm");
            std::uint64_t pages = 0;
            statm >> pages;
            // RLIMIT_AS counts the whole address space, including what the process already has, so
            // the allowance goes on top of the present size. The first number in statm is that
            // size in pages: 5,000 pages of 4,096 bytes are 20,480,000, and with 16 MiB more the
            // limit is 37,257,216.
            const rlim_t limit = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + memoryLimit;
            // Sets the soft and the hard limit to the same value, so the body cannot raise it
            // again without privileges.
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_AS, &rl);
        }
        // A case that would hang fails instead of stopping the suite.
        ::alarm(60);
        if (fileLimit != 0) {
            // SIGXFSZ keeps its default action: the program must keep itself alive.
            rlimit rl{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        // The answer is a few lines, far below any limit.
        std::ofstream(answer, std::ios::binary) << body();
        ::_exit(0);
    }
    // A child that dies before answering leaves an empty file or none, which reads as "". The
    // answer then lacks whatever the row quotes, and the test fails on that.
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(answer, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(answer);
    return text;
}

// Runs body in a child and reports how the child ended: "" when body returned, else the signal.
std::string childEnding(const std::function<void()>& body) {
    // The body runs in a copy of the process, so it may raise a fatal signal or flip the test
    // switches for temporary files without touching the suite. Its effect on files is seen by the
    // parent once the wait is over.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WIFSIGNALED holds when a signal ended the child, not when the child handled it and exited on
    // its own; both kinds of exit read as "". A child killed by SIGKILL gives "signal 9", one that
    // hung gives "signal 14" from the alarm.
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "";
}

// Names in a folder, sorted, for checking that nothing was left behind.
std::string entriesOf(const fs::path& dir) {
    // The order in which directory_iterator lists a folder is unspecified; the set sorts the names
    // so that the result can be compared as text. Hidden names count too, and subfolders appear by
    // name without their contents.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    std::string list;
    for (const std::string& name : names) {
        // The separator goes before each name but the first: x.h and x.c give "x.c x.h", and an
        // empty folder gives "".
        list += (list.empty() ? "" : " ") + name;
    }
    return list;
}

// Runs the command line with standard output on a descriptor, as the program does.
std::string toDescriptor(int fd, std::vector<std::string> args) {
    // Goes through the same buffer class that the program puts on a real descriptor, so that
    // failures of the write itself are seen. The string streams of cli::run would accept
    // everything.
    cli::DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    std::istringstream in;
    std::ostringstream err;
    cli::CommandStreams io{in, out, err, false};
    const int status = cli::runCommandLine(std::span<const std::string>(args), io);
    // Status 1 is the expected outcome and adds nothing. Any other status becomes part of the
    // answer, so a run that ignored the failed output would leave " (status 0)" in it.
    return err.str() + (status == 1 ? "" : " (status " + std::to_string(status) + ")");
}

// Standard input that remembers whether it was read.
class WatchedInput : public std::streambuf {
public:
    bool read = false;

protected:
    // The buffer has no characters ready, so the first attempt to take one arrives here and is
    // recorded. Reporting the end of input lets a command that does read finish instead of
    // waiting.
    int_type underflow() override {
        read = true;
        return traits_type::eof();
    }
};

// A check inside a case: returns the failure as the case's answer, which then lacks what the row quotes.
#define CASE_REQUIRE(condition)                                                                              \
    if (!(condition)) {                                                                                      \
        return std::string("not so: " #condition);                                                           \
    }

// An 8 × 16 'A' as GNU Unifont draws it.
const std::string kHexA = "0041:0000000018242442427E424242420000\n";

// Imports a .hex file of the given text into a library of the given size.
std::string importHex(const fs::path& dir, const std::string& text, const std::string& size = "16x16",
                      const std::string& rows = "16") {
    // The rows count tells how to cut the digits: the 32 digits of kHexA are 16 bytes, which over
    // 16 rows is one byte each, a glyph 8 pixels wide. The size is that of the library's cell, so
    // the two can be made to disagree.
    writeBytes(dir / "in.hex", Bytes(text.begin(), text.end()));
    return told(cli::run(
        {"import", path(dir, "in.hex"), "--size", size, "--rows", rows, "-o", path(dir, "lib.bin")}));
}

// What the user is told and the exit status, for cases where the status is part of the promise.
std::string toldWithStatus(const cli::RunResult& r) {
    // The line end keeps the answers of several runs apart when they are joined, and the fixed
    // form of the status lets occurrences count how many runs ended with it.
    return told(r) + " (status " + std::to_string(r.status) + ")\n";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Continues behind each hit, so overlapping hits count once: "aa" is found once in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The C pair of a one-character extraction in `folder`, with "old" in both files beforehand when asked.
std::string extractPair(const fs::path& dir, const fs::path& folder, bool oldFiles) {
    // The two files get different contents, so that a pair put back the wrong way round would be
    // noticed by pairUnchanged.
    if (oldFiles) {
        writeBytes(folder / "x.c", bytesOf("old c"));
        writeBytes(folder / "x.h", bytesOf("old h"));
    }
    // Only the .c file is named; the program itself places the header x.h beside it. The library
    // goes into dir and not into folder, so entriesOf(folder) shows nothing but the pair and what
    // the program left.
    return told(cli::run({"extract", library(dir), "--source", "ascii", "--c", (folder / "x.c").string()}));
}

// Whether the pair in `folder` is as extractPair left it before: both old, or neither there.
bool pairUnchanged(const fs::path& folder, bool oldFiles) {
    // Without old files, neither may exist: a source without its header counts as changed just as
    // a complete new pair does.
    if (!oldFiles) {
        return !fs::exists(folder / "x.c") && !fs::exists(folder / "x.h");
    }
    return readBytes(folder / "x.c") == bytesOf("old c") && readBytes(folder / "x.h") == bytesOf("old h");
}

// Each entry becomes a test of its own in a new folder, so entries do not depend on each other. An
// entry added here needs a row in the table, and the other way round; the first test below
// compares the two.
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
         // An 8 × 8 glyph takes 8 rows of one byte, 8 bytes in all. A stored glyph size of 9
         // contradicts the stored width and height, and the file must be refused on the header
         // alone.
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
    {"zero-size-library-sheet",
     [](const fs::path& dir) {
         const std::string library = libraryWithHeader(dir, [](GlyphParams& p) { p.setSize(0, 0); });
         const std::string said = told(cli::run({"sheet", library, "-o", path(dir, "sheet.png")}));
         // A picture that was written replaces the message as the answer, so printing a refusal
         // and still leaving a file does not pass.
         return fs::exists(dir / "sheet.png") ? std::string("sheet.png written") : said;
     }},
    {"zero-size-library-extract",
     [](const fs::path& dir) {
         return told(cli::run({"extract", libraryWithHeader(dir, [](GlyphParams& p) { p.setSize(0, 0); }),
                               "--text", "A", "--txt", path(dir, "a.txt")}));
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
         // The file ends just before the record of 'A'. The answer is cut to 200 bytes, and since
         // told puts standard error first, the message has to be at its beginning.
         return told(cli::run({"show", library(dir, 0x41), "A"})).substr(0, 200);
     }},
    {"truncated-library-editor-load",
     [](const fs::path& dir) {
         editor::GlyphDocument document;
         (void)document.openLibrary(library(dir, 0x41));
         // The outcome of opening is dropped on purpose: the message of interest is the one for a
         // glyph whose record lies past the end of the file.
         const auto loaded = document.loadGlyph(0x41);
         return loaded.ok() ? std::string() : loaded.error().message;
     }},
    {"truncated-library-save",
     [](const fs::path& dir) {
         // The drawing is valid and fits the cell, so the short library is the one thing left to
         // complain about.
         return told(cli::run({"put", library(dir, 0x41), "A"}, kDrawing));
     }},
    {"truncated-library-extract",
     [](const fs::path& dir) {
         // Takes standard error alone, so that the characters extract prints on standard output
         // cannot be mistaken for the message.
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
         // A default-constructed result stands for a user who saves before anything was extracted.
         auto written = writeFormat("--txt", ExtractionResult{}, dir / "FontLib.txt");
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
         // The byte 0xFF occurs nowhere in valid UTF-8, so this cannot be the start of a longer
         // character.
         return told(cli::run({"extract", library(dir), "--text", "\xFF"}));
     }},

    // Editor
    {"code-too-long",
     [](const fs::path&) {
         // All five are hexadecimal digits, so the length is what must be refused; the next case
         // keeps the length short and spoils a digit instead.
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
         // A successful save returns a text too. Should the save wrongly succeed, that text
         // becomes the answer and shows up in the failure.
         return saved.ok() ? *saved : saved.error().message;
     }},
    {"code-argument-too-long",
     [](const fs::path& dir) {
         return told(cli::run({"show", library(dir), "U+12345"}));
     }},
    {"code-beyond-u-ffff",
     [](const fs::path& dir) {
         // The four bytes are the UTF-8 form of U+1F600, a valid character that does not fit into
         // 16 bits. It is the range that must be refused, not the encoding.
         return told(cli::run({"show", library(dir), "\xF0\x9F\x98\x80"}));
     }},
    {"drawing-row-too-short",
     [](const fs::path& dir) {
         // The fourth row becomes five characters wide while the other seven keep eight.
         return told(cli::run({"put", library(dir), "A"}, replaceAll(kDrawing, "...##...\n", "#####\n", 1)));
     }},
    {"drawing-other-characters",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, replaceAll(kDrawing, "#......#", "#......@", 1)));
     }},
    {"paste-not-a-drawing",
     [](const fs::path&) {
         const auto image = editor::readClipboardDrawing("hello\n");
         return image.ok() ? std::string() : image.error().message;
     }},
    {"drawing-too-few-rows",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, "########\n"));
     }},
    {"drawing-too-long",
     [](const fs::path& dir) {
         // One line of 2,097,152 characters without a line end, so a reader that first waits for a
         // complete line would take in all of it.
         return told(cli::run({"put", library(dir), "A"}, std::string(2 << 20, '#')));
     }},

    // Writes
    {"disk-full",
     [](const fs::path& dir) {
         // Built in the parent, before the limit of 65,536 bytes applies. In the child a write
         // beyond the limit fails much as one on a full disk would, and unless the program deals
         // with SIGXFSZ, the signal ends the child and the answer is empty.
         const std::string lib = library(dir);
         return inChild(64 * 1024, 0, dir, [&] {
             return told(cli::run({"extract", lib, "--source", "gb2312", "--txt", path(dir, "FontLib.txt")}));
         });
     }},
    {"folder-is-a-file",
     [](const fs::path& dir) {
         // The name plain/FontLib.bin asks for a file inside something that is a regular file, so
         // the system refuses the path itself, whatever the permissions are.
         writeBytes(dir / "plain", {'x'});
         return told(
             cli::run({"extract", library(dir), "--text", "A", "--bin", path(dir, "plain/FontLib.bin")}));
     }},
    {"missing-folder",
     [](const fs::path& dir) {
         // The size 0x0 is one that generate accepts, as the case of the dangling link below
         // relies on, so the folder is what is wrong here.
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
         // The document keeps its knowledge of the library while the file goes away underneath, so
         // the save has to notice the loss itself and tell the user.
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
         // In the head table the 16-bit unitsPerEm stands at byte 18. Sizes are scaled by dividing
         // by it, so a zero must be caught before any such division.
         return renderWithFont(dir, [](FontBytes& f) { f.write16(f.table("head") + 18, 0); });
     }},
    {"font-zero-ascent",
     [](const fs::path& dir) {
         return renderWithFont(dir, [](FontBytes& f) {
             // Clears the ascender and the descender in hhea, at bytes 4 and 6. The OS/2 table
             // holds further values for the same purpose, which the next loop clears as well, so
             // that no other source of an ascent is left to fall back on.
             for (std::size_t field : {4, 6}) {
                 f.write16(f.table("hhea") + field, 0);
             }
             // In OS/2 these are the typographic ascender and descender at 68 and 70 and the
             // Windows ascent and descent at 74 and 76. The line gap at 72 lies between them and
             // is left as it is.
             for (std::size_t field : {68, 70, 74, 76}) {
                 f.write16(f.table("OS/2") + field, 0);
             }
         });
     }},
    {"unknown-font",
     [](const fs::path& dir) {
         const std::string answer = told(
             cli::run({"generate", "--font", "Sim Sun typo", "--size", "0x0", "-o", path(dir, "x.bin")}));
         // The name matches no font, and a library made with some substitute would mislead the
         // user. If the file exists, that fact replaces the message as the answer.
         return fs::exists(dir / "x.bin") ? std::string("a library was written") : answer;
     }},
    {"empty-font-name",
     [](const fs::path&) {
         return told(cli::run({"render", "--font", "", "A"}));
     }},

    {"font-base-table-broken",
     [](const fs::path& dir) {
         // DejaVu has no BASE table: its GPOS table becomes one, which is garbage as BASE, and a copy
         // whose offsets point past its end.
         std::string said;
         // The first pass leaves the renamed table's contents as they are; the second also points
         // an offset outside the table. Both go through the same checks, and their complaints add
         // up in one answer.
         for (const bool pastTheEnd : {false, true}) {
             FontBytes font(readBytes(kDejaVuSans));
             // A TrueType file starts with a 12-byte header whose number of tables stands at byte
             // 4. Records of 16 bytes follow, each beginning with its four-character tag: the
             // record with index 2 starts at 12 + 2 × 16 = 44.
             const std::size_t count = font.read16(4);
             for (std::size_t i = 0; i < count; ++i) {
                 std::uint8_t* tag = font.bytes().data() + 12 + 16 * i;
                 if (std::equal(tag, tag + 4, "GPOS")) {
                     // Changes the tag alone. The record's offset and length stay, so the font now
                     // offers the old bytes of GPOS under the name BASE.
                     std::copy_n("BASE", 4, tag);
                 }
             }
             if (pastTheEnd) {
                 // The 16-bit field at byte 4 of a BASE table is the offset of its horizontal
                 // axis, so a reader following it lands 65,520 bytes behind the table's start.
                 font.write16(font.table("BASE") + 4, 0xFFF0);
             }
             const fs::path file = dir / "base.ttf";
             writeBytes(file, font.bytes());
             GlyphParams params;
             params.setSize(16, 16);
             params.logFont.lfHeight = 16;
             const auto fit = fitGlyphs(params, {file, 0, "Broken", FontMatch::Exact});
             // A usable answer is silence: the fit has to succeed and take its em box from
             // somewhere other than the broken table. A refusal or a box read from BASE each
             // leaves a text.
             if (!fit.ok()) {
                 said += fit.error().message;
             } else if (fit->emBoxSource == "BASE") {
                 said += "read BASE";
             }
         }
         return said;
     }},

    // Command line
    {"unknown-command", [](const fs::path&) { return told(cli::run({"frobnicate"})); }},
    {"unknown-option",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--frobnicate"}));
     }},
    {"size-out-of-range",
     [](const fs::path&) {
         // One beyond 64x64 in both directions, a size that a case further down passes to
         // generate.
         return told(cli::run({"generate", "--size", "65x65"}));
     }},
    {"offset-out-of-range",
     [](const fs::path&) {
         return told(cli::run({"generate", "--offset", "-65,0"}));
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

    {"c-name-redefines-a-standard-macro",
     [](const fs::path& dir) {
         // SIZE is a proper identifier, unlike the 1x of the case above, so the spelling check
         // alone lets it through. The standard headers define macros that begin with it, such as
         // SIZE_MAX.
         return told(
             cli::run({"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--c-name", "SIZE"}));
     }},
    {"c-section-not-a-name",
     [](const fs::path& dir) {
         // Put unchanged into a section attribute, this text would end the string and the
         // parentheses and go on with a declaration of its own.
         return told(cli::run(
             {"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--c-section", "x\"))) int y"}));
     }},
    {"c-index-unknown",
     [](const fs::path& dir) {
         return told(
             cli::run({"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--c-index", "big5"}));
     }},
    {"c-default-char-not-extracted",
     [](const fs::path& dir) {
         return toldWithStatus(cli::run(
             {"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--default-char", "B"}));
     }},
    {"c-file-name-with-trigraph",
     [](const fs::path& dir) {
         return toldWithStatus(cli::run({"extract", library(dir), "--text", "A", "--c", path(dir, "a?\?=.c")}));
     }},
    {"c-characters-without-glyph-or-table-entry",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", "A\x01", "--c", path(dir, "a.c")}));
     }},
    {"c-name-a-keyword",
     [](const fs::path& dir) {
         const std::string said =
             toldWithStatus(cli::run({"extract", library(dir), "--text", "A", "--u8g2", path(dir, "a.c"),
                                      "--u8g2-name", "static"})) +
             toldWithStatus(cli::run(
                 {"extract", library(dir), "--text", "A", "--lvgl", path(dir, "a.c"), "--lvgl-name", "_Bool"}));
         // Both runs must be refused before anything is created, so the library made for the case
         // is still the folder's only entry.
         CASE_REQUIRE(entriesOf(dir) == "lib.bin");
         return said;
     }},
    {"c-file-named-as-a-keyword",
     [](const fs::path& dir) {
         std::string said;
         // The three outputs write the same static.c in turn. Its text is added to the answer
         // after each run, so the row can quote the names that the generated code uses instead of
         // the keyword.
         for (const char* output : {"--lvgl", "--u8g2", "--c"}) {
             said += told(cli::run({"extract", library(dir), "--text", "A", output, path(dir, "static.c")}));
             said += readWholeText(dir / "static.c");
         }
         return said;
     }},
    {"c-symbols-collide",
     [](const fs::path& dir) {
         // The files differ, so the clash lies in the names: the name given for the u8g2 font is
         // one that the C output derives from cc.c. The two sources could then not be linked into
         // one program.
         const std::string said = toldWithStatus(cli::run({"extract", library(dir), "--text", "A", "--c",
                                                           path(dir, "cc.c"), "--u8g2", path(dir, "uu.c"),
                                                           "--u8g2-name", "cc_glyph"}));
         CASE_REQUIRE(entriesOf(dir) == "lib.bin");
         return said;
     }},
    {"option-for-another-output",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", "A", "--lvgl", path(dir, "a.c"), "--invert"})) +
                toldWithStatus(cli::run(
                    {"extract", library(dir), "--text", "A", "--u8g2", path(dir, "a.c"), "--scan", "columns"}));
     }},
    {"gap-without-ink-advance",
     [](const fs::path& dir) {
         // Covers both ways of getting there: extract with a gap and no advance at all, and export
         // with an advance other than ink.
         return told(cli::run({"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--gap", "1"})) +
                toldWithStatus(cli::run(
                    {"export", library(dir), "--bdf", path(dir, "a.bdf"), "--advance", "half", "--gap", "1"}));
     }},
    // The reference C reader
    {"reader-bin-cut-short",
     [](const fs::path& dir) {
         // The extraction itself is expected to be silent. Its standard error still goes into the
         // answer, so a complaint there is visible next to the reader's status.
         const cli::RunResult r = cli::run(
             {"extract", library(dir), "--text", "AB", "--bin", path(dir, "a.bin"), "--index", "unicode"});
         Bytes bin = readBytes(dir / "a.bin");
         // Removing a single byte is the smallest possible loss. A reader that compares sizes only
         // roughly would accept this file and fail later, on the last glyph.
         bin.pop_back();
         InMemory memory(bin);
         qf_bin opened;
         return r.err + readerStatus(qf_bin_open(&opened, &memory.source, QF_BIN_UNSORTED));
     }},
    {"reader-bin-longer-than-its-count",
     [](const fs::path& dir) {
         const cli::RunResult r = cli::run(
             {"extract", library(dir), "--text", "AB", "--bin", path(dir, "a.bin"), "--index", "unicode"});
         Bytes bin = readBytes(dir / "a.bin");
         // The counterpart of the case above: one byte too many must be noticed as well, because
         // the size has to follow exactly from the count.
         bin.push_back(0);
         InMemory memory(bin);
         qf_bin opened;
         return r.err + readerStatus(qf_bin_open(&opened, &memory.source, QF_BIN_UNSORTED));
     }},
    {"reader-pixel-past-the-glyph",
     [](const fs::path&) {
         // An 8-byte glyph read as 16 x 16: the rows past its 8 bytes are not there to read.
         const std::uint8_t glyph[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
         std::string answer;
         // At 16 pixels a row takes 2 bytes, so row y starts at byte 2 × y. Row 3 starts at byte 6
         // and is still there, row 4 starts at byte 8, just past the end, and row 15 starts at
         // byte 30. All bytes present are ink, so a read that stays inside gives 1.
         for (int y : {3, 4, 15}) {
             answer += std::to_string(qf_pixel(glyph, sizeof glyph, 16, 16, QF_SCAN_ROWS, QF_MSB_FIRST, 0, y)) + " ";
         }
         return answer;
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
         // 0x41 records cover the codes 0x00 to 0x40. The answer lists three statuses in order:
         // opening the library, the last glyph that is complete, and the first one past the end.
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
         // A 64 × 64 glyph takes 8 bytes in each of 64 rows, 512 in all. The file starts as a bare
         // header and is extended to full length; the added part reads as zeros, so the glyphs are
         // blank but present.
         fs::resize_file(dir / "64x64.bin", libraryFileSize(512));
         // The glyphs alone take 32 MB; the text is streamed into the file.
         return inChild(0, 16ull << 20, dir, [&] {
             return told(cli::run(
                 {"extract", path(dir, "64x64.bin"), "--source", "unicode", "--txt", path(dir, "all.txt")}));
         });
     }},

    // Outputs that are not plain files
    {"output-is-a-fifo",
     [](const fs::path& dir) {
         ::mkfifo((dir / "f").c_str(), 0644);
         // Held open for reading, so that the command's open for writing does not wait.
         const int reader = ::open((dir / "f").c_str(), O_RDWR | O_NONBLOCK);
         // Nobody reads while the command runs. That works because the output of one small glyph
         // fits into the buffer of the FIFO; a larger extraction here would block.
         const std::string answer = told(cli::run({"extract", library(dir), "--text", "A", "--txt", path(dir, "f")}));
         char buffer[4096];
         const ssize_t n = ::read(reader, buffer, sizeof buffer);
         ::close(reader);
         // A program that writes a temporary file and renames it over the target would have turned
         // the FIFO into a regular file, and the reader would get nothing.
         CASE_REQUIRE(fs::is_fifo(dir / "f"));
         // The two bytes are a '/' in UTF-16 with the low byte first, the start of the comment
         // that opens the text output. They show that the real output came through and not just
         // any bytes.
         CASE_REQUIRE(n > 0 && buffer[0] == '/' && buffer[1] == 0);
         return answer;
     }},
    {"output-is-a-symlink",
     [](const fs::path& dir) {
         writeBytes(dir / "real.bin", {'o', 'l', 'd'});
         // The target is written relative to the folder of the link, so it resolves to real.bin
         // beside it whatever the working folder is.
         fs::create_symlink("real.bin", dir / "link.bin");
         const std::string answer =
             told(cli::run({"extract", library(dir), "--text", "A", "--bin", path(dir, "link.bin")}));
         CASE_REQUIRE(fs::is_symlink(dir / "link.bin"));
         // One 8 × 8 glyph is 8 bytes, where "old" was 3. The new contents thus reached the file
         // behind the link, while the link itself stayed a link.
         CASE_REQUIRE(fs::file_size(dir / "real.bin") == 8);
         return answer;
     }},
    {"output-is-a-dangling-symlink",
     [](const fs::path& dir) {
         fs::create_symlink("new.bin", dir / "link.bin");
         const std::string answer =
             told(cli::run({"generate", "--size", "0x0", "-o", path(dir, "link.bin")}));
         // The link must survive and its target come into being: renaming over the link would
         // leave link.bin as a regular file and no new.bin.
         CASE_REQUIRE(fs::is_symlink(dir / "link.bin"));
         CASE_REQUIRE(fs::is_regular_file(dir / "new.bin"));
         return answer;
     }},
    {"output-has-hard-links",
     [](const fs::path& dir) {
         writeBytes(dir / "a.bin", {'o', 'l', 'd'});
         fs::create_hard_link(dir / "a.bin", dir / "b.bin");
         const std::string answer =
             told(cli::run({"extract", library(dir), "--text", "A", "--bin", path(dir, "a.bin")}));
         // A rename over a.bin would lower the link count to 1 and leave b.bin behind with old
         // contents, and writing in place would change b.bin as well. A count of 2 and the old 3
         // bytes show that neither happened.
         CASE_REQUIRE(fs::hard_link_count(dir / "a.bin") == 2 && fs::file_size(dir / "b.bin") == 3);
         return answer;
     }},
    {"root-replaces-another-users-file",
     [](const fs::path& dir) {
         // Giving a file to another user takes root's rights, so the case is skipped for everyone
         // else.
         if (::geteuid() != 0) {
             return std::string("skip");
         }
         writeBytes(dir / "theirs.bin", {'o', 'l', 'd'});
         ::chown((dir / "theirs.bin").c_str(), 65534, 65534);
         ::chmod((dir / "theirs.bin").c_str(), 0640);
         const std::string answer =
             told(cli::run({"extract", library(dir), "--text", "A", "--bin", path(dir, "theirs.bin")}));
         struct stat st {};
         ::stat((dir / "theirs.bin").c_str(), &st);
         // A replacement is a new file that would belong to root with default permissions. Owner,
         // group and mode have to be carried over from the old one; the mask 07777 compares the
         // permission bits without the file type.
         CASE_REQUIRE(st.st_uid == 65534 && st.st_gid == 65534 && (st.st_mode & 07777) == 0640);
         CASE_REQUIRE(st.st_size == 8);
         return answer;
     }},
    {"output-read-only",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         writeBytes(dir / "protected.bin", {'o', 'l', 'd'});
         ::chmod((dir / "protected.bin").c_str(), 0444);
         // Permission bits do not hold root back, so the command has to run as an ordinary user
         // for the mode 0444 to mean anything. The library is made beforehand, with the rights of
         // the test itself.
         const std::string answer = asOrdinaryUser(dir, [&] {
             return told(cli::run({"extract", lib, "--text", "A", "--bin", path(dir, "protected.bin")}));
         });
         CASE_REQUIRE(readBytes(dir / "protected.bin") == Bytes({'o', 'l', 'd'}));
         return answer;
     }},
    {"output-folder-read-only",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         fs::create_directory(dir / "ro");
         writeBytes(dir / "ro" / "FontLib.txt", {'o', 'l', 'd'});
         ::chmod((dir / "ro" / "FontLib.txt").c_str(), 0666);
         ::chmod((dir / "ro").c_str(), 0555);
         // The file may be written by everyone, but its folder may not. No temporary file can be
         // created beside it, and the program must report that and leave the old contents as they
         // were.
         const std::string answer = asOrdinaryUser(dir, [&] {
             return told(cli::run({"extract", lib, "--text", "A", "--txt", path(dir, "ro/FontLib.txt")}));
         });
         CASE_REQUIRE(readBytes(dir / "ro" / "FontLib.txt") == Bytes({'o', 'l', 'd'}));
         return answer;
     }},
    {"output-is-the-library",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         const Bytes before = readBytes(lib);
         // The extra "." spells the same file differently, so comparing the two paths as text
         // would miss that the output would overwrite the library being read.
         const std::string answer =
             told(cli::run({"extract", lib, "--text", "AB", "--bin", (dir / "." / "lib.bin").string()}));
         CASE_REQUIRE(readBytes(lib) == before);
         return answer;
     }},
    {"output-is-the-text-file",
     [](const fs::path& dir) {
         writeBytes(dir / "chars.txt", {'A', 'B'});
         fs::create_symlink("chars.txt", dir / "alias.txt");
         const std::string answer = told(cli::run(
             {"extract", library(dir), "--text-file", path(dir, "chars.txt"), "--txt", path(dir, "alias.txt")}));
         // The output is named through a link to the input. Following the link would destroy the
         // text that the user wants extracted, so its bytes are compared afterwards.
         CASE_REQUIRE(readBytes(dir / "chars.txt") == Bytes({'A', 'B'}));
         return answer;
     }},
    {"txt-and-bin-the-same",
     [](const fs::path& dir) {
         const std::string answer = told(
             cli::run({"extract", library(dir), "--text", "A", "--txt", path(dir, "o"), "--bin", path(dir, "o")}));
         // The shared target does not exist yet, so it cannot be recognised by looking at a file
         // on disk. The clash must be found before the first output is written, or o would be left
         // behind.
         CASE_REQUIRE(!fs::exists(dir / "o"));
         return answer;
     }},
    {"standard-output-full",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         std::string answer;
         for (const std::vector<std::string>& args :
              {std::vector<std::string>{"info", lib}, {"show", lib, "A"}, {"extract", lib, "--text", "A"}}) {
             // Each write to /dev/full fails with the error of a full disk. The three commands
             // print in different ways, and each must notice that its output was lost.
             answer += toDescriptor(::open("/dev/full", O_WRONLY | O_CLOEXEC), args) + "\n";
         }
         return answer;
     }},
    {"standard-output-closed",
     [](const fs::path& dir) {
         // What a closed descriptor 1 becomes at start: /dev/null opened for reading only.
         return toDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC), {"info", library(dir)});
     }},

    // Inputs that are not plain files
    {"library-is-a-fifo",
     [](const fs::path& dir) {
         ::mkfifo((dir / "f").c_str(), 0644);
         // No limit is needed here; the child is used for its alarm. Opening a FIFO for reading
         // without a writer waits forever, so a command that simply opens it is ended after 60
         // seconds and leaves no answer.
         return inChild(0, 0, dir, [&] {
             std::string answer;
             for (const std::vector<std::string>& args :
                  {std::vector<std::string>{"info", path(dir, "f")}, {"show", path(dir, "f"), "A"},
                   {"extract", path(dir, "f"), "--text", "A"}, {"put", path(dir, "f"), "A", "-"}}) {
                 answer += told(cli::run(args, kDrawing));
             }
             return answer;
         });
     }},
    {"text-file-is-a-pipe",
     [](const fs::path& dir) {
         int fds[2];
         CASE_REQUIRE(::pipe(fds) == 0);
         // The two bytes wait in the buffer of the pipe, so they can be written before anyone
         // reads. Closing the write end afterwards is what gives the command an end of file; with
         // it open the read would not finish.
         CASE_REQUIRE(::write(fds[1], "ab", 2) == 2);
         ::close(fds[1]);
         const std::string answer = told(
             cli::run({"extract", library(dir), "--text-file", "/dev/fd/" + std::to_string(fds[0])}));
         ::close(fds[0]);
         return answer;
     }},
    {"text-file-is-standard-input",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text-file", "-"}, "ab"));
     }},
    {"file-size-limit-generate",
     [](const fs::path& dir) {
         const std::string answer = inChild(64 * 1024, 0, dir, [&] {
             return told(cli::run({"generate", "--size", "8x8", "--font", "DejaVu Sans", "-o", path(dir, "lib.bin")}));
         });
         // Neither a partial library nor a temporary file may remain. The answer file of inChild
         // is no obstacle, as it lies outside this folder.
         CASE_REQUIRE(entriesOf(dir).empty());
         return answer;
     }},

    // Temporary files
    {"killed-while-writing",
     [](const fs::path& dir) {
         // SIGKILL cannot be caught, so no clean-up code runs. What the folder looks like
         // afterwards depends purely on how AtomicFile creates its file, which is never committed
         // here.
         const std::string ending = childEnding([&] {
             auto file = AtomicFile::create(dir / "lib.bin");
             (void)file->write(Bytes(100000, 1));
             ::raise(SIGKILL);
         });
         CASE_REQUIRE(ending == "signal 9");
         // The listing is the answer itself, so anything left behind reaches the comparison with
         // the row as a file name.
         return entriesOf(dir);
     }},
    {"signal-while-writing-named-temporary",
     [](const fs::path& dir) {
         std::string left;
         // Signals whose default action ends the process. Unlike the case above, the temporary
         // file has a name here, so it stays in the folder unless the program removes it while the
         // signal is handled.
         for (int signalNumber : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGXCPU}) {
             const std::string ending = childEnding([&] {
                 setUnnamedTemporaryFiles(false);
                 auto file = AtomicFile::create(dir / "lib.bin");
                 (void)file->write(Bytes(100000, 1));
                 ::raise(signalNumber);
             });
             // After cleaning up, the process must still end by the very signal it got, so that
             // its parent sees an interrupted command and not an ordinary exit.
             CASE_REQUIRE(ending == "signal " + std::to_string(signalNumber));
             left += entriesOf(dir);
         }
         return left;
     }},
    {"name-of-255-bytes",
     [](const fs::path& dir) {
         // 251 + 4 = 255 bytes, the longest name common Linux file systems allow. A temporary name
         // formed by adding something to this one would be too long.
         const std::string name = std::string(251, 'n') + ".txt";
         std::string answer;
         for (bool unnamed : {true, false}) {
             setUnnamedTemporaryFiles(unnamed);
             answer += told(cli::run({"extract", library(dir), "--text", "A", "--txt", (dir / name).string()}));
             // Set back before the check, because CASE_REQUIRE returns from the case. Otherwise
             // one failure here would make the cases that follow run with named temporary files.
             setUnnamedTemporaryFiles(true);
             CASE_REQUIRE(fs::exists(dir / name));
             fs::remove(dir / name);
         }
         return answer;
     }},


    // The output plan
    {"output-is-an-input-of-any-writer",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         const Bytes before = readBytes(lib);
         writeBytes(dir / "in.hex", bytesOf(kHexA));
         // The four ways a run can hit its own files: the library named directly, the library
         // under another spelling, an import onto the .hex file it reads, and the header x.h that
         // belongs to --c x.c named again as the text output.
         std::vector<std::vector<std::string>> runs{
             {"export", lib, "--bdf", lib},
             {"sheet", lib, "-o", (dir / "." / "lib.bin").string()},
             {"import", path(dir, "in.hex"), "--size", "8x16", "-o", path(dir, "in.hex")},
             {"extract", lib, "--text", "A", "--c", path(dir, "x.c"), "--txt", path(dir, "x.h")}};
         std::string answer;
         for (const auto& args : runs) {
             answer += toldWithStatus(cli::run(args));
         }
         // Counts the runs that must be refused. The font run below adds one when the font is
         // installed, so the checks hold with and without it.
         std::size_t refusals = runs.size();
         if (fs::exists(kDejaVuSans)) {
             // A font file's name goes into the header, 31 characters at most: given from its folder.
             fs::copy_file(kDejaVuSans, dir / "f.ttf");
             answer += inChild(0, 0, dir, [&] {
                 // Changes the folder in the child only; the test process keeps its own, on which
                 // relative paths elsewhere depend.
                 CASE_REQUIRE(::chdir(dir.c_str()) == 0);
                 return toldWithStatus(cli::run({"generate", "--font", "./f.ttf", "--size", "8x8", "-o", "f.ttf"}));
             });
             ++refusals;
         }
         // Both the phrase that nothing was written and the status must occur once per run. A
         // plain search would be satisfied by a single refusal out of five.
         CASE_REQUIRE(occurrences(answer, "什么都没有写") == refusals);
         CASE_REQUIRE(occurrences(answer, "(status 1)") == refusals);
         CASE_REQUIRE(readBytes(lib) == before && readBytes(dir / "in.hex") == bytesOf(kHexA));
         CASE_REQUIRE(!fs::exists(dir / "x.c") && !fs::exists(dir / "x.h"));
         // True as well when no font was copied; otherwise the font must be byte for byte what it
         // was.
         CASE_REQUIRE(!fs::exists(dir / "f.ttf") || readBytes(dir / "f.ttf") == readBytes(kDejaVuSans));
         return answer;
     }},
    {"dev-null-twice",
     [](const fs::path& dir) {
         return toldWithStatus(
             cli::run({"extract", library(dir), "--text", "A", "--txt", "/dev/null", "--bin", "/dev/null"}));
     }},
    {"output-is-a-held-descriptor",
     [](const fs::path& dir) {
         int fds[2];
         CASE_REQUIRE(::pipe(fds) == 0);
         std::string answer;
         for (const std::string name : {"/dev/fd/", "/proc/self/fd/"}) {
             // Both folders name the same open descriptor, so the two runs write into one pipe.
             // Each run adds the 8 bytes of one glyph.
             answer += told(cli::run({"extract", library(dir), "--text", "A", "--bin", name + std::to_string(fds[1])}));
         }
         ::close(fds[1]);
         // Read after the write end is closed: had the command written nothing, the read would
         // return 0 at once instead of waiting. The buffer has room for more than expected, so
         // surplus bytes would show in the count.
         char buffer[64];
         const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
         ::close(fds[0]);
         // Two runs of 8 bytes each. A different count means that a run replaced the name, wrote
         // elsewhere or added something.
         CASE_REQUIRE(n == 16);
         return answer;
     }},
    {"output-descriptor-is-a-file-appended-to",
     [](const fs::path& dir) {
         writeBytes(dir / "log", bytesOf("before\n"));
         const int fd = ::open((dir / "log").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         struct stat st {};
         ::fstat(fd, &st);
         const std::string answer =
             told(cli::run({"extract", library(dir), "--text", "A", "--bin", "/dev/fd/" + std::to_string(fd)}));
         // The descriptor belongs to the caller, who goes on using it. This write fails if the
         // command closed it.
         CASE_REQUIRE(::write(fd, "after", 5) == 5);
         ::close(fd);
         struct stat now {};
         ::stat((dir / "log").c_str(), &now);
         const Bytes log = readBytes(dir / "log");
         // The same inode shows that the log was written to and not replaced. The length is 7
         // bytes of "before" with its line end, 8 of the glyph and 5 of "after", 20 in all, so
         // nothing was truncated or overwritten.
         CASE_REQUIRE(now.st_ino == st.st_ino && log.size() == 7 + 8 + 5);
         CASE_REQUIRE(Bytes(log.begin(), log.begin() + 7) == bytesOf("before\n"));
         CASE_REQUIRE(Bytes(log.end() - 5, log.end()) == bytesOf("after"));
         return answer;
     }},
    {"output-fifo-without-reader",
     [](const fs::path& dir) {
         ::mkfifo((dir / "f").c_str(), 0644);
         const std::string lib = library(dir);
         // Opening a FIFO for writing waits until someone reads. Nobody does here, so the child's
         // alarm guards against a command that waits instead of reporting.
         return inChild(0, 0, dir, [&] {
             return toldWithStatus(cli::run({"extract", lib, "--text", "A", "--txt", path(dir, "f")}));
         });
     }},
    {"file-names-empty",
     [](const fs::path& dir) {
         const std::string lib = library(dir);
         // An empty name in each place where a file is expected, as inputs and as outputs. The
         // other arguments are valid, so the empty name is what has to be refused.
         const std::vector<std::vector<std::string>> runs{
             {"extract", "", "--text", "A"},
             {"extract", lib, "--text-file", ""},
             {"extract", lib, "--text", "A", "--c", ""},
             {"generate", "--size", "0x0", "-o", ""},
             {"export", "", "--bdf", path(dir, "x.bdf")},
             {"export", lib, "--bdf", ""},
             {"import", "", "--size", "8x8", "-o", path(dir, "x.bin")},
             {"sheet", lib, "-o", ""},
             {"put", "", "A"}};
         std::string answer;
         for (const auto& args : runs) {
             answer += toldWithStatus(cli::run(args, kDrawing));
         }
         // Status 2, not 1: an empty name is an error in the arguments, found before any file is
         // touched. Comparing with the number of runs makes sure that none of them slips through.
         CASE_REQUIRE(occurrences(answer, "(status 2)") == runs.size());
         // The exceptions of std::filesystem carry this word in their text. Finding it would mean
         // that an internal message reached the user instead of one written for them.
         CASE_REQUIRE(answer.find("filesystem") == std::string::npos);
         CASE_REQUIRE(entriesOf(dir) == "lib.bin");
         return answer;
     }},
    {"standard-input-and-output-as-dash",
     [](const fs::path& dir) {
         const cli::RunResult imported =
             cli::run({"import", "-", "--size", "8x16", "-o", path(dir, "a.bin")}, kHexA);
         const cli::RunResult exported = cli::run({"export", path(dir, "a.bin"), "--bdf", "-"});
         CASE_REQUIRE(exported.out.starts_with("STARTFONT") && exported.status == 0);
         // The exported font itself is left out of the answer because it is data on standard
         // output and no message; its beginning is checked above.
         return told(imported) + exported.err;
     }},
    {"c-pair-never-half-written",
     [](const fs::path& dir) {
         std::string answer;
         // Gives each scenario a folder of its own, so that leftovers of one cannot hide or cause
         // a failure in another.
         const auto folder = [&](const char* name) {
             fs::create_directory(dir / name);
             return dir / name;
         };
         // A folder in the way of the header.
         const fs::path inTheWay = folder("in-the-way");
         // A folder named x.h makes the header impossible to place, so the source, which could be
         // written, must not appear either.
         fs::create_directory(inTheWay / "x.h");
         answer += extractPair(dir, inTheWay, false);
         CASE_REQUIRE(!fs::exists(inTheWay / "x.c") && fs::is_directory(inTheWay / "x.h"));
         // A file-size limit that the header fits and the source does not.
         for (bool old : {false, true}) {
             const fs::path limited = folder(old ? "limited-old" : "limited-new");
             answer += inChild(1024, 0, dir, [&] { return extractPair(dir, limited, old); });
             CASE_REQUIRE(pairUnchanged(limited, old));
             CASE_REQUIRE(entriesOf(limited) == (old ? "x.c x.h" : ""));
         }
         // A header with another hard link.
         const fs::path linked = folder("linked");
         writeBytes(linked / "x.c", bytesOf("old c"));
         writeBytes(linked / "x.h", bytesOf("old h"));
         fs::create_hard_link(linked / "x.h", linked / "other.h");
         // The old pair is written above, together with the link, so extractPair is told not to
         // make one, while pairUnchanged is told to expect it.
         answer += extractPair(dir, linked, false);
         CASE_REQUIRE(pairUnchanged(linked, true));
         // The system failing to put the second file in place: the first is put back.
         for (bool old : {false, true}) {
             const fs::path failing = folder(old ? "failing-old" : "failing-new");
             // Positions count from 0, so 1 is the second file. By then the first is already in
             // place, and the program has to undo that step: put the old file back, or remove the
             // new one where there was none.
             failPlacingFileAt(1);
             answer += extractPair(dir, failing, old);
             // -1 switches the failure off. It comes before the checks, since they may return
             // early and the switch would otherwise stay on for later cases.
             failPlacingFileAt(-1);
             CASE_REQUIRE(pairUnchanged(failing, old));
             // Also rules out temporary files and saved copies of the old pair left in the folder.
             CASE_REQUIRE(entriesOf(failing) == (old ? "x.c x.h" : ""));
         }
         // A folder the user may not write.
         const fs::path readOnly = folder("read-only");
         ::chmod(readOnly.c_str(), 0555);
         answer += asOrdinaryUser(dir, [&] { return extractPair(dir, readOnly, false); });
         CASE_REQUIRE(entriesOf(readOnly).empty());
         ::chmod(readOnly.c_str(), 0755);
         return answer;
     }},
    {"signal-while-committing-a-pair",
     [](const fs::path& dir) {
         std::string left;
         // With unnamed and with named temporary files, because the steps that put a file in place
         // differ between the two.
         for (bool unnamed : {true, false}) {
             const fs::path folder = dir / (unnamed ? "unnamed" : "named");
             fs::create_directory(folder);
             writeBytes(folder / "x.c", bytesOf("old c"));
             writeBytes(folder / "x.h", bytesOf("old h"));
             const std::string lib = library(dir);
             const std::string ending = childEnding([&] {
                 setUnnamedTemporaryFiles(unnamed);
                 // Raises the signal at the second file, the moment at which the folder holds a
                 // new source and an old header.
                 signalWhilePlacingFileAt(1, SIGTERM);
                 (void)cli::run({"extract", lib, "--source", "ascii", "--c", (folder / "x.c").string()});
             });
             // The signal is held back but not lost: the child still ends by SIGTERM, which is 15.
             CASE_REQUIRE(ending == "signal 15");
             // The signal waited until both files were in place; nothing else is left.
             CASE_REQUIRE(readBytes(folder / "x.c") != bytesOf("old c"));
             CASE_REQUIRE(readBytes(folder / "x.h") != bytesOf("old h"));
             left += entriesOf(folder) + "\n";
         }
         return left;
     }},
    {"export-range-beyond-memory",
     [](const fs::path& dir) {
         if (kSanitized) {
             return std::string("skip");
         }
         // At 255 × 255 a row takes 32 bytes and a glyph 255 × 32 = 8,160. The glyphs of all
         // 65,536 codes would come to 534,773,760 bytes, about twice the 268,435,456 that the
         // child may add.
         const std::string lib = libraryWithHeader(dir, [](GlyphParams& p) { p.setSize(255, 255); });
         const std::string answer = inChild(0, 256ull << 20, dir, [&] {
             return toldWithStatus(
                 cli::run({"export", lib, "--range", "0000-FFFF", "--bdf", path(dir, "all.bdf")}));
         });
         // Running out of memory in the middle must not leave a font that looks complete but is
         // cut short.
         CASE_REQUIRE(!fs::exists(dir / "all.bdf"));
         return answer;
     }},
    {"sheet-too-large-before-reading",
     [](const fs::path& dir) {
         // The picture's size follows from the counts alone; no glyph needs to be read to refuse it.
         const std::string lib = libraryWithHeader(dir, [](GlyphParams& p) { p.setSize(255, 255); });
         // At scale 32 one cell is 255 × 32 = 8,160 pixels on a side. Even the 300 characters of
         // the second run need almost 20 thousand million pixels, before any margins.
         std::string answer;
         for (const std::vector<std::string>& args :
              {std::vector<std::string>{"sheet", lib, "--range", "0000-FFFF", "--scale", "32", "-o", path(dir, "s.png")},
               {"sheet", lib, "--text", std::string(300, 'A'), "--scale", "32", "-o", path(dir, "s.png")}}) {
             answer += toldWithStatus(cli::run(args));
         }
         CASE_REQUIRE(occurrences(answer, "图片过大") == 2 && !fs::exists(dir / "s.png"));
         return answer;
     }},
    {"out-of-memory-anywhere",
     [](const fs::path& dir) {
         if (kSanitized) {
             return std::string("skip");
         }
         // A .hex file within the size a .hex may have, read with less memory than it holds.
         writeBytes(dir / "big.hex", {});
         // 60 MiB, below the 65 MiB that hex-file-too-large uses, so the size check lets the file
         // pass and memory is what runs out.
         fs::resize_file(dir / "big.hex", 60ull << 20);
         return inChild(0, 32ull << 20, dir, [&] {
             return toldWithStatus(cli::run({"import", path(dir, "big.hex"), "--size", "8x8", "-o", path(dir, "x.bin")}));
         });
     }},

    // Text files
    {"text-file-utf8-bom",
     [](const fs::path& dir) {
         writeBytes(dir / "bom.txt", {0xEF, 0xBB, 0xBF, 'A'});
         const std::string answer = told(cli::run({"extract", library(dir), "--text-file", path(dir, "bom.txt")}));
         // The output names characters by their code in hexadecimal. The mark must be dropped, not
         // extracted as the character U+FEFF.
         CASE_REQUIRE(answer.find("feff") == std::string::npos);
         return answer;
     }},
    {"text-file-utf16-bom",
     [](const fs::path& dir) {
         // The same two characters in both byte orders, each announced by its mark: FF FE puts the
         // low byte first, FE FF the high byte.
         writeBytes(dir / "le.txt", {0xFF, 0xFE, 'A', 0, 'B', 0});
         writeBytes(dir / "be.txt", {0xFE, 0xFF, 0, 'A', 0, 'B'});
         std::string answer;
         for (const char* name : {"le.txt", "be.txt"}) {
             answer += told(cli::run({"extract", library(dir), "--text-file", path(dir, name)}));
         }
         // Read as UTF-8, the marks would become replacement characters and the zero bytes
         // characters of their own. Neither code may appear in the output.
         CASE_REQUIRE(answer.find("fffd") == std::string::npos && answer.find("//0000") == std::string::npos);
         return answer;
     }},
    {"text-file-not-utf8",
     [](const fs::path& dir) {
         // 0xE9 is a letter in Latin-1, but in UTF-8 it announces a character of three bytes, and
         // here the file ends right after it.
         writeBytes(dir / "latin1.txt", {'A', 'B', 0xE9});
         return told(cli::run({"extract", library(dir), "--text-file", path(dir, "latin1.txt")}));
     }},

    // System texts
    {"library-symlink-loop",
     [](const fs::path& dir) {
         // The two links point at each other, so the system gives up resolving them with an error
         // of its own. The loop is tried as a library and as an output.
         fs::create_symlink("b.bin", dir / "a.bin");
         fs::create_symlink("a.bin", dir / "b.bin");
         return told(cli::run({"info", path(dir, "a.bin")})) +
                told(cli::run({"extract", library(dir), "--text", "A", "--txt", path(dir, "a.bin")}));
     }},
    {"output-name-empty",
     [](const fs::path& dir) {
         return toldWithStatus(cli::run({"extract", library(dir), "--text", "A", "--txt", ""}));
     }},
    {"jobs-too-many",
     [](const fs::path&) {
         return told(cli::run({"generate", "--jobs", "64"}));
     }},

    // Arguments
    {"help-as-an-option-value",
     [](const fs::path& dir) {
         return told(cli::run({"extract", library(dir), "--text", "--help"}));
     }},
    {"help-after-double-dash",
     [](const fs::path& dir) {
         // By convention "--" ends the options, so what follows is an ordinary argument and no
         // request for help.
         return told(cli::run({"extract", library(dir), "--text", "A", "--", "--help"}));
     }},
    {"put-checks-library-before-input",
     [](const fs::path& dir) {
         WatchedInput watched;
         std::istream in(&watched);
         std::ostringstream out;
         std::ostringstream err;
         cli::CommandStreams io{in, out, err, false};
         const std::vector<std::string> args{"put", path(dir, "missing.bin"), "A"};
         (void)cli::runCommandLine(args, io);
         // A user typing a drawing should learn that the library does not exist before typing it,
         // so standard input must not have been touched by the time the command gives up.
         CASE_REQUIRE(!watched.read);
         return err.str();
     }},
    {"drawing-row-wide-characters",
     [](const fs::path& dir) {
         // The middle character is the full-width ＃, three bytes in UTF-8. The row has 5
         // characters in 7 bytes, so counting bytes would report a wrong width.
         return told(cli::run({"put", library(dir), "A"}, replaceAll(kDrawing, "...##...\n", "##＃##\n", 1)));
     }},
    {"gb2312-code-empty",
     [](const fs::path& dir) {
         return told(cli::run({"show", library(dir), "--gb2312", ""}));
     }},

    // Other formats and pictures
    {"hex-line-without-colon", [](const fs::path& dir) { return importHex(dir, kHexA + "0042\n"); }},
    {"hex-digits-not-whole-rows",
     [](const fs::path& dir) { return importHex(dir, "0041:00000000183C66C3C3FFC3C3C3C300\n"); }},
    {"hex-not-hex-digits",
     [](const fs::path& dir) { return importHex(dir, "0041:00000000183C66C3C3FFC3C3C3C3000Z\n"); }},
    {"hex-line-too-long",
     [](const fs::path& dir) { return importHex(dir, "0041:" + std::string(1056, '0') + "\n"); }},
    {"hex-glyph-too-wide",
     [](const fs::path& dir) { return importHex(dir, "0041:" + std::string(64, 'F') + "\n", "16x16", "1"); }},
    {"hex-file-too-large",
     [](const fs::path& dir) {
         writeBytes(dir / "huge.hex", {});
         fs::resize_file(dir / "huge.hex", 65ull << 20); // a hole: no disk space used
         return told(
             cli::run({"import", path(dir, "huge.hex"), "--size", "8x8", "-o", path(dir, "lib.bin")}));
     }},
    {"hex-glyph-outside-cell", [](const fs::path& dir) { return importHex(dir, kHexA, "8x8"); }},
    {"hex-beyond-bmp",
     [](const fs::path& dir) { return importHex(dir, "1F600:" + std::string(32, '0') + "\n"); }},
    {"code-range-unreadable",
     [](const fs::path& dir) {
         // Both ends are valid codes, but the range ends before it starts.
         return told(cli::run({"export", library(dir), "--bdf", path(dir, "x.bdf"), "--range", "4E00-41"}));
     }},
    {"export-range-without-characters",
     [](const fs::path& dir) {
         // These are the surrogates, which are codes of UTF-16 and not characters. The range is
         // well-formed and still holds nothing to export.
         return told(cli::run({"export", library(dir), "--bdf", path(dir, "x.bdf"), "--range", "D800-DFFF"}));
     }},
    {"advance-unknown",
     [](const fs::path& dir) {
         const std::string bdf = path(dir, "x.bdf");
         // Three separate refusals in one answer: an advance unknown to export, a negative gap,
         // and an advance unknown to extract.
         return told(cli::run({"export", library(dir), "--bdf", bdf, "--advance", "wide"})) +
                told(cli::run({"export", library(dir), "--bdf", bdf, "--advance", "ink", "--gap", "-1"})) +
                told(cli::run({"extract", library(dir), "--text", "A", "--c", path(dir, "a.c"), "--advance", "x"}));
     }},
    {"u8g2-unfit",
     [](const fs::path& dir) {
         // A 64 × 64 cell full of ink: with a gap of 64 its glyphs advance by 128 pixels.
         TestLibrary wide(64, 64, [](char16_t, std::span<std::uint8_t> record) {
             std::fill(record.begin(), record.end(), std::uint8_t{0xFF});
         });
         wide.write(dir / "wide.bin");
         // Two different reasons: a font name that begins with a digit, and glyphs whose advance
         // grows too large, 64 pixels of ink plus a gap of 64.
         return told(cli::run({"extract", library(dir), "--text", "A", "--u8g2", path(dir, "a.c"),
                               "--u8g2-name", "1st"})) +
                told(cli::run({"extract", path(dir, "wide.bin"), "--text", "A", "--u8g2", path(dir, "a.c"),
                               "--advance", "ink", "--gap", "64"}));
     }},
    {"default-char-unreadable",
     [](const fs::path& dir) {
         const std::string bdf = path(dir, "x.bdf");
         // The first is no code at all. The second reads as one but is half of a surrogate pair,
         // which no font can show in place of a character.
         return told(cli::run({"export", library(dir), "--bdf", bdf, "--default-char", "xyz"})) +
                told(cli::run({"export", library(dir), "--bdf", bdf, "--default-char", "DC00"}));
     }},
    {"sheet-too-large",
     [](const fs::path& dir) {
         // At scale 32 an 8 × 8 cell is 256 pixels on a side. 65,536 of them make 4,294,967,296
         // pixels, before any margins.
         return told(cli::run(
             {"sheet", library(dir), "--range", "0000-FFFF", "--scale", "32", "-o", path(dir, "s.png")}));
     }},
    {"diff-not-a-library",
     [](const fs::path& dir) {
         Bytes bytes = makePatternedLibrary(8, 8, 4);
         bytes[1] = 'n';
         writeBytes(dir / "x.bin", bytes);
         const cli::RunResult r = cli::run({"diff", library(dir), path(dir, "x.bin")});
         // The status is part of the promise here: an unreadable library must be distinguishable
         // from two libraries that merely differ. A wrong status adds its own text to the answer.
         return told(r) + (r.status == 2 ? "" : "wrong exit status");
     }},

    // Messages of the command line
    {"face-name-control-characters",
     [](const fs::path& dir) {
         TestLibrary evil(8, 8);
         // The name contains the terminal sequence that clears the screen. It comes from the file,
         // so whoever made the library decides what it says.
         evil.faceName = u"Evil\x1B[2J";
         writeBytes(dir / "evil.bin", evil.bytes());
         const std::string answer = told(cli::run({"info", path(dir, "evil.bin")}));
         // Without the escape character the rest is harmless text, so this one byte is what must
         // not get through.
         CASE_REQUIRE(answer.find('\x1B') == std::string::npos);
         return answer;
     }},
    {"extra-argument-after-double-dash",
     [](const fs::path& dir) {
         const cli::RunResult r = cli::run({"sheet", library(dir), "-o", path(dir, "s.png"), "--", "extra"});
         CASE_REQUIRE(r.status == 2 && !fs::exists(dir / "s.png"));
         return told(r);
     }},
    {"font-file-index-unreadable",
     [](const fs::path& dir) {
         // The font is named relative to the working folder, which is changed in the child so that
         // the suite's own folder stays.
         return inChild(0, 0, dir, [&] {
             writeBytes(dir / "um.ttc", {'x'});
             CASE_REQUIRE(::chdir(dir.c_str()) == 0);
             std::string answer;
             // The part after the colon is the index of a face within the file. The three fail for
             // different reasons: too large for a 32-bit number, negative, and empty.
             for (const char* font : {"./um.ttc:99999999999", "./um.ttc:-1", "./um.ttc:"}) {
                 answer += told(cli::run({"render", "--font", font, "A"}));
             }
             return answer;
         });
     }},
    {"font-file-not-a-file",
     [](const fs::path& dir) {
         return inChild(0, 0, dir, [&] {
             // A folder and a FIFO both exist under their names, so checking for existence is not
             // enough. A plain open of the FIFO would wait for a writer until the child's alarm
             // ends it.
             fs::create_directory(dir / "fonts.d");
             ::mkfifo((dir / "fifo.ttf").c_str(), 0644);
             CASE_REQUIRE(::chdir(dir.c_str()) == 0);
             return told(cli::run({"render", "--font", "./fonts.d", "A"})) +
                    told(cli::run({"render", "--font", "./fifo.ttf", "A"}));
         });
     }},
    {"font-file-too-little-memory",
     [](const fs::path& dir) {
         const fs::path font = "/usr/share/fonts/truetype/arphic/uming.ttc";
         if (kSanitized || !fs::exists(font)) {
             return std::string("skip");
         }
         // The link gives the font a short relative name. The full path has 42 characters, more
         // than the 31 that the header of a library has room for.
         fs::create_symlink(font, dir / "um.ttc");
         // FreeType can neither map nor read 20 MB within 8 MB more address space.
         return inChild(0, 8ull << 20, dir, [&] {
             CASE_REQUIRE(::chdir(dir.c_str()) == 0);
             return told(cli::run(
                 {"generate", "--font", "./um.ttc", "--size", "64x64", "--jobs", "16", "-o", "x.bin"}));
         });
     }},
    {"hex-byte-order-mark",
     [](const fs::path& dir) { return importHex(dir, "\xEF\xBB\xBF" "0041:" + std::string(64, '0') + "\n"); }},
    {"hex-trailing-space",
     [](const fs::path& dir) { return importHex(dir, "0041:" + std::string(64, '0') + " \t\r\n"); }},
    {"hex-repeated-codes",
     [](const fs::path& dir) {
         // 64 digits are the 32 bytes of a 16 × 16 glyph. Of the five lines below, 0042 comes
         // three times and 0041 twice, out of order, so repeats are mixed and not only next to
         // each other.
         const std::string digits = ":" + std::string(64, '0') + "\n";
         return importHex(dir, "0042" + digits + "0041" + digits + "0042" + digits + "0042" + digits + "0041" +
                                   digits);
     }},
    {"sheet-text-not-utf8",
     [](const fs::path& dir) {
         return told(cli::run({"sheet", library(dir), "--text", "A\xFF", "-o", path(dir, "t.png")}));
     }},
    {"text-file-utf16-odd-length",
     [](const fs::path& dir) {
         // After the mark there are three bytes: one complete 'A' and half of another character.
         writeBytes(dir / "odd.txt", {0xFF, 0xFE, 'A', 0, 'B'});
         return told(cli::run({"extract", library(dir), "--text-file", path(dir, "odd.txt")}));
     }},
    {"drawing-byte-order-mark",
     [](const fs::path& dir) {
         return told(cli::run({"put", library(dir), "A"}, "\xEF\xBB\xBF" + kDrawing));
     }},
};

// A row reduced to what the tests need; the two middle columns are for readers of the table and
// are not kept.
struct Row {
    std::string id;
    std::vector<std::string> quoted; // with <dir> as written
};

// The rows of the table: | `id` | bad input | where | what the user gets |. Quoted texts are those
// between double quotes in the last column. `twice` gets the ids of rows after the first of their id.
std::map<std::string, Row> readTable(std::vector<std::string>* twice = nullptr) {
    std::ifstream in(QUILLET_BAD_INPUTS_TABLE);
    std::map<std::string, Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        // Rows of cases begin with an id in backquotes, which sets them apart from headings, the
        // separator line and the text around the table. A row written in another way would be
        // passed over, and its case reported as having no row.
        if (!line.starts_with("| `")) {
            continue;
        }
        Row row;
        // The id begins behind the three characters of the prefix. For a row starting with "|
        // `disk-full`" the closing backquote is at 12, and 12 - 3 = 9 characters make the id.
        const std::size_t idEnd = line.find('`', 3);
        row.id = line.substr(3, idEnd - 3);
        // Searches backwards from before the line's last character, which is the closing bar, and
        // so finds the bar that opens the last column. A row must therefore end with its bar,
        // without spaces after it, and the last column cannot contain a bar of its own.
        const std::string answer = line.substr(line.rfind('|', line.size() - 2));
        for (std::size_t open = answer.find('"'); open != std::string::npos;) {
            const std::size_t close = answer.find('"', open + 1);
            // A quotation mark without a partner ends the search; what follows it is not taken as
            // a quoted text.
            if (close == std::string::npos) {
                break;
            }
            row.quoted.push_back(answer.substr(open + 1, close - open - 1));
            open = answer.find('"', close + 1);
        }
        // The first row of an id is the one kept. Later ones do not replace it but are reported
        // through twice, so that a text in a repeated row is not silently left unchecked.
        if (!rows.emplace(row.id, row).second && twice != nullptr) {
            twice->push_back(row.id);
        }
    }
    return rows;
}

TEST(BadInputsTableTest, EveryRowIsACaseAndEveryCaseARow) {
    std::vector<std::string> twice;
    const std::map<std::string, Row> rows = readTable(&twice);
    // Stops here when the file could not be read or has no rows, as each case below would
    // otherwise report its row as absent.
    ASSERT_FALSE(rows.empty()) << "no table in " << QUILLET_BAD_INPUTS_TABLE;
    EXPECT_EQ(twice, std::vector<std::string>{}) << "rows of the same case";
    std::set<std::string> ids;
    for (const BadInput& c : kCases) {
        EXPECT_TRUE(rows.contains(c.id)) << c.id << " has no row in the table";
        // Insertion fails for an id that is already in the set, which uncovers two cases with one
        // id.
        EXPECT_TRUE(ids.insert(c.id).second) << c.id << " twice";
    }
    for (const auto& [id, row] : rows) {
        EXPECT_TRUE(ids.contains(id)) << id << " is in the table but no case checks it";
    }
}

class BadInputTest : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, UserGetsWhatTheTableSays) {
    // Read once and shared by all the cases; the table does not change while the tests run.
    static const std::map<std::string, Row> rows = readTable();
    const auto row = rows.find(GetParam().id);
    ASSERT_NE(row, rows.end()) << GetParam().id << " has no row in the table";
    TempDir dir;
    // The case works one level below the temporary folder, so that inChild can put its answer file
    // beside the case's folder and still have it cleared away with the rest.
    const fs::path work = dir / "case";
    fs::create_directory(work);
    const std::string answer = GetParam().run(work);
    // Compared as a whole, so a message that merely contains the word does not skip the test.
    if (answer == "skip") {
        GTEST_SKIP() << "cannot be made in this build";
    }
    // Without quoted texts the loop below would check nothing, so silence has to be demanded here.
    // With them, other text around the quotes is allowed.
    if (row->second.quoted.empty()) {
        EXPECT_EQ(answer, "") << "the table promises no message";
    }
    for (const std::string& quoted : row->second.quoted) {
        // The table cannot know the temporary folder, so the placeholder is filled in with the
        // real path before the search. A message must therefore name files just as the case passed
        // them.
        EXPECT_NE(answer.find(replaceAll(quoted, "<dir>", work.string())), std::string::npos)
            << "expected: " << quoted << "\ntold:     " << answer;
    }
}

// GoogleTest accepts only letters, digits and underscores in the names of generated tests, hence
// the replacement: disk-full runs as disk_full and can be picked by that name in a filter.
INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return replaceAll(info.param.id, "-", "_"); });

} // namespace
} // namespace quillet::test

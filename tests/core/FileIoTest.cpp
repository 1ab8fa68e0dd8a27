/*
 * Exercises the file layer on a real temporary folder, and once on its in-memory replacement. For
 * an ordinary target, AtomicFile gathers the bytes apart from it and puts them in place at commit;
 * dropped before that, it leaves the target alone. OutputPlan does the same for a group of
 * outputs, which are added, checked, opened, written and committed in that order. Failures that
 * are hard to provoke come from switches such as failPlacingFileAt, which outlive the call and
 * have to be set back before the next test.
 */
#include "FileIo.h"
#include "FileIoTesting.h"
#include "OutputPlan.h"
#include "TestFiles.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillet {
namespace {

using test::readBytes;
using test::TempDir;
using test::writeBytes;

TEST(AtomicReplaceTest, WritesAndReplacesWholeFiles) {
    TempDir dir;
    const std::vector<std::uint8_t> first(1000, 1);
    // Much shorter than the first contents, so a write over the old file without truncation would
    // leave 997 old bytes behind and be noticed.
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
    // A limit on file size plays the part of the full disk: 100,000 bytes cannot fit under 4096,
    // so the write fails partway. The callback's number comes back as the status: 0 means the
    // write went through, 1 that it failed with both expected phrases, 2 that it failed with some
    // other message.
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
    // The entry list would show a leftover temporary file beside the target.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"lib.bin"});
}

// Permissions do not stop root, so as root the write runs as `nobody`.
TEST(AtomicReplaceTest, UnwritableFolderIsReportedWithItsPath) {
    TempDir dir;
    // Mode 0555 below still lets the folder be listed and entered but not have files added, so the
    // failure comes when the file is created, not when its path is looked up.
    std::filesystem::create_directory(dir / "ro");
    ::chmod((dir / "ro").c_str(), 0555);
    // The outcome travels back as text. "written" contains neither of the phrases looked for
    // below, so an unexpected success fails the test as well.
    const std::string message = test::asOrdinaryUser(dir.path(), [&] {
        auto result = replaceFileAtomically(dir / "ro" / "x.bin", std::vector<std::uint8_t>{1});
        return result.ok() ? std::string("written") : result.error().message;
    });
    // The helper answers with this word when it cannot change user; the check would mean nothing
    // with root's rights, so the test is skipped rather than passed.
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
    // A folder as the target must be refused and left standing, even though this one is empty and
    // could be removed without loss.
    auto folder = replaceFileAtomically(dir / "sub", std::vector<std::uint8_t>{1});
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

TEST(AtomicReplaceTest, AbandonedOutputLeavesTargetUntouched) {
    TempDir dir;
    writeBytes(dir / "a.bin", {1, 2, 3});
    {
        // The inner block matters: the file is destroyed at its end without a commit, and the
        // checks after it see what the destructor leaves behind.
        auto file = AtomicFile::create(dir / "a.bin");
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write(std::vector<std::uint8_t>{4, 5}).ok());
    }
    EXPECT_EQ(readBytes(dir / "a.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"a.bin"});
}

// The new contents arrive in a different file, so the old mode has to be carried over to it. 0640
// differs from what common umasks give a new file, which makes a forgotten copy visible.
TEST(AtomicReplaceTest, KeepsThePermissionsOfTheReplacedFile) {
    TempDir dir;
    writeBytes(dir / "a.bin", {1});
    ::chmod((dir / "a.bin").c_str(), 0640);
    ASSERT_TRUE(replaceFileAtomically(dir / "a.bin", std::vector<std::uint8_t>{2}).ok());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a.bin").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReadFileRangeTest, ShortReadsAreZeroFilled) {
    TempDir dir;
    writeBytes(dir / "f", {1, 2, 3});
    // Four bytes are asked for from offset 1 of a three-byte file: two exist, and the other two
    // are filled with zeros. bytesRead is the way to tell real zeros from filling.
    auto range = readFileRange(dir / "f", 1, 4);
    ASSERT_TRUE(range.ok());
    EXPECT_EQ(range->bytesRead, 2u);
    EXPECT_EQ(range->bytes, (std::vector<std::uint8_t>{2, 3, 0, 0}));
    // Starting past the end is not an error either; it counts as a read of 0 bytes.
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
    // Primed with 9 so that the zeros expected below must have been written by readAt, not left
    // over from the buffer's creation.
    std::vector<std::uint8_t> out(4, 9);
    auto held = reader->readAt(1, out);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(*held, 2u);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{2, 3, 0, 0}));
    out.assign(2, 9);
    ASSERT_TRUE(reader->readAt(100, out).ok());
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0}));
    // The name is gone although the reader still holds the contents, so a second open has to fail.
    auto missing = FileReader::open(dir / "f");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::FileError);
    // On POSIX systems a plain open of a folder for reading succeeds, so this refusal needs a
    // check of its own.
    EXPECT_FALSE(FileReader::open(dir.path()).ok());
}

// The target must exist already: a mistyped path is reported and does not leave a new file holding
// one patched byte.
TEST(WriteInPlaceTest, NeverCreatesAFile) {
    TempDir dir;
    auto result = writeInPlace(dir / "none", 0, std::vector<std::uint8_t>{1});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::FileError);
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
}

TEST(HeldDescriptorTest, NamesOfDescriptorsTheProgramHolds) {
    // The path under the process's own number counts like /proc/self, whereas /proc/1/fd/3 below
    // belongs to another process and gives no descriptor. What follows the prefix must be a short
    // run of digits: 1234567890 is refused although it would fit in a 32-bit int.
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/7";
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"/dev/stdin", 0},          {"/dev/stdout", 1},          {"/dev/stderr", 2},
        {"/dev/fd/5", 5},           {"/proc/self/fd/12", 12},    {own, 7},
        {"/dev/fd/", std::nullopt}, {"/dev/fd/x", std::nullopt}, {"/proc/1/fd/3", std::nullopt},
        {"fd/3", std::nullopt},     {"/dev/null", std::nullopt}, {"/dev/fd/1234567890", std::nullopt}};
    for (const auto& [name, fd] : cases) {
        EXPECT_EQ(heldDescriptor(name), fd) << name;
    }
}

// Several files committed as one: after a failure at any file every target is as it was, and no
// temporary file is left, with unnamed and with named temporary files, over old files and new.
TEST(CommitTogetherTest, AllNewOrAllAsTheyWere) {
    for (bool unnamed : {true, false}) {
        for (bool old : {true, false}) {
            // -1 lets the commit succeed; 0 and 1 make placing the first or second file fail.
            // Failure at 1 is the harder case, since a.c is already in place and must be put back,
            // or removed if it was not there before.
            for (int failAt : {-1, 0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "unnamed " << unnamed << " old " << old << " fail " << failAt);
                TempDir dir;
                if (old) {
                    writeBytes(dir / "a.c", {1});
                    writeBytes(dir / "a.h", {2});
                }
                // Set before the files are created, because create is where a temporary file gets
                // its name or goes without one.
                setUnnamedTemporaryFiles(unnamed);
                auto c = AtomicFile::create(dir / "a.c");
                auto h = AtomicFile::create(dir / "a.h");
                ASSERT_TRUE(c.ok() && h.ok());
                ASSERT_TRUE(c->write(std::vector<std::uint8_t>{10, 11}).ok());
                ASSERT_TRUE(h->write(std::vector<std::uint8_t>{20, 21}).ok());
                failPlacingFileAt(failAt);
                AtomicFile* files[] = {&*c, &*h};
                const Result<void> committed = AtomicFile::commitTogether(files);
                // Both switches go back to normal before the outcome is checked, so that later
                // tests do not inherit them.
                failPlacingFileAt(-1);
                setUnnamedTemporaryFiles(true);
                EXPECT_EQ(committed.ok(), failAt < 0);
                if (failAt < 0) {
                    EXPECT_EQ(readBytes(dir / "a.c"), (std::vector<std::uint8_t>{10, 11}));
                    EXPECT_EQ(readBytes(dir / "a.h"), (std::vector<std::uint8_t>{20, 21}));
                } else if (old) {
                    EXPECT_EQ(readBytes(dir / "a.c"), std::vector<std::uint8_t>{1});
                    EXPECT_EQ(readBytes(dir / "a.h"), std::vector<std::uint8_t>{2});
                }
                // After a failure the folder lists the old files if there were any and is
                // otherwise empty; a temporary name left behind would show up here.
                const std::vector<std::string> expected =
                    failAt < 0 || old ? std::vector<std::string>{"a.c", "a.h"} : std::vector<std::string>{};
                EXPECT_EQ(dir.entries(), expected);
            }
        }
    }
}

// A commit says it is done only once the folder holds the new names on the disk: when that flush fails
// the error is reported, although the files are already in place (nothing is left half-written).
TEST(CommitTogetherTest, AFolderThatCannotBeFlushedIsReported) {
    TempDir dir;
    // a.c replaces an old file and a.h is new, so one commit covers both ways of placing a file.
    writeBytes(dir / "a.c", {1});
    auto c = AtomicFile::create(dir / "a.c");
    auto h = AtomicFile::create(dir / "a.h");
    ASSERT_TRUE(c.ok() && h.ok());
    ASSERT_TRUE(c->write(std::vector<std::uint8_t>{10}).ok());
    ASSERT_TRUE(h->write(std::vector<std::uint8_t>{20}).ok());
    failFlushingFolders(true);
    AtomicFile* files[] = {&*c, &*h};
    const Result<void> committed = AtomicFile::commitTogether(files);
    failFlushingFolders(false);
    // A failed result does not mean the old contents are back: the checks below find both new
    // files in place. The caller learns just that the new names may not survive a crash.
    ASSERT_FALSE(committed.ok());
    EXPECT_NE(committed.error().message.find("a.c"), std::string::npos) << committed.error().message;
    EXPECT_EQ(readBytes(dir / "a.c"), std::vector<std::uint8_t>{10});
    EXPECT_EQ(readBytes(dir / "a.h"), std::vector<std::uint8_t>{20});
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"a.c", "a.h"}));
}

// The one window the file module cannot close: SIGKILL between putting the first and the second file of
// a group in place. The target of the first is new, the second's is old, and the first's old contents
// are kept under a temporary name beside it, so that nothing is lost; every other moment leaves all old
// or all new (CommitTogetherTest, and the signal-while-committing-a-pair row of docs/bad-inputs.md).
TEST(CommitTogetherTest, SigkillBetweenTwoFilesKeepsTheOldContentsBeside) {
    TempDir dir;
    writeBytes(dir / "a.c", {1});
    writeBytes(dir / "a.h", {2});
    // SIGKILL cannot be caught, so the commit runs in a child process and the parent inspects the
    // folder after its death.
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto c = AtomicFile::create(dir / "a.c");
        auto h = AtomicFile::create(dir / "a.h");
        // The child leaves through _exit, which runs no destructors; a normal return would let its
        // copy of dir clean up the folder that the parent still has to read.
        if (!c.ok() || !h.ok() || !c->write(std::vector<std::uint8_t>{10}).ok() ||
            !h->write(std::vector<std::uint8_t>{20}).ok()) {
            ::_exit(1);
        }
        // Index 1 is the second file, so the signal strikes when a.c has been placed and a.h has
        // not.
        signalWhilePlacingFileAt(1, SIGKILL);
        AtomicFile* files[] = {&*c, &*h};
        (void)AtomicFile::commitTogether(files);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An ordinary exit, with 1 after a failed preparation or 0 after a finished commit, means the
    // signal missed its moment and fails the test here.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(readBytes(dir / "a.c"), std::vector<std::uint8_t>{10});
    EXPECT_EQ(readBytes(dir / "a.h"), std::vector<std::uint8_t>{2});
    const std::vector<std::string> left = dir.entries();
    // The two targets and the kept copy. The prefix looked for next marks the names of temporary
    // files, and the contents prove that it is the old a.c.
    ASSERT_EQ(left.size(), 3u);
    const auto kept = std::find_if(left.begin(), left.end(),
                                   [](const std::string& name) { return name.starts_with(".quillet-"); });
    ASSERT_NE(kept, left.end());
    EXPECT_EQ(readBytes(dir / *kept), std::vector<std::uint8_t>{1});
}

// What check() refuses before anything is written, and what it lets through.
TEST(OutputPlanTest, RefusesTheSameFileAndEmptyNamesUpFront) {
    TempDir dir;
    writeBytes(dir / "lib.bin", {1, 2, 3});
    // The link's relative target is resolved from the link's own folder, so it reaches lib.bin
    // wherever the test is run from. Together with the hard link below, whose path says nothing of
    // the file it shares, it shows that comparing spellings would not be enough.
    std::filesystem::create_symlink("lib.bin", dir / "link.bin");
    std::filesystem::create_hard_link(dir / "lib.bin", dir / "hard.bin");
    struct Case {
        const char* what;
        std::vector<std::string> inputs;
        std::vector<std::string> outputs;
        const char* refusal; // nullptr: accepted
        ErrorKind kind = ErrorKind::Refused;
    };
    const std::string lib = (dir / "lib.bin").string();
    const std::string fresh = (dir / "new.bin").string();
    // Writing over an input is refused, and so are two outputs with one target, even when it does
    // not exist yet and there is no file to compare. /dev/null may be named twice because nothing
    // written there can clash. An empty name is a mistake in the command line, hence the Usage
    // kind.
    const std::vector<Case> cases{
        {"another spelling", {lib}, {(dir / "." / "lib.bin").string()}, "是同一个文件"},
        {"a symbolic link", {lib}, {(dir / "link.bin").string()}, "是同一个文件"},
        {"a hard link", {lib}, {(dir / "hard.bin").string()}, "是同一个文件"},
        {"two outputs not there yet", {lib}, {fresh, (dir / "." / "new.bin").string()}, "是同一个文件"},
        {"/dev/null twice", {lib}, {"/dev/null", "/dev/null"}, nullptr},
        {"an empty output", {lib}, {""}, "没有给出文件名", ErrorKind::Usage},
        {"an empty input", {""}, {fresh}, "没有给出文件名", ErrorKind::Usage},
        {"different files", {lib}, {fresh}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputPlan plan;
        for (const std::string& input : c.inputs) {
            plan.addInput(input, "字库文件");
        }
        for (const std::string& output : c.outputs) {
            plan.addOutput(output, "输出");
        }
        const Result<void> checked = plan.check();
        if (c.refusal == nullptr) {
            EXPECT_TRUE(checked.ok()) << checked.error().message;
            continue;
        }
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error().kind, c.kind);
        EXPECT_NE(checked.error().message.find(c.refusal), std::string::npos) << checked.error().message;
    }
    // check() comes before open(), so neither a refusal nor an acceptance may have touched the
    // disk.
    EXPECT_EQ(readBytes(dir / "lib.bin"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bin"));
}

TEST(OutputPlanTest, MemoryBeyondReachIsRefusedUpFront) {
    OutputPlan plan;
    // 2^62 bytes is four exbibytes, beyond the memory of an ordinary machine. The check fails on
    // the announced figure alone, with nothing allocated.
    plan.expectMemory(1ull << 62);
    const Result<void> checked = plan.check();
    ASSERT_FALSE(checked.ok());
    // rfind with position 0 can match just at the start, so this asks whether the message begins
    // with the phrase.
    EXPECT_EQ(checked.error().message.rfind("内存不足", 0), 0u) << checked.error().message;
}

// "-" goes to the sink; every other output appears only at commit, all together, and a plan given up
// leaves nothing.
TEST(OutputPlanTest, CommitsEverythingTogetherAndStandardOutputThroughTheSink) {
    TempDir dir;
    std::string sunk;
    // Stands for standard output and collects what is written there, so that the test can compare
    // it.
    const auto sink = [&](std::span<const std::uint8_t> bytes) -> Result<void> {
        sunk.append(bytes.begin(), bytes.end());
        return {};
    };
    const std::vector<std::uint8_t> bytes{'o', 'k'};
    {
        // This first plan is written in full but not committed, and its destruction at the end of
        // the block must discard both files.
        OutputPlan plan(sink);
        const OutputId a = plan.addOutput(dir / "a.bin", "a");
        const OutputId b = plan.addOutput(dir / "b.bin", "b", CommitWith::Previous);
        ASSERT_TRUE(plan.check().ok());
        ASSERT_TRUE(plan.open().ok());
        ASSERT_TRUE(plan.file(a).write(bytes).ok());
        ASSERT_TRUE(plan.file(b).write(bytes).ok());
        // Both files hold data by now, yet the folder looks empty because unnamed temporary files
        // have no entry in it.
        EXPECT_TRUE(dir.entries().empty());
    }
    EXPECT_TRUE(dir.entries().empty());
    OutputPlan plan(sink);
    const OutputId a = plan.addOutput(dir / "a.bin", "a");
    // "-" is an output like the others to the caller, with an id and a file to write to;
    // toStandardOutput tells which kind an id stands for.
    const OutputId out = plan.addOutput("-", "b");
    ASSERT_TRUE(plan.check().ok());
    ASSERT_TRUE(plan.open().ok());
    EXPECT_TRUE(plan.toStandardOutput(out));
    EXPECT_FALSE(plan.toStandardOutput(a));
    ASSERT_TRUE(plan.file(a).write(bytes).ok());
    ASSERT_TRUE(plan.file(out).write(bytes).ok());
    ASSERT_TRUE(plan.commit().ok());
    EXPECT_EQ(sunk, "ok");
    EXPECT_EQ(readBytes(dir / "a.bin"), bytes);
}

// A FIFO that no one reads is refused at once; one with a reader is written through.
TEST(OutputPlanTest, FifoWithoutAReaderIsRefused) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "f").c_str(), 0644), 0);
    // Opening a FIFO for writing normally blocks until someone reads it, so without this refusal a
    // command would hang here.
    auto alone = AtomicFile::create(dir / "f");
    ASSERT_FALSE(alone.ok());
    EXPECT_NE(alone.error().message.find("没有读取方"), std::string::npos) << alone.error().message;
    // O_NONBLOCK lets the reading end open at once although no writer exists yet; without it the
    // test itself would wait for ever.
    const int reader = ::open((dir / "f").c_str(), O_RDONLY | O_NONBLOCK);
    auto read = AtomicFile::create(dir / "f");
    EXPECT_TRUE(read.ok());
    ::close(reader);
}

// The memory files the fuzz targets use answer as the disk does: missing files, short reads filled with
// zeros, in-place writes that never extend, and whole-file replaces that only appear when committed.
TEST(MemoryFilesTest, AnswerAsTheDiskDoes) {
    // From here until it is switched off, the file functions work on the table in memory, so the
    // paths under /m need no folder on the disk.
    memory_files::enable(true);
    const std::vector<std::uint8_t> bytes{1, 2, 3, 4};
    EXPECT_FALSE(readFileRange("/m/none", 0, 1).ok());
    memory_files::put("/m/f", bytes);
    auto range = readFileRange("/m/f", 2, 4);
    ASSERT_TRUE(range.ok());
    EXPECT_EQ(range->bytes, (std::vector<std::uint8_t>{3, 4, 0, 0}));
    EXPECT_EQ(range->bytesRead, 2u);
    EXPECT_EQ(*fileLength("/m/f"), 4u);
    // Two bytes at offset 3 would end at 5, past the length of 4. The refusal covers the whole
    // write: the read two lines on still finds 4 in the last place.
    EXPECT_EQ(writeInPlace("/m/f", 3, std::vector<std::uint8_t>{9, 9}).error().kind, ErrorKind::FileTooShort);
    ASSERT_TRUE(writeInPlace("/m/f", 0, std::vector<std::uint8_t>{9}).ok());
    EXPECT_EQ(*readWholeFile("/m/f", 100), (std::vector<std::uint8_t>{9, 2, 3, 4}));
    {
        auto file = AtomicFile::create("/m/g");
        ASSERT_TRUE(file.ok());
        ASSERT_TRUE(file->write(bytes).ok());
        // get answers with a null pointer while the file is being written, and again after it is
        // dropped without a commit.
        EXPECT_EQ(memory_files::get("/m/g"), nullptr);
    }
    EXPECT_EQ(memory_files::get("/m/g"), nullptr);
    ASSERT_TRUE(replaceFileAtomically("/m/g", bytes).ok());
    EXPECT_EQ(*memory_files::get("/m/g"), bytes);
    EXPECT_EQ(memory_files::count(), 2u);
    memory_files::enable(false);
    // With the table switched off this asks the real disk, which must have stayed untouched.
    EXPECT_FALSE(std::filesystem::exists("/m"));
}

// Ctrl+C and SIGTERM only raise the flag while one lives, each starting lowered; the handlers they had
// before come back afterwards.
TEST(InterruptFlagTest, SignalsRaiseTheFlagAndTheOldHandlersComeBack) {
    // Ignoring both signals first serves two ends: a raise that missed the flag's handler would
    // not kill the test run, and SIG_IGN can be recognised later as the handler that came back.
    const auto previousInt = std::signal(SIGINT, SIG_IGN);
    const auto previousTerm = std::signal(SIGTERM, SIG_IGN);
    for (int signalNumber : {SIGINT, SIGTERM}) {
        // A new flag is made for each signal, so the second round also shows that the raised state
        // of the first does not carry over.
        InterruptFlag interrupt;
        EXPECT_FALSE(interrupt.flag().load());
        ASSERT_EQ(std::raise(signalNumber), 0);
        EXPECT_TRUE(interrupt.flag().load()) << signalNumber;
    }
    for (int signalNumber : {SIGINT, SIGTERM}) {
        struct sigaction now {};
        // With a null new action sigaction just reports the current handler and changes nothing.
        ASSERT_EQ(::sigaction(signalNumber, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << signalNumber;
    }
    // Gives back the handlers from before the test, so that later tests can be interrupted as
    // usual.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
}

} // namespace
} // namespace quillet

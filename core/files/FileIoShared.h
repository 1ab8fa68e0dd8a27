#pragma once

// The file module's seam between its rules and each system. FileIoShared.cpp and AtomicFile.cpp hold what
// is the same everywhere: the files held in memory while the test switch is on, the texts, reading to
// the end or at offsets, the in-place write that puts the old bytes back, and the outline of a commit
// (flush every file, then put each in place with terminating signals held back, then undo it all or
// clean up). FileIoLinux.cpp and FileIoWindows.cpp define the small steps of file_io_system below with
// their own calls. Only the file module includes this.

#include "FileIo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

namespace file_io_shared {

bool inMemory();
// nullptr when there is no such file.
std::vector<std::uint8_t>* memoryFile(const std::filesystem::path& path);

// The texts more than one step of the module gives.
Error notARegularFile(const std::filesystem::path& path);
Error folderNotWritable(const std::filesystem::path& target, const std::filesystem::path& folder);
Error manyHardLinks(const std::filesystem::path& target);
// A file that cannot be opened to be written in place: a refusal is a write error, anything else an open
// error.
Error inPlaceOpenError(const std::filesystem::path& path, int errorNumber);

} // namespace file_io_shared

// One file of a commit as it is put in place, and how to undo that.
struct AtomicFile::Placed {
    AtomicFile* file = nullptr;
    bool created = false;          // the target did not exist and now does: undone by removing it
    std::filesystem::path oldCopy; // the target's old file under a temporary name: undone by moving it back
    bool done = false;
};

// What each system does its own way. Descriptors are the C runtime's on both systems (on Windows each
// wraps a handle); error numbers are errno values (a Windows error without a counterpart as its negative).
namespace file_io_system {

// Opens a regular file to be read at offsets ("-" is standard input, which must be one); a folder is
// refused as a `folderAction` error, anything else that is not a regular file as notARegularFile.
Result<int> openSeekable(const std::filesystem::path& path, FileAction folderAction);
// Opens a file, pipe, FIFO or device to be read to its end without waiting for a writer that is not
// there; a folder is refused.
Result<int> openToTheEnd(const std::filesystem::path& path);
// One read into `out` at `offset`, or at the descriptor's position when there is none, retried while a
// signal interrupts it: how many bytes it gave, 0 at the end of the input.
Result<std::size_t> readSome(int fd, std::span<std::uint8_t> out, std::optional<std::uint64_t> offset,
                             const std::filesystem::path& path);
// The size of the input behind a descriptor when it is a file on the disk; nothing for a pipe or a
// device, whose size says nothing. A folder is refused.
Result<std::optional<std::uint64_t>> sizeOnDisk(int fd, const std::filesystem::path& path);
// The length of a regular file by name; anything else is refused.
Result<std::uint64_t> lengthOnDisk(const std::filesystem::path& path);
void closeDescriptor(int fd);

// The folders whose entries name the descriptors the program holds ("/dev/fd/"), each ending in '/'.
std::vector<std::string> descriptorFolders();
// Who a name is on the disk (not a held descriptor); nothing for a name that does not exist.
std::optional<FileIdentity> nameIdentity(const std::filesystem::path& path);
// A name that does not exist yet, made absolute and free of links and dots as far as they exist, and
// whether two such names are the same name in the system's eyes.
std::optional<std::filesystem::path> fullName(const std::filesystem::path& path);
bool sameFullName(const std::filesystem::path& a, const std::filesystem::path& b);

// A regular file opened for reading and writing in place, and its size.
struct OpenedInPlace {
    int fd = -1;
    std::uint64_t size = 0;
};
Result<OpenedInPlace> openInPlace(const std::filesystem::path& path);
// Flushes an in-place write to the disk and closes the file: 0, or the error number to report.
int finishInPlace(int fd);

// Closes an output written through (nothing can be undone there): 0, or the error number to report.
int finishWriteThrough(int fd);
// Flushes a new file's bytes to the disk: 0, or the error number to report.
int flushToDisk(int fd);
// Closes a flushed temporary file before its name is moved: 0, or the error number to report.
int closeFlushed(int fd);
// Flushes a folder's entries to the disk after names in it moved, so that a file reported in place is
// still there after a power loss: 0, or the error number to report. 0 where the system moves names
// through to the disk itself, and for a folder that cannot be opened or flushed at all.
int flushFolder(const std::filesystem::path& folder);
// Removes a file by name; a failure is not reported (it is a clean-up).
void removeFile(const std::filesystem::path& path);
// Moves the target's old file back over it while a failed commit is undone.
void putBack(const std::filesystem::path& oldCopy, const std::filesystem::path& target);
// The named temporary file no longer needs removing when the program is told to end.
void forgetTemporary(const std::filesystem::path& path);

// While one lives, a request to end the program (a terminating signal, Ctrl+C, the console closing)
// waits: it is acted on, temporary files removed, when the last hold ends. Installs the handlers.
class SignalHold {
public:
    SignalHold();
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
    ~SignalHold();
};
// For the test switch signalWhilePlacingFileAt: the request to end as the system would deliver it.
void requestEndForTest(int signalNumber);

} // namespace file_io_system

} // namespace quillet

#pragma once

// The one module that touches the disk. Every read and write is checked, every error names the path and
// the system's reason in words the user can read, and whole files are only ever replaced atomically:
// written to a temporary file beside the target, flushed, closed and renamed over it, so a failure at any
// point leaves an existing file byte-identical and no temporary file behind.
//
// Outputs: a symbolic link is followed and its target replaced (a dangling link creates its target); a
// device, a FIFO or a terminal is written through as a plain open-for-writing would, and a FIFO that no
// one reads is refused instead of waited on; /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N
// write through the descriptor the program already holds (a pipe, a socket, a terminal, or a regular
// file at its current position or appended to, never replaced); a file with more
// than one hard link is refused, since replacing it would leave the other names on the old contents; a
// file the user may not write is refused. The temporary file is unnamed where the system offers that
// (Linux O_TMPFILE, linked in only when complete), so that not even SIGKILL can leave it behind; the
// named fallback is removed by a handler of every terminating signal, installed before any name exists.
// While names are being linked and renamed into place, terminating signals wait until the step is done.
//
// The one window left: where an existing target is replaced, the complete new file has a name of its own
// (.quillet-XXXXXXXX beside the target) between being linked in and being renamed over the target, and the
// old file has it between the exchange and its removal; Linux offers no call that puts an unnamed file in
// the place of an existing one. Only SIGKILL or a power loss in those few system calls leaves that name.
//
// Inputs: libraries must be regular files (they are read at offsets); whole-file reads also take pipes,
// FIFOs and devices and read them to their end. Nothing blocks on opening a FIFO that has no writer.
// "-" is standard input (a library given so must be a regular file redirected there).

#include "Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

// The bytes asked for, zero-filled past the end of the file; bytesRead says how many the file held.
struct FileRange {
    std::vector<std::uint8_t> bytes;
    std::size_t bytesRead = 0;

    bool complete() const { return bytesRead == bytes.size(); }
};

[[nodiscard]] Result<std::uint64_t> fileLength(const std::filesystem::path& path);

// Reads `size` bytes at `offset`. A file shorter than that is not an error: the missing bytes are 0.
[[nodiscard]] Result<FileRange> readFileRange(const std::filesystem::path& path, std::uint64_t offset,
                                              std::size_t size);

// A file held open for reading during one operation that reads it many times (an extraction run reads
// thousands of records). Reads follow readFileRange's rule: bytes beyond the end of the file are 0.
class FileReader {
public:
    [[nodiscard]] static Result<FileReader> open(const std::filesystem::path& path);

    FileReader(FileReader&& other) noexcept;
    FileReader& operator=(FileReader&& other) noexcept;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    // Fills `out` from `offset`, zero-filling what the file does not hold; returns how many bytes it held.
    [[nodiscard]] Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out);

private:
    FileReader(std::filesystem::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}

    std::filesystem::path m_path;
    int m_fd = -1;
};

// Reads a whole file, pipe, FIFO or device to its end, refusing more than maxBytes.
[[nodiscard]] Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path,
                                                              std::uint64_t maxBytes);
// The same from an open descriptor (standard input for "-"); `name` is what messages call it.
[[nodiscard]] Result<std::vector<std::uint8_t>> readWholeDescriptor(int fd, const std::string& name,
                                                                    std::uint64_t maxBytes);

// Whether two names lead to the same file (same device and inode, after links). A name that does not
// exist yet is the same as another only when both resolve to the same path.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// The descriptor a name stands for when it names one the program already holds: 1 for /dev/stdout, 2
// for /dev/stderr, 0 for /dev/stdin, N for /dev/fd/N, /proc/self/fd/N and /proc/PID/fd/N of this
// process. Such a name is written through that descriptor, never replaced.
std::optional<int> heldDescriptor(const std::filesystem::path& path);

// Who a name is on the disk: device and inode after links (or of the held descriptor), and whether it is
// a regular file; with its size and modification time, which tell whether it changed since. Empty for a
// name that does not exist yet. Equality is being the same file; unchangedFrom adds the same contents
// as far as the system can tell (a file replaced by a rename has another inode, one rewritten in place
// another size or time).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool regular = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // nanoseconds since 1970
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool unchangedFrom(const FileIdentity& then) const {
        return *this == then && size == then.size && modifiedNs == then.modifiedNs;
    }
};
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);
std::optional<FileIdentity> descriptorIdentity(int fd);

// Overwrites bytes of an existing file in place. The file is never created, truncated or extended: when
// it is shorter than offset + bytes.size() nothing is written and the error kind is FileTooShort.
[[nodiscard]] Result<void> writeInPlace(const std::filesystem::path& path, std::uint64_t offset,
                                        std::span<const std::uint8_t> bytes);

// A whole-file output under construction. Nothing is visible at the target until commit() succeeds;
// destroying an uncommitted AtomicFile removes its temporary file.
class AtomicFile {
public:
    [[nodiscard]] static Result<AtomicFile> create(const std::filesystem::path& target);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    [[nodiscard]] Result<void> write(std::span<const std::uint8_t> bytes);
    // Flushes, closes and renames over the target. After a failure the temporary file is gone.
    [[nodiscard]] Result<void> commit();
    // Commits several files as one: afterwards every target holds its new file, or (after a failure)
    // every target is as it was and every temporary file is gone. Files written through (devices,
    // pipes, standard output) have no old contents to go back to; they are finished first.
    [[nodiscard]] static Result<void> commitTogether(std::span<AtomicFile* const> files);
    // Removes the temporary file; the target is untouched.
    void discard();

    const std::filesystem::path& target() const { return m_target; }
    // Empty while the temporary file has no name (O_TMPFILE) and for an output written through.
    const std::filesystem::path& temporaryPath() const { return m_tempPath; }

    // Whether the output goes through to a device, a pipe, a socket or a descriptor the program holds
    // rather than replacing a file.
    bool writesThrough() const { return m_mode == Mode::WriteThrough; }

private:
    enum class Mode { Unnamed, Named, WriteThrough, Memory };
    struct Placed;
    // Each system's own steps (FileIoLinux.cpp, FileIoWindows.cpp): the temporary file or the output written
    // through, and how a flushed file is put at its target.
    static Result<AtomicFile> createOnDisk(const std::filesystem::path& target);
    Result<void> place(Placed& placed);
    Result<void> prepare();
    AtomicFile(std::filesystem::path target, std::filesystem::path resolved, std::filesystem::path tempPath,
               int fd, Mode mode, bool targetExisted);

    std::filesystem::path m_target;   // as the user named it, for messages
    std::filesystem::path m_resolved; // after symbolic links: what is replaced
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    Mode m_mode = Mode::Named;
    bool m_targetExisted = false;
    std::vector<std::uint8_t> m_memory; // the contents while the memory files are on
};

// Writes all of bytes to fd, at offset when given or else at the descriptor's position; retried when a
// signal interrupts, continued after a short write. 0 when done, else the errno that stopped it (ENOSPC
// when the system wrote nothing).
int writeAll(int fd, std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> offset = std::nullopt);

// The user-ready text for a failed file operation, e.g. "无法写入文件 /tmp/a.bin：磁盘已满".
// `action` is one of the verbs below; `errorNumber` an errno value. Every errno the program can meet has
// a Chinese text; a denied permission says which one (reading, writing, the folder).
enum class FileAction { Open, Read, Create, Write };
const char* systemErrorText(int errorNumber);
std::string fileErrorText(FileAction action, const std::filesystem::path& path, int errorNumber);
Error fileError(FileAction action, const std::filesystem::path& path, int errorNumber);

// A path as UTF-8 text for messages.
std::string displayPath(const std::filesystem::path& path);

// What the system lets an output and a run take, for refusing work up front; nothing where it does not
// say. The free space new files may take in a folder (this user's share of it):
std::optional<std::uint64_t> freeSpaceIn(const std::filesystem::path& folder);
// The largest file the process may write (its file-size limit):
std::optional<std::uint64_t> fileSizeLimit();
// The most memory the process can still take: its address-space limit less what it holds now, and no
// more than the machine's memory and swap together:
std::optional<std::uint64_t> memoryWithinReach();

// While one lives, the user's request to stop (Ctrl+C or SIGTERM; on Windows Ctrl+C, Ctrl+Break or
// closing the console) does not end the program but raises flag(), which a long run polls as its cancel
// flag: the run then stops, its temporary files are removed and every existing file stays as it was. The
// program's earlier handling of those requests comes back when it ends.
class InterruptFlag {
public:
    InterruptFlag();
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;
    ~InterruptFlag();

    const std::atomic<bool>& flag() const;

private:
    struct Saved; // the handling it replaced
    std::unique_ptr<Saved> m_saved;
};

// The name the system knows a path by. The program's names are UTF-8 text, and a path made from such
// text holds its bytes one per unit on Windows (the C++ library widens them rather than decoding them);
// this decodes them into UTF-16 there, and returns any other path as it is. On Linux every path is its
// own name.
std::filesystem::path nativePath(const std::filesystem::path& path);

} // namespace quillet

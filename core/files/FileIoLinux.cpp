// The file module on Linux: the steps of FileIoShared.h with POSIX calls. A whole file is written to an
// unnamed temporary file (O_TMPFILE) where the system offers one, linked in only when complete, else to a
// named one that every terminating signal removes; a target that exists is exchanged with it
// (RENAME_EXCHANGE), so that its old file can be put back until the whole commit has succeeded. Here too:
// the limits the system sets on outputs and memory, and SIGINT and SIGTERM turned into a run's cancel flag.

#include "FileIo.h"
#include "FileIoShared.h"
#include "FileIoTesting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;
using file_io_shared::notARegularFile;

namespace {

mode_t defaultFileMode() {
    // mkstemp creates 0600; a new output should get the permissions any other new file gets.
    static mode_t mode = [] {
        static std::mutex lock;
        std::lock_guard guard(lock);
        mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// A write beyond the file-size limit must fail with EFBIG and the usual message and clean-up, not kill
// the process. Left alone where someone chose a handler.
void ignoreFileSizeSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
            !(old.sa_flags & SA_SIGINFO)) {
            ::signal(SIGXFSZ, SIG_IGN);
        }
    });
}

// Named temporary files that exist right now, removed by the handler of a terminating signal. Fixed
// slots, so that the handler reads nothing that is being freed.
constexpr std::size_t kCleanupSlots = 32;
struct CleanupSlot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds a path
    char path[PATH_MAX];
};
CleanupSlot g_cleanup[kCleanupSlots];
std::atomic<bool> g_unnamedAllowed{true};

// The cancel flag an InterruptFlag's handlers raise.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onInterrupt(int) {
    g_interrupted.store(true);
}

// While a name is being made or files are being put in place, a terminating signal waits: the handler
// only notes it, and the last step to finish acts on it. Counted, since several threads may hold it.
std::atomic<int> g_signalHolds{0};
std::atomic<int> g_heldSignal{0};

constexpr int kTerminatingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM,
                                       SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL};

extern "C" void removeTemporariesAndDie(int signalNumber) {
    for (CleanupSlot& slot : g_cleanup) {
        if (slot.state.load() == 2) {
            ::unlink(slot.path);
        }
    }
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

extern "C" void onTerminatingSignal(int signalNumber) {
    if (g_signalHolds.load() > 0) {
        g_heldSignal.store(signalNumber);
        return;
    }
    removeTemporariesAndDie(signalNumber);
}

void installCleanupHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signalNumber : kTerminatingSignals) {
            struct sigaction old {};
            // Only where the signal would end the process as it stands: an ignored signal or someone's
            // handler (an InterruptFlag's, whose run cancels and cleans up itself) stays as it is.
            if (::sigaction(signalNumber, nullptr, &old) != 0 || old.sa_handler != SIG_DFL ||
                (old.sa_flags & SA_SIGINFO)) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = onTerminatingSignal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            ::sigaction(signalNumber, &action, nullptr);
        }
    });
}

int registerTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) {
        return -1;
    }
    installCleanupHandlers();
    for (std::size_t i = 0; i < kCleanupSlots; ++i) {
        int expected = 0;
        if (g_cleanup[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(g_cleanup[i].path, path.c_str(), path.size() + 1);
            g_cleanup[i].state.store(2);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void unregisterTemporary(const std::string& path) {
    for (CleanupSlot& slot : g_cleanup) {
        if (slot.state.load() == 2 && path == slot.path) {
            slot.state.store(0);
            return;
        }
    }
}

// Follows symbolic links to the name that is to be replaced; a dangling link gives the name it points
// to, which is then created.
Result<fs::path> resolveLinks(const fs::path& target) {
    fs::path current = target;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
        if (n < 0) {
            return fileError(FileAction::Create, target, errno);
        }
        link.resize(static_cast<std::size_t>(n));
        const fs::path next(link);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return fileError(FileAction::Create, target, ELOOP);
}

// ".NAME.XXXXXX", with NAME cut (at a character boundary) so that the whole stays within a file name's
// 255 bytes.
std::string temporaryName(const std::string& name) {
    constexpr std::size_t kMaxStem = 255 - 1 - 7 - 8;
    std::string stem = name;
    if (stem.size() > kMaxStem) {
        std::size_t cut = kMaxStem;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        stem.resize(cut);
    }
    return "." + stem + ".XXXXXX";
}

bool folderWritable(const fs::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Error createError(const fs::path& target, const fs::path& folder, int err) {
    if ((err == EACCES || err == EPERM) && !folderWritable(folder)) {
        return file_io_shared::folderNotWritable(target, folder);
    }
    return fileError(FileAction::Create, target, err);
}

// "-" as an input is standard input, whatever it is (a library must still be a regular file).
const char* inputName(const fs::path& path) {
    return path == "-" ? "/dev/stdin" : path.c_str();
}

// Opens an input for reading without waiting (opening a FIFO that has no writer would), refusing a folder
// as a `folderAction` error; reads block again afterwards. `st` tells what was opened.
Result<int> openWithoutWaiting(const fs::path& path, FileAction folderAction, struct stat& st) {
    const int fd = ::open(inputName(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return fileError(FileAction::Open, path, errno);
    }
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fileError(FileAction::Read, path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fileError(folderAction, path, EISDIR);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileIdentity identityOf(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// A free temporary name beside `target` for a link to `source` (a path, or /proc/self/fd/N).
Result<fs::path> linkUnderTemporaryName(const fs::path& source, const fs::path& target,
                                        const fs::path& message) {
    fs::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".quillet-%08x", static_cast<unsigned>(random()));
        const fs::path named = folder / name;
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return named;
        }
        if (errno != EEXIST) {
            return fileError(FileAction::Write, message, errno);
        }
    }
    return fileError(FileAction::Write, message, EEXIST);
}

// Swaps two names, or (where the file system cannot) keeps the target's old file under a second name
// and renames the new one over it. Either way `staged` ends up naming the old file, except on a file
// system without hard links either, where the old file is simply replaced and cannot be put back.
int exchange(const fs::path& staged, const fs::path& target) {
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    const fs::path kept = staged.string() + "~";
    if (::link(target.c_str(), kept.c_str()) != 0) {
        // A file system with neither (FAT): the old file cannot be kept, only replaced, as a single
        // atomic replace would.
        return ::rename(staged.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    if (::rename(staged.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(kept.c_str());
        return err;
    }
    return ::rename(kept.c_str(), staged.c_str()) == 0 ? 0 : errno;
}

} // namespace

namespace file_io_system {

Result<int> openSeekable(const fs::path& path, FileAction folderAction) {
    struct stat st {};
    auto fd = openWithoutWaiting(path, folderAction, st);
    if (fd && !S_ISREG(st.st_mode)) {
        ::close(*fd);
        return notARegularFile(path);
    }
    return fd;
}

Result<int> openToTheEnd(const fs::path& path) {
    // Pipes and FIFOs too: read until their writer closes them. A FIFO that has no writer at the moment
    // it is opened reads as empty rather than waiting for one that may never come.
    struct stat st {};
    return openWithoutWaiting(path, FileAction::Open, st);
}

Result<std::size_t> readSome(int fd, std::span<std::uint8_t> out, std::optional<std::uint64_t> offset,
                             const fs::path& path) {
    for (;;) {
        const ssize_t n = offset ? ::pread(fd, out.data(), out.size(), static_cast<off_t>(*offset))
                                 : ::read(fd, out.data(), out.size());
        if (n >= 0) {
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) {
            return fileError(FileAction::Read, path, errno);
        }
    }
}

Result<std::optional<std::uint64_t>> sizeOnDisk(int fd, const fs::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return fileError(FileAction::Read, path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(FileAction::Read, path, EISDIR);
    }
    return S_ISREG(st.st_mode) ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(st.st_size))
                               : std::nullopt;
}

Result<std::uint64_t> lengthOnDisk(const fs::path& path) {
    struct stat st {};
    if (::stat(inputName(path), &st) != 0) {
        return fileError(FileAction::Open, path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        return notARegularFile(path);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

void closeDescriptor(int fd) {
    ::close(fd);
}

std::vector<std::string> descriptorFolders() {
    return {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
            "/proc/" + std::to_string(::getpid()) + "/fd/"};
}

std::optional<FileIdentity> nameIdentity(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

std::optional<fs::path> fullName(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) {
        return std::nullopt;
    }
    fs::path full = fs::weakly_canonical(absolute, error);
    if (error) {
        return std::nullopt;
    }
    return full;
}

bool sameFullName(const fs::path& a, const fs::path& b) {
    return a == b;
}

Result<OpenedInPlace> openInPlace(const fs::path& path) {
    ignoreFileSizeSignal();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return file_io_shared::inPlaceOpenError(path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fileError(FileAction::Read, path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notARegularFile(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return OpenedInPlace{fd, static_cast<std::uint64_t>(st.st_size)};
}

int finishInPlace(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

int finishWriteThrough(int fd) {
    return ::close(fd) != 0 && errno != EINTR ? errno : 0;
}

int flushToDisk(int fd) {
    // EINVAL: a descriptor that cannot be synchronised, which has nothing waiting either.
    return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
}

int closeFlushed(int fd) {
    return ::close(fd) == 0 ? 0 : errno;
}

int flushFolder(const fs::path& folder) {
    // A folder that can be written but not read cannot be opened to flush: nothing more can be done.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    // EINVAL, EROFS: a file system that does not flush folders, which has nothing waiting either.
    const int err = ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS ? errno : 0;
    ::close(fd);
    return err;
}

void removeFile(const fs::path& path) {
    ::unlink(path.c_str());
}

void putBack(const fs::path& oldCopy, const fs::path& target) {
    ::rename(oldCopy.c_str(), target.c_str());
}

void forgetTemporary(const fs::path& path) {
    unregisterTemporary(path.string());
}

SignalHold::SignalHold() {
    installCleanupHandlers();
    g_signalHolds.fetch_add(1);
}

SignalHold::~SignalHold() {
    if (g_signalHolds.fetch_sub(1) == 1) {
        if (const int held = g_heldSignal.exchange(0); held != 0) {
            removeTemporariesAndDie(held);
        }
    }
}

void requestEndForTest(int signalNumber) {
    ::raise(signalNumber);
}

} // namespace file_io_system

using file_io_system::SignalHold;

std::optional<FileIdentity> descriptorIdentity(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

void setUnnamedTemporaryFiles(bool allowed) {
    g_unnamedAllowed.store(allowed);
}

Result<AtomicFile> AtomicFile::createOnDisk(const fs::path& target) {
    ignoreFileSizeSignal();
    if (auto held = heldDescriptor(target)) {
        // The descriptor the shell gave us: written through at its position (or appended, as it was
        // opened), whatever it is; replacing the file behind it would lose what was written around us.
        struct stat st {};
        if (::fstat(*held, &st) != 0) {
            return fileError(FileAction::Open, target, errno);
        }
        if (S_ISDIR(st.st_mode)) {
            return fileError(FileAction::Open, target, EISDIR);
        }
        const int fd = ::fcntl(*held, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) {
            return fileError(FileAction::Open, target, errno);
        }
        return AtomicFile(target, target, {}, fd, Mode::WriteThrough, true);
    }
    auto resolvedName = resolveLinks(target);
    if (!resolvedName) {
        return resolvedName.error();
    }
    const fs::path resolved = *resolvedName;
    if (!resolved.has_filename()) {
        return fileError(FileAction::Create, target, EISDIR);
    }
    struct stat targetStat {};
    const bool targetExists = ::stat(resolved.c_str(), &targetStat) == 0;
    if (targetExists && S_ISDIR(targetStat.st_mode)) {
        return fileError(FileAction::Create, target, EISDIR);
    }
    if (targetExists && !S_ISREG(targetStat.st_mode)) {
        // A device, a FIFO, a terminal, a socket: written through, never replaced by a regular file. A FIFO
        // is opened without waiting: one that no one reads would hold the program forever.
        const bool fifo = S_ISFIFO(targetStat.st_mode);
        int fd = ::open(resolved.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
        if (fd < 0) {
            if (fifo && errno == ENXIO) {
                return makeError(ErrorKind::FileError, "无法写入文件 " + displayPath(target) +
                                                           "：这是一个没有读取方的 FIFO (命名管道)");
            }
            return fileError(FileAction::Open, target, errno);
        }
        if (fifo) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        }
        return AtomicFile(target, resolved, {}, fd, Mode::WriteThrough, true);
    }
    if (targetExists && targetStat.st_nlink > 1) {
        return file_io_shared::manyHardLinks(target);
    }
    if (targetExists && ::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0) {
        return fileError(FileAction::Write, target, errno);
    }
    fs::path folder = resolved.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // Keep the permissions of the file we replace; a new file gets the usual ones.
    const mode_t mode = targetExists ? (targetStat.st_mode & 07777) : defaultFileMode();
    int fd = -1;
    Mode fileMode = Mode::Unnamed;
    fs::path tempPath;
    if (g_unnamedAllowed.load() && ::access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return createError(target, folder, errno);
        }
    }
    if (fd < 0) {
        fileMode = Mode::Named;
        std::string pattern = (folder / temporaryName(resolved.filename().string())).string();
        // The name is made and registered for removal with signals held back, so that no moment exists
        // when it is on the disk and a signal would leave it there.
        SignalHold hold;
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) {
            return createError(target, folder, errno);
        }
        tempPath = pattern;
        registerTemporary(pattern);
    }
    AtomicFile file(target, resolved, tempPath, fd, fileMode, targetExists);
    // Root replacing another user's file keeps its owner and group; the mode is set afterwards, since a
    // change of owner clears the set-user-ID bits.
    if (targetExists && (targetStat.st_uid != ::geteuid() || targetStat.st_gid != ::getegid())) {
        if (::fchown(fd, targetStat.st_uid, targetStat.st_gid) != 0 && ::geteuid() == 0) {
            return fileError(FileAction::Create, target, errno);
        }
    }
    if (::fchmod(fd, mode) != 0) {
        return fileError(FileAction::Create, target, errno);
    }
    return file;
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = offset ? ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                            static_cast<off_t>(*offset + done))
                                 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Puts one prepared file at its target: linked or renamed in directly where the target does not exist,
// otherwise exchanged with it, the old file staying under the temporary name until the whole commit
// has succeeded.
Result<void> AtomicFile::place(Placed& placed) {
    const std::string source =
        m_mode == Mode::Unnamed ? "/proc/self/fd/" + std::to_string(m_fd) : m_tempPath.string();
    struct stat st {};
    if (::lstat(m_resolved.c_str(), &st) != 0) {
        const int rc =
            m_mode == Mode::Unnamed
                ? ::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, m_resolved.c_str(), AT_SYMLINK_FOLLOW)
                : ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, m_resolved.c_str(), RENAME_NOREPLACE);
        if (rc == 0) {
            placed.created = true;
            if (m_mode == Mode::Named) {
                unregisterTemporary(m_tempPath.string());
                m_tempPath.clear();
            }
            return {};
        }
        if (errno != EEXIST && !(m_mode == Mode::Named && (errno == EINVAL || errno == ENOSYS))) {
            return fileError(FileAction::Write, m_target, errno);
        }
        if (m_mode == Mode::Named && errno != EEXIST) {
            if (::rename(source.c_str(), m_resolved.c_str()) != 0) {
                return fileError(FileAction::Write, m_target, errno);
            }
            placed.created = true;
            unregisterTemporary(m_tempPath.string());
            m_tempPath.clear();
            return {};
        }
    }
    fs::path staged = m_tempPath;
    if (m_mode == Mode::Unnamed) {
        auto linked = linkUnderTemporaryName(source, m_resolved, m_target);
        if (!linked) {
            return linked.error();
        }
        staged = *linked;
    }
    if (const int err = exchange(staged, m_resolved); err != 0) {
        if (m_mode == Mode::Unnamed) {
            ::unlink(staged.c_str());
        }
        return fileError(FileAction::Write, m_target, err);
    }
    if (m_mode == Mode::Named) {
        unregisterTemporary(m_tempPath.string());
        m_tempPath.clear();
    }
    placed.oldCopy = staged;
    return {};
}

fs::path nativePath(const fs::path& path) {
    return path;
}

std::optional<std::uint64_t> freeSpaceIn(const fs::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0 || st.f_frsize == 0) {
        return std::nullopt;
    }
    // Root may also use the blocks kept back for it.
    return static_cast<std::uint64_t>(::geteuid() == 0 ? st.f_bfree : st.f_bavail) * st.f_frsize;
}

std::optional<std::uint64_t> fileSizeLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::optional<std::uint64_t> memoryWithinReach() {
    std::optional<std::uint64_t> reach;
    struct sysinfo info {};
    if (::sysinfo(&info) == 0) {
        reach = (static_cast<std::uint64_t>(info.totalram) + info.totalswap) * info.mem_unit;
    }
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // The first number of /proc/self/statm is the address space in use, in pages.
        std::uint64_t used = 0;
        if (auto statm = readWholeFile("/proc/self/statm", 4096)) {
            std::uint64_t pages = 0;
            const char* text = reinterpret_cast<const char*>(statm->data());
            if (std::from_chars(text, text + statm->size(), pages).ec == std::errc()) {
                used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
            }
        }
        const std::uint64_t left = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        reach = reach ? std::min(*reach, left) : left;
    }
    return reach;
}

// SIGINT and SIGTERM only raise the flag; the handlers they had come back afterwards.
struct InterruptFlag::Saved {
    struct sigaction interrupt {};
    struct sigaction terminate {};
};

InterruptFlag::InterruptFlag() : m_saved(std::make_unique<Saved>()) {
    g_interrupted.store(false);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_saved->interrupt);
    ::sigaction(SIGTERM, &action, &m_saved->terminate);
}

InterruptFlag::~InterruptFlag() {
    ::sigaction(SIGINT, &m_saved->interrupt, nullptr);
    ::sigaction(SIGTERM, &m_saved->terminate, nullptr);
}

const std::atomic<bool>& InterruptFlag::flag() const {
    return g_interrupted;
}

} // namespace quillet

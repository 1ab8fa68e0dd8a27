#include "FileIo.h"
#include "FileIoShared.h"
#include "FileIoTesting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;
using file_io_shared::inMemory;
using file_io_shared::memoryFile;

namespace {

// Closes a descriptor on every path out of a function.
class FdGuard {
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    ~FdGuard() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    // Closes now and reports whether the close itself succeeded (it can report a deferred write error).
    int release() {
        int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

// pread/pwrite until done; EINTR is retried, a short count continues where it stopped.
Result<std::size_t> readFully(int fd, std::uint64_t offset, std::span<std::uint8_t> out,
                              const fs::path& path) {
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fileError(FileAction::Read, path, errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

Result<void> writeFully(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                        const fs::path& path) {
    if (const int err = writeAll(fd, bytes, offset); err != 0) {
        return fileError(FileAction::Write, path, err);
    }
    return {};
}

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
std::atomic<int> g_failPlacingAt{-1};
std::atomic<int> g_signalPlacingAt{-1};
std::atomic<int> g_signalWhilePlacing{0};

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
            // handler (generate's Ctrl-C, which cancels and cleans up itself) stays as it is.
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

// Holds terminating signals back for the life of the object (see g_signalHolds).
class SignalHold {
public:
    SignalHold() {
        installCleanupHandlers();
        g_signalHolds.fetch_add(1);
    }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
    ~SignalHold() {
        if (g_signalHolds.fetch_sub(1) == 1) {
            if (const int held = g_heldSignal.exchange(0); held != 0) {
                removeTemporariesAndDie(held);
            }
        }
    }
};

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
        return makeError(ErrorKind::FileError, "无法创建文件 " + displayPath(target) + "：文件夹 " +
                                                   displayPath(folder) + " 没有写入权限");
    }
    return fileError(FileAction::Create, target, err);
}

} // namespace

namespace {

// "-" as an input is standard input, whatever it is (a library must still be a regular file).
const char* inputName(const fs::path& path) {
    return path == "-" ? "/dev/stdin" : path.c_str();
}

Error notARegularFile(const fs::path& path) {
    return makeError(ErrorKind::FileError,
                     "无法打开文件 " + displayPath(path) + "：不是普通文件 (字库须是可随机读取的文件)");
}

// Opens a file to be read at offsets: never blocks (a FIFO without a writer would), refuses anything but
// a regular file, and a folder as a read error as before.
Result<int> openSeekable(const fs::path& path) {
    int fd = ::open(inputName(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return fileError(FileAction::Open, path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fileError(FileAction::Read, path, err);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fileError(FileAction::Read, path, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notARegularFile(path);
    }
    // Regular files ignore O_NONBLOCK; cleared all the same, so that nothing depends on that.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

Result<std::uint64_t> fileLength(const fs::path& path) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        return file ? Result<std::uint64_t>(file->size()) : fileError(FileAction::Open, path, ENOENT);
    }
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

Result<FileRange> readFileRange(const fs::path& path, std::uint64_t offset, std::size_t size) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        if (!file) {
            return fileError(FileAction::Open, path, ENOENT);
        }
        FileRange range;
        range.bytes.assign(size, 0);
        if (offset < file->size()) {
            range.bytesRead = std::min<std::uint64_t>(size, file->size() - offset);
            std::copy_n(file->begin() + static_cast<std::ptrdiff_t>(offset), range.bytesRead,
                        range.bytes.begin());
        }
        return range;
    }
    auto opened = openSeekable(path);
    if (!opened) {
        return opened.error();
    }
    FdGuard fd(*opened);
    FileRange range;
    range.bytes.assign(size, 0);
    auto done = readFully(fd.get(), offset, range.bytes, path);
    if (!done) {
        return done.error();
    }
    range.bytesRead = *done;
    return range;
}

Result<FileReader> FileReader::open(const fs::path& path) {
    if (inMemory()) {
        if (!memoryFile(path)) {
            return fileError(FileAction::Open, path, ENOENT);
        }
        return FileReader(path, -1);
    }
    auto opened = openSeekable(path);
    if (!opened) {
        Error error = opened.error();
        if (error.message == fileErrorText(FileAction::Read, path, EISDIR)) {
            return fileError(FileAction::Open, path, EISDIR);
        }
        return error;
    }
    return FileReader(path, *opened);
}

FileReader::FileReader(FileReader&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd) {
    other.m_fd = -1;
}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileReader::~FileReader() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

Result<std::size_t> FileReader::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (inMemory()) {
        auto range = readFileRange(m_path, offset, out.size());
        if (!range) {
            return range.error();
        }
        std::copy(range->bytes.begin(), range->bytes.end(), out.begin());
        return range->bytesRead;
    }
    auto done = readFully(m_fd, offset, out, m_path);
    if (!done) {
        return done.error();
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(*done), out.end(), std::uint8_t{0});
    return *done;
}

Result<std::vector<std::uint8_t>> readWholeDescriptor(int fd, const std::string& name,
                                                      std::uint64_t maxBytes) {
    const fs::path path(name);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return fileError(FileAction::Read, path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(FileAction::Read, path, EISDIR);
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        return fileError(FileAction::Read, path, EFBIG);
    }
    // The size is only a hint: a pipe, a FIFO or a device says 0, and a file may grow while it is read.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fileError(FileAction::Read, path, errno);
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return fileError(FileAction::Read, path, EFBIG);
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

Result<std::vector<std::uint8_t>> readWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        if (!file) {
            return fileError(FileAction::Open, path, ENOENT);
        }
        if (file->size() > maxBytes) {
            return fileError(FileAction::Read, path, EFBIG);
        }
        return *file;
    }
    FdGuard probe(::open(inputName(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (probe.get() < 0) {
        return fileError(FileAction::Open, path, errno);
    }
    struct stat st {};
    if (::fstat(probe.get(), &st) != 0) {
        return fileError(FileAction::Read, path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    // Reads block from here on: a pipe or FIFO is read until its writer closes it. A FIFO that has no
    // writer at this moment reads as empty rather than waiting for one that may never come.
    ::fcntl(probe.get(), F_SETFL, ::fcntl(probe.get(), F_GETFL) & ~O_NONBLOCK);
    return readWholeDescriptor(probe.get(), path.string(), maxBytes);
}

std::optional<int> heldDescriptor(const fs::path& path) {
    const std::string name = path.string();
    if (name == "/dev/stdin") {
        return 0;
    }
    if (name == "/dev/stdout") {
        return 1;
    }
    if (name == "/dev/stderr") {
        return 2;
    }
    std::string_view rest = name;
    const std::string ownProc = "/proc/" + std::to_string(::getpid()) + "/fd/";
    bool matched = false;
    for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                    std::string_view("/proc/thread-self/fd/"), std::string_view(ownProc)}) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            matched = true;
            break;
        }
    }
    if (!matched || rest.empty() || rest.size() > 9 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(std::string(rest));
}

namespace {

FileIdentity identityOf(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                        S_ISREG(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

} // namespace

std::optional<FileIdentity> descriptorIdentity(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
    if (inMemory() || path.empty()) {
        return std::nullopt;
    }
    if (auto fd = heldDescriptor(path)) {
        return descriptorIdentity(*fd);
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    if (inMemory()) {
        return a == b;
    }
    const auto ia = fileIdentity(a);
    const auto ib = fileIdentity(b);
    if (ia && ib) {
        return *ia == *ib;
    }
    if (ia || ib || a.empty() || b.empty()) {
        return false;
    }
    std::error_code ea;
    std::error_code eb;
    const fs::path aa = fs::absolute(a, ea);
    const fs::path ab = fs::absolute(b, eb);
    if (ea || eb) {
        return false;
    }
    const fs::path ra = fs::weakly_canonical(aa, ea);
    const fs::path rb = fs::weakly_canonical(ab, eb);
    return !ea && !eb && ra == rb;
}

Result<void> writeInPlace(const fs::path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (inMemory()) {
        auto* file = memoryFile(path);
        if (!file) {
            return fileError(FileAction::Open, path, ENOENT);
        }
        if (file->size() < offset + bytes.size()) {
            return makeError(ErrorKind::FileTooShort, "文件 " + displayPath(path) + " 太短，无法写入");
        }
        std::copy(bytes.begin(), bytes.end(), file->begin() + static_cast<std::ptrdiff_t>(offset));
        return {};
    }
    ignoreFileSizeSignal();
    FdGuard fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        const int err = errno;
        return fileError(err == EACCES || err == EPERM || err == EROFS ? FileAction::Write : FileAction::Open,
                         path, err);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return fileError(FileAction::Read, path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return notARegularFile(path);
    }
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (static_cast<std::uint64_t>(st.st_size) < offset + bytes.size()) {
        return makeError(ErrorKind::FileTooShort, "文件 " + displayPath(path) + " 太短，无法写入");
    }
    // A write can stop part-way even inside a file (a full disk under a sparse or copy-on-write file, a
    // file-size limit); the bytes it replaced are put back so that the range is never half new.
    std::vector<std::uint8_t> old(bytes.size());
    if (auto kept = readFully(fd.get(), offset, old, path); !kept) {
        return kept.error();
    }
    if (auto written = writeFully(fd.get(), offset, bytes, path); !written) {
        (void)writeFully(fd.get(), offset, old, path);
        return written;
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EROFS) {
        return fileError(FileAction::Write, path, errno);
    }
    if (fd.release() != 0) {
        return fileError(FileAction::Write, path, errno);
    }
    return {};
}

void setUnnamedTemporaryFiles(bool allowed) {
    g_unnamedAllowed.store(allowed);
}

void failPlacingFileAt(int position) {
    g_failPlacingAt.store(position);
}

void signalWhilePlacingFileAt(int position, int signalNumber) {
    g_signalWhilePlacing.store(signalNumber);
    g_signalPlacingAt.store(position);
}

AtomicFile::AtomicFile(fs::path target, fs::path resolved, fs::path tempPath, int fd, Mode mode,
                       bool targetExisted)
    : m_target(std::move(target)), m_resolved(std::move(resolved)), m_tempPath(std::move(tempPath)), m_fd(fd),
      m_mode(mode), m_targetExisted(targetExisted) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_resolved(std::move(other.m_resolved)),
      m_tempPath(std::move(other.m_tempPath)), m_fd(other.m_fd), m_mode(other.m_mode),
      m_targetExisted(other.m_targetExisted), m_memory(std::move(other.m_memory)) {
    other.m_fd = -1;
    other.m_tempPath.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        m_resolved = std::move(other.m_resolved);
        m_tempPath = std::move(other.m_tempPath);
        m_fd = other.m_fd;
        m_mode = other.m_mode;
        m_targetExisted = other.m_targetExisted;
        m_memory = std::move(other.m_memory);
        other.m_fd = -1;
        other.m_tempPath.clear();
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    discard();
}

Result<AtomicFile> AtomicFile::create(const fs::path& target) {
    if (target.empty()) {
        return makeError(ErrorKind::FileError, "无法创建文件：没有给出文件名");
    }
    if (inMemory()) {
        if (target.filename().empty()) {
            return fileError(FileAction::Create, target, EISDIR);
        }
        return AtomicFile(target, target, {}, -2, Mode::Memory, memoryFile(target) != nullptr);
    }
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
        return makeError(ErrorKind::FileError,
                         "无法写入文件 " + displayPath(target) +
                             "：文件有多个硬链接，替换它会使其他链接仍是旧内容，因此不写入");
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

Result<void> AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (m_mode == Mode::Memory && m_fd == -2) {
        m_memory.insert(m_memory.end(), bytes.begin(), bytes.end());
        return {};
    }
    if (m_fd < 0) {
        return fileError(FileAction::Write, m_target, EBADF);
    }
    if (const int err = writeAll(m_fd, bytes); err != 0) {
        discard();
        return fileError(FileAction::Write, m_target, err);
    }
    return {};
}

// One file of a commit as it is put in place, and how to undo that.
struct AtomicFile::Placed {
    AtomicFile* file = nullptr;
    bool created = false; // the target did not exist and now does: undone by removing it
    fs::path oldCopy;     // the target's old file under a temporary name: undone by renaming it back
    bool done = false;
};

// Flushes the file's bytes; a file written through is finished here, since nothing can undo it.
Result<void> AtomicFile::prepare() {
    if (m_fd < 0) {
        return fileError(FileAction::Write, m_target, EBADF);
    }
    if (m_mode == Mode::WriteThrough) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0 && errno != EINTR) {
            return fileError(FileAction::Write, m_target, errno);
        }
        return {};
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        return fileError(FileAction::Write, m_target, errno);
    }
    if (m_mode == Mode::Named) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) {
            return fileError(FileAction::Write, m_target, errno);
        }
    }
    return {};
}

namespace {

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

Result<void> AtomicFile::commitTogether(std::span<AtomicFile* const> files) {
    if (std::all_of(files.begin(), files.end(),
                    [](const AtomicFile* f) { return f->m_mode == Mode::Memory; })) {
        for (AtomicFile* file : files) {
            if (file->m_fd != -2) {
                return fileError(FileAction::Write, file->m_target, EBADF);
            }
        }
        for (AtomicFile* file : files) {
            file->m_fd = -1;
            memory_files::put(file->m_resolved, file->m_memory);
            file->m_memory.clear();
        }
        return {};
    }
    const auto discardAll = [&] {
        for (AtomicFile* file : files) {
            file->discard();
        }
    };
    for (AtomicFile* file : files) {
        if (auto prepared = file->prepare(); !prepared) {
            discardAll();
            return prepared;
        }
    }
    std::vector<Placed> placed;
    placed.reserve(files.size());
    {
        // No terminating signal may come between the first file placed and the last: it would leave the
        // group half new. Held back signals act once every file is in place or every one put back.
        SignalHold hold;
        std::optional<Error> failure;
        for (std::size_t i = 0; i < files.size() && !failure; ++i) {
            AtomicFile* file = files[i];
            if (file->m_mode == Mode::WriteThrough) {
                continue;
            }
            Placed& next = placed.emplace_back();
            next.file = file;
            if (g_signalPlacingAt.load() == static_cast<int>(i)) {
                ::raise(g_signalWhilePlacing.load());
            }
            if (g_failPlacingAt.load() == static_cast<int>(i)) {
                failure = fileError(FileAction::Write, file->m_target, EIO);
                break;
            }
            if (auto done = file->place(next); !done) {
                failure = done.error();
                break;
            }
            next.done = true;
        }
        if (failure) {
            // Put back in reverse order what was placed: an old file renamed over the new one, a new
            // file that had no old one removed.
            for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
                if (!it->done) {
                    continue;
                }
                if (!it->oldCopy.empty()) {
                    ::rename(it->oldCopy.c_str(), it->file->m_resolved.c_str());
                } else if (it->created) {
                    ::unlink(it->file->m_resolved.c_str());
                }
            }
            discardAll();
            return *failure;
        }
        for (const Placed& p : placed) {
            if (!p.oldCopy.empty()) {
                ::unlink(p.oldCopy.c_str());
            }
        }
    }
    discardAll();
    return {};
}

Result<void> AtomicFile::commit() {
    AtomicFile* self = this;
    return commitTogether(std::span(&self, 1));
}

void AtomicFile::discard() {
    if (m_mode == Mode::Memory) {
        m_fd = -1;
        m_memory.clear();
        return;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        unregisterTemporary(m_tempPath.string());
        m_tempPath.clear();
    }
}

Result<void> replaceFileAtomically(const fs::path& target, std::span<const std::uint8_t> bytes) {
    auto file = AtomicFile::create(target);
    if (!file) {
        return file.error();
    }
    if (auto written = file->write(bytes); !written) {
        return written;
    }
    return file->commit();
}

fs::path nativePath(const fs::path& path) {
    return path;
}

} // namespace quillet

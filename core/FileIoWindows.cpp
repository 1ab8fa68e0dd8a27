// The file module on Windows: the same promises as on Linux (see FileIo.h), kept with the Windows API.
// Names are UTF-16 throughout (std::filesystem::path is wide here), so Chinese file names work whatever
// the system's code page. Descriptors are the C runtime's, each wrapping a Windows handle, so that callers
// see the same int descriptors as on Linux.
//
// A whole file is written to a named temporary file beside the target (Windows has no unnamed file that
// can be linked in later), flushed with FlushFileBuffers and put in place with ReplaceFileW, which keeps
// the old file under a second name until the whole commit has succeeded and carries the replaced file's
// attributes and security over; a new file is moved in with MoveFileExW and MOVEFILE_WRITE_THROUGH. Every
// file is opened with sharing modes that let another program read it and let this one replace it while
// it is open for reading. Ctrl+C and the console's close button remove temporary files the way the
// terminating signals do on Linux. Symbolic links are not followed before a replace: the link itself is
// replaced, as Windows programs do.

#include "FileIo.h"
#include "FileIoShared.h"
#include "FileIoTesting.h"
#include "Utf.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>

namespace quillet {

namespace fs = std::filesystem;
using file_io_shared::inMemory;
using file_io_shared::memoryFile;

fs::path nativePath(const fs::path& path) {
    const std::wstring& name = path.native();
    const bool widened = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c <= 0xFF; });
    if (!widened || std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; })) {
        return path;
    }
    const std::string bytes(name.begin(), name.end());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) {
        return path; // not UTF-8: the units are the characters
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                          wide.data(), length);
    return fs::path(std::move(wide));
}

namespace {

// The errno a Windows error stands for, so that one table of texts serves both systems; an error without
// a counterpart travels as its negative (systemErrorText says "Windows 错误码 N").
int errnoFromWindows(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return EINVAL;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
        return ENOMEM;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return EISDIR;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_NOT_READY:
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
        return EIO;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
        return ECONNRESET;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    default:
        return -static_cast<int>(error);
    }
}

int lastError() {
    return errnoFromWindows(::GetLastError());
}

HANDLE handleOf(int fd) {
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// A C runtime descriptor owning `handle`; closes the handle when that fails.
int descriptorFor(HANDLE handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        ::CloseHandle(handle);
    }
    return fd;
}

// Every open shares reading, writing and deleting: another program may read the file meanwhile, and
// the file may be replaced while it is open for reading.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openExisting(const fs::path& path, DWORD access, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return ::CreateFileW(nativePath(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

class HandleGuard {
public:
    explicit HandleGuard(HANDLE handle) : m_handle(handle) {}
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;
    ~HandleGuard() {
        if (valid()) {
            ::CloseHandle(m_handle);
        }
    }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// A duplicate of one of the process's standard handles (or of a C runtime descriptor) as a descriptor
// of its own, so that closing it leaves the original open.
int duplicateDescriptor(int fd) {
    HANDLE source = handleOf(fd);
    if (source == INVALID_HANDLE_VALUE || source == nullptr) {
        errno = EBADF;
        return -1;
    }
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), source, ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        errno = lastError();
        return -1;
    }
    return descriptorFor(copy, 0);
}

std::string utf8Name(const fs::path& path) {
    return displayPath(path);
}

// Named temporary files that exist right now, removed when the console asks the process to end. Fixed
// slots, so that the handler (which Windows runs on a thread of its own) reads nothing being freed.
constexpr std::size_t kCleanupSlots = 32;
constexpr std::size_t kSlotChars = 2048;
struct CleanupSlot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds a path
    std::array<wchar_t, kSlotChars> path{};
};
CleanupSlot g_cleanup[kCleanupSlots];
std::atomic<int> g_failPlacingAt{-1};
std::atomic<int> g_signalPlacingAt{-1};

// While a name is being made or files are being put in place, the console's request to end waits: the
// handler notes it and the last step to finish acts on it.
std::atomic<int> g_signalHolds{0};
std::atomic<bool> g_heldRequest{false};

void removeTemporaries() {
    for (CleanupSlot& slot : g_cleanup) {
        if (slot.state.load() == 2) {
            ::DeleteFileW(slot.path.data());
        }
    }
}

[[noreturn]] void removeTemporariesAndExit() {
    removeTemporaries();
    // The status Windows itself gives a process ended by Ctrl+C.
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

BOOL WINAPI onConsoleEnd(DWORD) {
    if (g_signalHolds.load() > 0) {
        g_heldRequest.store(true);
        // The step in progress ends the process when it is done; until then the request is taken.
        return TRUE;
    }
    removeTemporaries();
    // The next handler (the system's) ends the process.
    return FALSE;
}

void installCleanupHandler() {
    static std::once_flag once;
    std::call_once(once, [] { ::SetConsoleCtrlHandler(onConsoleEnd, TRUE); });
}

class SignalHold {
public:
    SignalHold() {
        installCleanupHandler();
        g_signalHolds.fetch_add(1);
    }
    SignalHold(const SignalHold&) = delete;
    SignalHold& operator=(const SignalHold&) = delete;
    ~SignalHold() {
        if (g_signalHolds.fetch_sub(1) == 1 && g_heldRequest.exchange(false)) {
            removeTemporariesAndExit();
        }
    }
};

void registerTemporary(const fs::path& path) {
    const std::wstring& name = path.native();
    if (name.size() >= kSlotChars) {
        return;
    }
    installCleanupHandler();
    for (CleanupSlot& slot : g_cleanup) {
        int expected = 0;
        if (slot.state.compare_exchange_strong(expected, 1)) {
            std::copy(name.begin(), name.end(), slot.path.begin());
            slot.path[name.size()] = L'\0';
            slot.state.store(2);
            return;
        }
    }
}

void unregisterTemporary(const fs::path& path) {
    for (CleanupSlot& slot : g_cleanup) {
        if (slot.state.load() == 2 && path.native() == slot.path.data()) {
            slot.state.store(0);
            return;
        }
    }
}

std::uint32_t randomNumber() {
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}() ^ static_cast<unsigned>(::GetTickCount64()) ^
                                  static_cast<unsigned>(::GetCurrentProcessId())};
    std::lock_guard guard(lock);
    return static_cast<std::uint32_t>(generator());
}

// ".NAME.XXXXXX" beside the target, with NAME cut so that the whole stays within a file name's 255
// UTF-16 units.
fs::path temporaryName(const fs::path& folder, const fs::path& name) {
    constexpr std::size_t kMaxStem = 255 - 1 - 7 - 8;
    std::wstring stem = name.native();
    if (stem.size() > kMaxStem) {
        std::size_t cut = kMaxStem;
        if (cut > 0 && isLowSurrogate(static_cast<char32_t>(stem[cut]))) {
            --cut;
        }
        stem.resize(cut);
    }
    wchar_t tail[16];
    std::swprintf(tail, 16, L".%06x", randomNumber() & 0xFFFFFFu);
    return folder / (L"." + stem + tail);
}

fs::path folderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

Error createError(const fs::path& target, const fs::path& folder, int err) {
    if (err == EACCES) {
        return makeError(ErrorKind::FileError, "无法创建文件 " + displayPath(target) + "：文件夹 " +
                                                   displayPath(folder) + " 没有写入权限");
    }
    return fileError(FileAction::Create, target, err);
}

Error notARegularFile(const fs::path& path) {
    return makeError(ErrorKind::FileError,
                     "无法打开文件 " + displayPath(path) + "：不是普通文件 (字库须是可随机读取的文件)");
}

bool isFolder(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(nativePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a file to be read: "-" is standard input; a folder is refused as `folderAction`.
Result<int> openForReading(const fs::path& path, FileAction folderAction) {
    if (path == "-") {
        const int fd = duplicateDescriptor(0);
        if (fd < 0) {
            return fileError(FileAction::Open, path, errno);
        }
        return fd;
    }
    if (isFolder(path)) {
        return fileError(folderAction, path, EISDIR);
    }
    HANDLE handle = openExisting(path, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        return fileError(FileAction::Open, path, lastError());
    }
    const int fd = descriptorFor(handle, _O_RDONLY);
    if (fd < 0) {
        return fileError(FileAction::Open, path, EMFILE);
    }
    return fd;
}

bool onDisk(int fd) {
    return ::GetFileType(handleOf(fd)) == FILE_TYPE_DISK;
}

// A file to be read at offsets: a regular file only.
Result<int> openSeekable(const fs::path& path) {
    auto fd = openForReading(path, FileAction::Read);
    if (!fd) {
        return fd;
    }
    if (!onDisk(*fd)) {
        ::_close(*fd);
        return notARegularFile(path);
    }
    return fd;
}

Result<std::size_t> readFully(int fd, std::uint64_t offset, std::span<std::uint8_t> out,
                              const fs::path& path) {
    HANDLE handle = handleOf(fd);
    std::size_t done = 0;
    while (done < out.size()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.size() - done, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(handle, out.data() + done, chunk, &n, &where)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) {
                break;
            }
            return fileError(FileAction::Read, path, errnoFromWindows(error));
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

struct HandleFacts {
    BY_HANDLE_FILE_INFORMATION info{};
    bool disk = false;
    bool known = false;
};

HandleFacts factsOf(HANDLE handle) {
    HandleFacts facts;
    facts.disk = ::GetFileType(handle) == FILE_TYPE_DISK;
    facts.known = facts.disk && ::GetFileInformationByHandle(handle, &facts.info) != 0;
    return facts;
}

std::int64_t unixNanoseconds(const FILETIME& time) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // 100 ns ticks since 1601.
    return (static_cast<std::int64_t>(ticks) - 116444736000000000LL) * 100;
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle, const std::wstring& name) {
    const HandleFacts facts = factsOf(handle);
    if (facts.known) {
        const auto& info = facts.info;
        return FileIdentity{info.dwVolumeSerialNumber,
                            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
                            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                            unixNanoseconds(info.ftLastWriteTime)};
    }
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return std::nullopt;
    }
    // A console, a pipe or a device: no volume and file index. Told apart by name, or by handle for a
    // descriptor.
    return FileIdentity{
        ~0ull, name.empty() ? reinterpret_cast<std::uintptr_t>(handle) : std::hash<std::wstring>{}(name),
        false, 0, 0};
}

} // namespace

Result<std::uint64_t> fileLength(const fs::path& path) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        return file ? Result<std::uint64_t>(file->size()) : fileError(FileAction::Open, path, ENOENT);
    }
    auto fd = openForReading(path, FileAction::Open);
    if (!fd) {
        return fd.error();
    }
    const int descriptor = *fd;
    LARGE_INTEGER size{};
    const bool disk = onDisk(descriptor);
    const bool sized = disk && ::GetFileSizeEx(handleOf(descriptor), &size) != 0;
    const int err = sized ? 0 : lastError();
    ::_close(descriptor);
    if (!disk) {
        return notARegularFile(path);
    }
    if (!sized) {
        return fileError(FileAction::Read, path, err);
    }
    return static_cast<std::uint64_t>(size.QuadPart);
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
    FileRange range;
    range.bytes.assign(size, 0);
    auto done = readFully(*opened, offset, range.bytes, path);
    ::_close(*opened);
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
    if (path != "-" && isFolder(path)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    auto opened = openSeekable(path);
    if (!opened) {
        return opened.error();
    }
    return FileReader(path, *opened);
}

FileReader::FileReader(FileReader&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd) {
    other.m_fd = -1;
}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::_close(m_fd);
        }
        m_path = std::move(other.m_path);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

FileReader::~FileReader() {
    if (m_fd >= 0) {
        ::_close(m_fd);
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
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return fileError(FileAction::Read, path, EBADF);
    }
    LARGE_INTEGER size{};
    const bool disk = ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) != 0;
    if (disk && static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
        return fileError(FileAction::Read, path, EFBIG);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(disk ? static_cast<std::size_t>(size.QuadPart) + 1 : 4096);
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
            const DWORD error = ::GetLastError();
            // The writer of a pipe closed it: the end of the input.
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
                break;
            }
            return fileError(FileAction::Read, path, errnoFromWindows(error));
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + n > maxBytes) {
            return fileError(FileAction::Read, path, EFBIG);
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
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
    auto fd = openForReading(path, FileAction::Open);
    if (!fd) {
        return fd.error();
    }
    auto bytes = readWholeDescriptor(*fd, utf8Name(path), maxBytes);
    ::_close(*fd);
    return bytes;
}

std::optional<int> heldDescriptor(const fs::path& path) {
    const std::string name = utf8Name(path);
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
    constexpr std::string_view prefix = "/dev/fd/";
    if (!rest.starts_with(prefix)) {
        return std::nullopt;
    }
    rest.remove_prefix(prefix.size());
    if (rest.empty() || rest.size() > 9 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(std::string(rest));
}

std::optional<FileIdentity> descriptorIdentity(int fd) {
    return identityOfHandle(handleOf(fd), {});
}

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
    if (inMemory() || path.empty()) {
        return std::nullopt;
    }
    if (auto fd = heldDescriptor(path)) {
        return descriptorIdentity(*fd);
    }
    // No access asked: the volume and file index are read even of a file no one may read.
    HandleGuard handle(openExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
    if (!handle.valid()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(nativePath(path), error);
    return identityOfHandle(handle.get(), error ? nativePath(path).native() : absolute.native());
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
    const fs::path ra = fs::weakly_canonical(fs::absolute(nativePath(a), ea), ea);
    const fs::path rb = fs::weakly_canonical(fs::absolute(nativePath(b), eb), eb);
    // Names on Windows are compared without regard to case.
    return !ea && !eb && ::CompareStringOrdinal(ra.c_str(), -1, rb.c_str(), -1, TRUE) == CSTR_EQUAL;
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
    if (isFolder(path)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    HANDLE handle = openExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        const int err = lastError();
        return fileError(err == EACCES || err == EROFS ? FileAction::Write : FileAction::Open, path, err);
    }
    const int fd = descriptorFor(handle, _O_RDWR);
    if (fd < 0) {
        return fileError(FileAction::Open, path, EMFILE);
    }
    struct Closer {
        int fd;
        ~Closer() { ::_close(fd); }
    } closer{fd};
    LARGE_INTEGER size{};
    if (!onDisk(fd)) {
        return notARegularFile(path);
    }
    if (!::GetFileSizeEx(handle, &size)) {
        return fileError(FileAction::Read, path, lastError());
    }
    if (static_cast<std::uint64_t>(size.QuadPart) < offset + bytes.size()) {
        return makeError(ErrorKind::FileTooShort, "文件 " + displayPath(path) + " 太短，无法写入");
    }
    // The bytes a failed write replaced are put back, so that the range is never half new.
    std::vector<std::uint8_t> old(bytes.size());
    if (auto kept = readFully(fd, offset, old, path); !kept) {
        return kept.error();
    }
    if (const int err = writeAll(fd, bytes, offset); err != 0) {
        (void)writeAll(fd, old, offset);
        return fileError(FileAction::Write, path, err);
    }
    if (!::FlushFileBuffers(handle)) {
        return fileError(FileAction::Write, path, lastError());
    }
    return {};
}

void setUnnamedTemporaryFiles(bool) {
    // Windows has no unnamed temporary files: the named one is the only kind.
}

void failPlacingFileAt(int position) {
    g_failPlacingAt.store(position);
}

void signalWhilePlacingFileAt(int position, int) {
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
    if (auto held = heldDescriptor(target)) {
        // The handle the program already holds (standard output for "-"): written through.
        const int fd = duplicateDescriptor(*held);
        if (fd < 0) {
            return fileError(FileAction::Open, target, errno);
        }
        return AtomicFile(target, target, {}, fd, Mode::WriteThrough, true);
    }
    if (!target.has_filename() || isFolder(target)) {
        return fileError(FileAction::Create, target, EISDIR);
    }
    const fs::path resolved = nativePath(target);
    bool targetExists = false;
    {
        HandleGuard probe(openExisting(target, 0, FILE_FLAG_BACKUP_SEMANTICS));
        if (probe.valid()) {
            targetExists = true;
            const HandleFacts facts = factsOf(probe.get());
            if (!facts.disk) {
                // A console, a pipe or a device (NUL): written through, never replaced.
                HANDLE handle = ::CreateFileW(resolved.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (handle == INVALID_HANDLE_VALUE) {
                    return fileError(FileAction::Open, target, lastError());
                }
                const int fd = descriptorFor(handle, _O_WRONLY);
                if (fd < 0) {
                    return fileError(FileAction::Open, target, EMFILE);
                }
                return AtomicFile(target, target, {}, fd, Mode::WriteThrough, true);
            }
            if (facts.known && facts.info.nNumberOfLinks > 1) {
                return makeError(ErrorKind::FileError,
                                 "无法写入文件 " + displayPath(target) +
                                     "：文件有多个硬链接，替换它会使其他链接仍是旧内容，因此不写入");
            }
            if (facts.known && (facts.info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                return fileError(FileAction::Write, target, EACCES);
            }
        }
    }
    const fs::path folder = folderOf(resolved);
    HANDLE handle = INVALID_HANDLE_VALUE;
    fs::path tempPath;
    {
        // The name is made and registered for removal with the console's end request held back.
        SignalHold hold;
        for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
            tempPath = temporaryName(folder, resolved.filename());
            handle = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                const DWORD error = ::GetLastError();
                if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                    return createError(target, folderOf(target), errnoFromWindows(error));
                }
            }
        }
        if (handle == INVALID_HANDLE_VALUE) {
            return createError(target, folderOf(target), EEXIST);
        }
        registerTemporary(tempPath);
    }
    const int fd = descriptorFor(handle, _O_WRONLY);
    if (fd < 0) {
        ::DeleteFileW(tempPath.c_str());
        unregisterTemporary(tempPath);
        return fileError(FileAction::Create, target, EMFILE);
    }
    return AtomicFile(target, resolved, tempPath, fd, Mode::Named, targetExists);
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, std::optional<std::uint64_t> offset) {
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return EBADF;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        BOOL ok = FALSE;
        if (offset) {
            const std::uint64_t at = *offset + done;
            OVERLAPPED where{};
            where.Offset = static_cast<DWORD>(at);
            where.OffsetHigh = static_cast<DWORD>(at >> 32);
            ok = ::WriteFile(handle, bytes.data() + done, chunk, &n, &where);
        } else {
            ok = ::WriteFile(handle, bytes.data() + done, chunk, &n, nullptr);
        }
        if (!ok) {
            return lastError();
        }
        if (n == 0) {
            return ENOSPC;
        }
        done += n;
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

struct AtomicFile::Placed {
    AtomicFile* file = nullptr;
    bool created = false; // the target did not exist and now does: undone by removing it
    fs::path oldCopy;     // the target's old file under a temporary name: undone by moving it back
    bool done = false;
};

// Flushes the file to the disk and closes it (a file that is open cannot be renamed over another); a
// file written through is finished here, since nothing can undo it.
Result<void> AtomicFile::prepare() {
    if (m_fd < 0) {
        return fileError(FileAction::Write, m_target, EBADF);
    }
    if (m_mode == Mode::WriteThrough) {
        ::_close(m_fd);
        m_fd = -1;
        return {};
    }
    if (!::FlushFileBuffers(handleOf(m_fd))) {
        return fileError(FileAction::Write, m_target, lastError());
    }
    const int rc = ::_close(m_fd);
    m_fd = -1;
    if (rc != 0) {
        return fileError(FileAction::Write, m_target, EIO);
    }
    return {};
}

namespace {

// A free name beside `target` for its old file while a commit is under way.
fs::path keptName(const fs::path& target) {
    for (;;) {
        wchar_t name[32];
        std::swprintf(name, 32, L".quillet-%08x", randomNumber());
        fs::path kept = folderOf(target) / name;
        if (::GetFileAttributesW(kept.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return kept;
        }
    }
}

constexpr DWORD kMoveFlags = MOVEFILE_WRITE_THROUGH;

// Puts `replacement` in the place of the existing `target`, keeping the old file as `kept`. ReplaceFileW
// keeps the target's attributes, security and creation time; where the volume cannot, the same is done
// with two renames.
int replaceKeeping(const fs::path& target, const fs::path& replacement, const fs::path& kept) {
    if (::ReplaceFileW(target.c_str(), replacement.c_str(), kept.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr)) {
        return 0;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The old file is already under `kept`: put it back, and report the failure.
        ::MoveFileExW(kept.c_str(), target.c_str(), kMoveFlags);
        return errnoFromWindows(error);
    }
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_REMOVE_REPLACED &&
        error != ERROR_INVALID_PARAMETER && error != ERROR_CALL_NOT_IMPLEMENTED &&
        error != ERROR_NOT_SUPPORTED) {
        return errnoFromWindows(error);
    }
    if (!::MoveFileExW(target.c_str(), kept.c_str(), kMoveFlags)) {
        return lastError();
    }
    if (!::MoveFileExW(replacement.c_str(), target.c_str(), kMoveFlags)) {
        const int err = lastError();
        ::MoveFileExW(kept.c_str(), target.c_str(), kMoveFlags);
        return err;
    }
    return 0;
}

} // namespace

Result<void> AtomicFile::place(Placed& placed) {
    if (::MoveFileExW(m_tempPath.c_str(), m_resolved.c_str(), kMoveFlags)) {
        placed.created = true;
        unregisterTemporary(m_tempPath);
        m_tempPath.clear();
        return {};
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
        return fileError(FileAction::Write, m_target, errnoFromWindows(error));
    }
    const fs::path kept = keptName(m_resolved);
    if (const int err = replaceKeeping(m_resolved, m_tempPath, kept); err != 0) {
        return fileError(FileAction::Write, m_target, err);
    }
    unregisterTemporary(m_tempPath);
    m_tempPath.clear();
    placed.oldCopy = kept;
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
        // No request to end may come between the first file placed and the last.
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
                (void)onConsoleEnd(CTRL_C_EVENT);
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
            for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
                if (!it->done) {
                    continue;
                }
                if (!it->oldCopy.empty()) {
                    ::MoveFileExW(it->oldCopy.c_str(), it->file->m_resolved.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | kMoveFlags);
                } else if (it->created) {
                    ::DeleteFileW(it->file->m_resolved.c_str());
                }
            }
            discardAll();
            return *failure;
        }
        for (const Placed& p : placed) {
            if (!p.oldCopy.empty()) {
                ::DeleteFileW(p.oldCopy.c_str());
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
        ::_close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::DeleteFileW(m_tempPath.c_str());
        unregisterTemporary(m_tempPath);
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

} // namespace quillet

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
// replaced, as Windows programs do. Here too: the room the system leaves for outputs and memory, and
// Ctrl+C and the console's close button turned into a run's cancel flag.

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
using file_io_shared::notARegularFile;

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

// Named temporary files that exist right now, removed when the console asks the process to end. Fixed
// slots, so that the handler (which Windows runs on a thread of its own) reads nothing being freed.
constexpr std::size_t kCleanupSlots = 32;
constexpr std::size_t kSlotChars = 2048;
struct CleanupSlot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 holds a path
    std::array<wchar_t, kSlotChars> path{};
};
CleanupSlot g_cleanup[kCleanupSlots];

// While a name is being made or files are being put in place, the console's request to end waits: the
// handler notes it and the last step to finish acts on it.
std::atomic<int> g_signalHolds{0};
std::atomic<bool> g_heldRequest{false};

// The cancel flag an InterruptFlag's handler raises.
std::atomic<bool> g_interrupted{false};

// Ctrl+C, Ctrl+Break and closing the console: the run is cancelled as SIGINT cancels it on Linux. Windows
// calls the handler on a thread of its own; the process ends only once the run has cleaned up.
BOOL WINAPI onInterrupt(DWORD) {
    g_interrupted.store(true);
    return TRUE;
}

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
        return file_io_shared::folderNotWritable(target, folder);
    }
    return fileError(FileAction::Create, target, err);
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

namespace file_io_system {

Result<int> openSeekable(const fs::path& path, FileAction folderAction) {
    auto fd = openForReading(path, folderAction);
    if (!fd) {
        return fd;
    }
    if (!onDisk(*fd)) {
        ::_close(*fd);
        return notARegularFile(path);
    }
    return fd;
}

Result<int> openToTheEnd(const fs::path& path) {
    return openForReading(path, FileAction::Open);
}

Result<std::size_t> readSome(int fd, std::span<std::uint8_t> out, std::optional<std::uint64_t> offset,
                             const fs::path& path) {
    OVERLAPPED where{};
    if (offset) {
        where.Offset = static_cast<DWORD>(*offset);
        where.OffsetHigh = static_cast<DWORD>(*offset >> 32);
    }
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.size(), 1u << 30));
    DWORD n = 0;
    if (!::ReadFile(handleOf(fd), out.data(), chunk, &n, offset ? &where : nullptr)) {
        const DWORD error = ::GetLastError();
        // The end of the file; for a pipe, its writer closed it.
        if (error == ERROR_HANDLE_EOF || (!offset && error == ERROR_BROKEN_PIPE)) {
            return std::size_t{0};
        }
        return fileError(FileAction::Read, path, errnoFromWindows(error));
    }
    return static_cast<std::size_t>(n);
}

Result<std::optional<std::uint64_t>> sizeOnDisk(int fd, const fs::path& path) {
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return fileError(FileAction::Read, path, EBADF);
    }
    LARGE_INTEGER size{};
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size) != 0) {
        return std::optional<std::uint64_t>(static_cast<std::uint64_t>(size.QuadPart));
    }
    return std::optional<std::uint64_t>();
}

Result<std::uint64_t> lengthOnDisk(const fs::path& path) {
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

void closeDescriptor(int fd) {
    ::_close(fd);
}

std::vector<std::string> descriptorFolders() {
    return {"/dev/fd/"};
}

std::optional<FileIdentity> nameIdentity(const fs::path& path) {
    // No access asked: the volume and file index are read even of a file no one may read.
    HandleGuard handle(openExisting(path, 0, FILE_FLAG_BACKUP_SEMANTICS));
    if (!handle.valid()) {
        return std::nullopt;
    }
    std::error_code error;
    const fs::path absolute = fs::absolute(nativePath(path), error);
    return identityOfHandle(handle.get(), error ? nativePath(path).native() : absolute.native());
}

std::optional<fs::path> fullName(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(nativePath(path), error), error);
    if (error) {
        return std::nullopt;
    }
    return full;
}

bool sameFullName(const fs::path& a, const fs::path& b) {
    // Names on Windows are compared without regard to case.
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

Result<OpenedInPlace> openInPlace(const fs::path& path) {
    if (isFolder(path)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    HANDLE handle = openExisting(path, GENERIC_READ | GENERIC_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        return file_io_shared::inPlaceOpenError(path, lastError());
    }
    const int fd = descriptorFor(handle, _O_RDWR);
    if (fd < 0) {
        return fileError(FileAction::Open, path, EMFILE);
    }
    if (!onDisk(fd)) {
        ::_close(fd);
        return notARegularFile(path);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        const int err = lastError();
        ::_close(fd);
        return fileError(FileAction::Read, path, err);
    }
    return OpenedInPlace{fd, static_cast<std::uint64_t>(size.QuadPart)};
}

int finishInPlace(int fd) {
    const int err = ::FlushFileBuffers(handleOf(fd)) ? 0 : lastError();
    ::_close(fd);
    return err;
}

int finishWriteThrough(int fd) {
    ::_close(fd);
    return 0;
}

int flushToDisk(int fd) {
    return ::FlushFileBuffers(handleOf(fd)) ? 0 : lastError();
}

int closeFlushed(int fd) {
    return ::_close(fd) == 0 ? 0 : EIO;
}

int flushFolder(const fs::path&) {
    // Names are moved with MOVEFILE_WRITE_THROUGH (and ReplaceFileW), which returns once they are on the
    // disk.
    return 0;
}

void removeFile(const fs::path& path) {
    ::DeleteFileW(path.c_str());
}

void putBack(const fs::path& oldCopy, const fs::path& target) {
    ::MoveFileExW(oldCopy.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | kMoveFlags);
}

void forgetTemporary(const fs::path& path) {
    unregisterTemporary(path);
}

SignalHold::SignalHold() {
    installCleanupHandler();
    g_signalHolds.fetch_add(1);
}

SignalHold::~SignalHold() {
    if (g_signalHolds.fetch_sub(1) == 1 && g_heldRequest.exchange(false)) {
        removeTemporariesAndExit();
    }
}

void requestEndForTest(int) {
    (void)onConsoleEnd(CTRL_C_EVENT);
}

} // namespace file_io_system

using file_io_system::SignalHold;

std::optional<FileIdentity> descriptorIdentity(int fd) {
    return identityOfHandle(handleOf(fd), {});
}

void setUnnamedTemporaryFiles(bool) {
    // Windows has no unnamed temporary files: the named one is the only kind.
}

Result<AtomicFile> AtomicFile::createOnDisk(const fs::path& target) {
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
                return file_io_shared::manyHardLinks(target);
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

std::optional<std::uint64_t> freeSpaceIn(const fs::path& folder) {
    // What this user may still write there (quotas included).
    ULARGE_INTEGER available{};
    if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(available.QuadPart);
}

std::optional<std::uint64_t> fileSizeLimit() {
    // Windows sets no file-size limit on a process.
    return std::nullopt;
}

std::optional<std::uint64_t> memoryWithinReach() {
    // Memory and page file together, and no more than the address space left.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!::GlobalMemoryStatusEx(&status)) {
        return std::nullopt;
    }
    return std::min<std::uint64_t>(status.ullTotalPageFile, status.ullAvailVirtual);
}

// Console handlers are a stack: removing this one uncovers those before it, so nothing needs keeping.
struct InterruptFlag::Saved {};

InterruptFlag::InterruptFlag() : m_saved(std::make_unique<Saved>()) {
    g_interrupted.store(false);
    ::SetConsoleCtrlHandler(onInterrupt, TRUE);
}

InterruptFlag::~InterruptFlag() {
    ::SetConsoleCtrlHandler(onInterrupt, FALSE);
}

const std::atomic<bool>& InterruptFlag::flag() const {
    return g_interrupted;
}

} // namespace quillet

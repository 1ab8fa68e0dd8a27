/*
 * Turns file requests into either lookups in a map held in memory or calls to the system steps in
 * file_io_system, and words the errors both give. The operations that take a path ask inMemory()
 * before touching the disk. On the disk side a descriptor is opened by a system step, handed to
 * readFully, readWholeDescriptor or writeRange, and closed here on success and failure alike;
 * FileReader instead keeps its own until it is destroyed or assigned over. A short read is no
 * error: ranges are filled up with zeros and the true count is returned beside them.
 */
#include "FileIoShared.h"
#include "FileIo.h"
#include "FileIoTesting.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Every errno a file operation of this program can meet, in the user's words. EACCES is worded by the
// caller, who knows whether reading, writing or the folder was refused.
const char* reasonText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return "文件或文件夹不存在";
    // Seen only by direct callers of systemErrorText; fileErrorText words these two itself before
    // it gets here.
    case EACCES:
    case EPERM:
        return "没有访问权限";
    case ENOSPC:
        return "磁盘已满";
#ifdef EDQUOT
    case EDQUOT:
        return "超出磁盘配额";
#endif
    case EFBIG:
    case EOVERFLOW:
        return "文件过大";
    case EROFS:
        return "文件系统只读";
    case EISDIR:
        return "这是一个文件夹";
    case ENOTDIR:
        return "路径中有一部分不是文件夹";
    case ENAMETOOLONG:
        return "文件名过长";
    case EIO:
        return "输入输出错误";
    case EMFILE:
    case ENFILE:
        return "打开的文件过多";
    case EBUSY:
    case ETXTBSY:
        return "文件正在使用中";
    case ELOOP:
        return "符号链接层数过多 (或链接成环)";
    case ESPIPE:
        return "不能随机读写 (这是管道或设备)";
    case ENXIO:
    case ENODEV:
        return "设备不存在或没有读取方";
    case ENOMEM:
        return "内存不足";
    case EAGAIN:
        return "资源暂时不可用";
    case EINVAL:
        return "该文件或文件系统不支持这一操作";
    case EBADF:
        return "文件没有打开";
    case EPIPE:
        return "读取方已关闭管道";
    case EEXIST:
        return "文件已存在";
    case EXDEV:
        return "不能跨文件系统操作";
    case EMLINK:
        return "链接过多";
    case ENOTSUP:
        return "文件系统不支持这一操作";
#ifdef ESTALE
    case ESTALE:
        return "网络文件已失效";
#endif
    case EINTR:
        return "操作被信号中断";
    case ETIMEDOUT:
        return "操作超时";
    case ENOLCK:
        return "没有可用的文件锁";
    case ENOTEMPTY:
        return "文件夹不为空";
    case ECONNRESET:
    case ENOTCONN:
        return "连接已断开";
    // An unlisted number, a negative Windows code included, gives nullptr, which tells
    // systemErrorText to put the number itself into the text.
    default:
        return nullptr;
    }
}

const char* actionText(FileAction action) {
    switch (action) {
    case FileAction::Open:
        return "无法打开文件";
    case FileAction::Read:
        return "无法读取文件";
    case FileAction::Create:
        return "无法创建文件";
    case FileAction::Write:
        return "无法写入文件";
    }
    // Reached only by a value none of the cases names.
    return "无法访问文件";
}

// The files of memory_files, by name as given.
struct MemoryStore {
    bool on = false;
    // Keyed by the exact text of the path, with nothing normalised: "a.txt" and "./a.txt" are two
    // files here.
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
};
// Built on first use, so it does not depend on the order in which static objects are initialised.
// Access afterwards takes no lock.
MemoryStore& memoryStore() {
    static MemoryStore store;
    return store;
}
} // namespace

namespace file_io_shared {

bool inMemory() {
    return memoryStore().on;
}
// The pointer leads into the map itself, so writing through it changes the stored file. Adding
// other files leaves it valid; memory_files::enable ends it by clearing the map.
std::vector<std::uint8_t>* memoryFile(const fs::path& path) {
    auto it = memoryStore().files.find(path.string());
    return it == memoryStore().files.end() ? nullptr : &it->second;
}

Error notARegularFile(const fs::path& path) {
    return makeError(ErrorKind::FileError,
                     "无法打开文件 " + displayPath(path) + "：不是普通文件 (字库须是可随机读取的文件)");
}

Error folderNotWritable(const fs::path& target, const fs::path& folder) {
    return makeError(ErrorKind::FileError, "无法创建文件 " + displayPath(target) + "：文件夹 " +
                                               displayPath(folder) + " 没有写入权限");
}

Error manyHardLinks(const fs::path& target) {
    return makeError(ErrorKind::FileError,
                     "无法写入文件 " + displayPath(target) +
                         "：文件有多个硬链接，替换它会使其他链接仍是旧内容，因此不写入");
}

Error inPlaceOpenError(const fs::path& path, int errorNumber) {
    // The action picks the wording: fileErrorText turns EACCES under Open into missing read
    // permission, which would mislead when writing was asked for. ENOENT, by contrast, stays an
    // open error.
    const bool refused = errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS;
    return fileError(refused ? FileAction::Write : FileAction::Open, path, errorNumber);
}

} // namespace file_io_shared

using file_io_shared::inMemory;
using file_io_shared::memoryFile;
namespace sys = file_io_system;

namespace memory_files {
void enable(bool on) {
    memoryStore().on = on;
    // Cleared when switching on as well as off, so files must be put after enable(true); those put
    // earlier are gone.
    memoryStore().files.clear();
}
void put(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Creates the entry if there is none and otherwise replaces its whole content, whether or not
    // the switch is on.
    memoryStore().files[path.string()].assign(bytes.begin(), bytes.end());
}
const std::vector<std::uint8_t>* get(const fs::path& path) {
    return memoryFile(path);
}
std::size_t count() {
    return memoryStore().files.size();
}
} // namespace memory_files

std::string displayPath(const fs::path& path) {
#ifdef _WIN32
    // The native name is UTF-16; messages are UTF-8 whatever the system's code page.
    const std::u8string text = nativePath(path).u8string();
    // A u8string holds char8_t and does not convert to std::string, so its bytes are copied over
    // unchanged.
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

const char* systemErrorText(int errorNumber) {
    // Backs the returned pointer for unlisted numbers: the next such call on the same thread
    // overwrites it, so the text must be copied before then. Listed numbers return literals, which
    // last.
    static thread_local std::string unknown;
    if (const char* reason = reasonText(errorNumber)) {
        return reason;
    }
    // A Windows error code without an errno counterpart travels as its negative.
    unknown = errorNumber < 0 ? "系统错误 (Windows 错误码 " + std::to_string(-errorNumber) + ")"
                              : "系统错误 (错误号 " + std::to_string(errorNumber) + ")";
    return unknown.c_str();
}

std::string fileErrorText(FileAction action, const fs::path& path, int errorNumber) {
    std::string text = std::string(actionText(action)) + " " + displayPath(path) + "：";
    if (errorNumber == EACCES || errorNumber == EPERM) {
        // The conditional is evaluated first and its result appended: Open and Read say reading
        // was refused, while the other actions say writing was.
        text += action == FileAction::Open || action == FileAction::Read ? "没有读取权限" : "没有写入权限";
    } else {
        text += systemErrorText(errorNumber);
    }
    return text;
}

Error fileError(FileAction action, const fs::path& path, int errorNumber) {
    return makeError(ErrorKind::FileError, fileErrorText(action, path, errorNumber));
}

namespace {

// Reads at `offset` until `out` is full or the file ends; returns how many bytes the file held there.
Result<std::size_t> readFully(int fd, std::uint64_t offset, std::span<std::uint8_t> out,
                              const fs::path& path) {
    std::size_t done = 0;
    // One read may give less than asked, so the buffer and the offset advance together. With a
    // 10-byte file, offset 6 and room for 8, the first read can give 4 bytes and the next gives 0,
    // so 4 is returned. An empty `out` reads nothing.
    while (done < out.size()) {
        auto n = sys::readSome(fd, out.subspan(done), offset + done, path);
        if (!n) {
            return n.error();
        }
        // Zero means the end of the file; without leaving here the loop would repeat the same read
        // forever.
        if (*n == 0) {
            break;
        }
        done += *n;
    }
    return done;
}

Error tooShort(const fs::path& path) {
    return makeError(ErrorKind::FileTooShort, "文件 " + displayPath(path) + " 太短，无法写入");
}

// Overwrites the bytes at `offset` of an open file `size` bytes long, never beyond its end. A write can
// stop part-way even inside a file (a full disk under a sparse or copy-on-write file, a file-size limit);
// the bytes it replaced are put back so that the range is never half new.
Result<void> writeRange(int fd, std::uint64_t size, std::uint64_t offset, std::span<const std::uint8_t> bytes,
                        const fs::path& path) {
    // Checked before anything is touched. Ending exactly at the end is allowed: in a 100-byte
    // file, 4 bytes at offset 96 fit and 5 do not.
    if (size < offset + bytes.size()) {
        return tooShort(path);
    }
    std::vector<std::uint8_t> old(bytes.size());
    // The old bytes must be in hand before the first new one is written; if they cannot be read,
    // the file is left as it was.
    if (auto kept = readFully(fd, offset, old, path); !kept) {
        return kept.error();
    }
    if (const int err = writeAll(fd, bytes, offset); err != 0) {
        (void)writeAll(fd, old, offset);
        // Reports why the new bytes failed, whatever came of putting the old ones back.
        return fileError(FileAction::Write, path, err);
    }
    return {};
}

Error notInMemory(const fs::path& path) {
    // ENOENT makes a missing file in memory read like an ordinary failed open.
    return fileError(FileAction::Open, path, ENOENT);
}

} // namespace

Result<std::uint64_t> fileLength(const fs::path& path) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        // The explicit Result gives both branches one type, since the Error on the other side
        // converts to it.
        return file ? Result<std::uint64_t>(file->size()) : notInMemory(path);
    }
    return sys::lengthOnDisk(path);
}

Result<FileRange> readFileRange(const fs::path& path, std::uint64_t offset, std::size_t size) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        if (!file) {
            return notInMemory(path);
        }
        FileRange range;
        // The buffer has the requested size from the start, so whatever the file cannot supply
        // stays zero. A 10-byte file read at 6 for 8 bytes gives 4 bytes and 4 zeros.
        range.bytes.assign(size, 0);
        if (offset < file->size()) {
            // The subtraction cannot wrap, because the offset was just found to be below the size.
            range.bytesRead = std::min<std::uint64_t>(size, file->size() - offset);
            std::copy_n(file->begin() + static_cast<std::ptrdiff_t>(offset), range.bytesRead,
                        range.bytes.begin());
        }
        return range;
    }
    auto opened = sys::openSeekable(path, FileAction::Read);
    if (!opened) {
        return opened.error();
    }
    FileRange range;
    range.bytes.assign(size, 0);
    auto done = readFully(*opened, offset, range.bytes, path);
    // Closed before the result is examined, so the error return does not leak the descriptor.
    sys::closeDescriptor(*opened);
    if (!done) {
        return done.error();
    }
    range.bytesRead = *done;
    return range;
}

Result<FileReader> FileReader::open(const fs::path& path) {
    if (inMemory()) {
        if (!memoryFile(path)) {
            return notInMemory(path);
        }
        // -1 stands for no descriptor: a reader in memory keeps only the path and looks the file
        // up again at each readAt.
        return FileReader(path, -1);
    }
    auto opened = sys::openSeekable(path, FileAction::Open);
    if (!opened) {
        return opened.error();
    }
    return FileReader(path, *opened);
}

FileReader::FileReader(FileReader&& other) noexcept : m_path(std::move(other.m_path)), m_fd(other.m_fd) {
    // The source must give up the descriptor, or its destructor would close the one this reader
    // now owns.
    other.m_fd = -1;
}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
    // Assigning a reader to itself would otherwise close the very descriptor it goes on using.
    if (this != &other) {
        if (m_fd >= 0) {
            sys::closeDescriptor(m_fd);
        }
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FileReader::~FileReader() {
    if (m_fd >= 0) {
        sys::closeDescriptor(m_fd);
    }
}

Result<std::size_t> FileReader::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    if (inMemory()) {
        auto range = readFileRange(m_path, offset, out.size());
        if (!range) {
            return range.error();
        }
        // readFileRange returns exactly out.size() bytes, zeros included, so this fills `out`
        // completely.
        std::copy(range->bytes.begin(), range->bytes.end(), out.begin());
        return range->bytesRead;
    }
    auto done = readFully(m_fd, offset, out, m_path);
    if (!done) {
        return done.error();
    }
    // Overwrites whatever the caller's buffer held past the end of the file, so both branches
    // leave the same content. With 4 of 8 bytes read, the last 4 become zero.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(*done), out.end(), std::uint8_t{0});
    return *done;
}

// Reads from the descriptor's current position to the end of the input and leaves it open; closing
// is up to the caller. `name` serves only the error texts.
Result<std::vector<std::uint8_t>> readWholeDescriptor(int fd, const std::string& name,
                                                      std::uint64_t maxBytes) {
    const fs::path path(name);
    auto size = sys::sizeOnDisk(fd, path);
    if (!size) {
        return size.error();
    }
    // `*size` asks whether a size is known and `**size` is the number. A file known to be too
    // large is refused before any memory is set aside for it.
    if (*size && **size > maxBytes) {
        return fileError(FileAction::Read, path, EFBIG);
    }
    // The size is only a hint: a pipe, a FIFO or a device has none, and a file may grow while it is read.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(*size ? static_cast<std::size_t>(**size) + 1 : 4096);
    std::vector<std::uint8_t> buffer(65536);
    for (;;) {
        auto n = sys::readSome(fd, buffer, std::nullopt, path);
        if (!n) {
            return n.error();
        }
        if (*n == 0) {
            break;
        }
        // The limit is tested again for each chunk before it is added, so `bytes` never exceeds
        // it; exactly maxBytes is accepted. With a limit of 100000 and two full 65536-byte chunks,
        // the second would make 131072 and is refused.
        if (bytes.size() + *n > maxBytes) {
            return fileError(FileAction::Read, path, EFBIG);
        }
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    return bytes;
}

Result<std::vector<std::uint8_t>> readWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    if (inMemory()) {
        const auto* file = memoryFile(path);
        if (!file) {
            return notInMemory(path);
        }
        if (file->size() > maxBytes) {
            return fileError(FileAction::Read, path, EFBIG);
        }
        return *file;
    }
    auto opened = sys::openToTheEnd(path);
    if (!opened) {
        return opened.error();
    }
    auto bytes = readWholeDescriptor(*opened, displayPath(path), maxBytes);
    // readWholeDescriptor leaves the descriptor open even when it fails, so it is closed here
    // before either outcome is returned.
    sys::closeDescriptor(*opened);
    return bytes;
}

std::optional<int> heldDescriptor(const fs::path& path) {
    const std::string name = displayPath(path);
    if (name == "/dev/stdin") {
        return 0;
    }
    if (name == "/dev/stdout") {
        return 1;
    }
    if (name == "/dev/stderr") {
        return 2;
    }
    // A view into `name`, which therefore has to outlive it.
    std::string_view rest = name;
    bool matched = false;
    for (const std::string& prefix : sys::descriptorFolders()) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            matched = true;
            break;
        }
    }
    // Only a bare number after the folder counts: "/dev/fd/3" gives 3, "/dev/fd/3/x" gives
    // nothing. The empty case needs its own test because all_of accepts an empty range. At most 9
    // digits means at most 999999999, which fits an int, so stoi below cannot throw.
    if (!matched || rest.empty() || rest.size() > 9 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(std::string(rest));
}

std::optional<FileIdentity> fileIdentity(const fs::path& path) {
    if (inMemory() || path.empty()) {
        return std::nullopt;
    }
    // Held descriptors go first, since nameIdentity does not deal with them.
    if (auto fd = heldDescriptor(path)) {
        return descriptorIdentity(*fd);
    }
    return sys::nameIdentity(path);
}

bool sameFile(const fs::path& a, const fs::path& b) {
    if (inMemory()) {
        return a == b;
    }
    const auto ia = fileIdentity(a);
    const auto ib = fileIdentity(b);
    // When both exist, identity decides, so two different spellings of one file still match.
    if (ia && ib) {
        return *ia == *ib;
    }
    // A file that exists cannot be one that does not, and an empty path matches nothing on the
    // disk.
    if (ia || ib || a.empty() || b.empty()) {
        return false;
    }
    // Neither exists yet: the same only when both names lead to the same place.
    const auto fa = sys::fullName(a);
    const auto fb = sys::fullName(b);
    // A name that cannot be resolved counts as different.
    return fa && fb && sys::sameFullName(*fa, *fb);
}

Result<void> writeInPlace(const fs::path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (inMemory()) {
        auto* file = memoryFile(path);
        if (!file) {
            return notInMemory(path);
        }
        if (file->size() < offset + bytes.size()) {
            return tooShort(path);
        }
        std::copy(bytes.begin(), bytes.end(), file->begin() + static_cast<std::ptrdiff_t>(offset));
        return {};
    }
    auto opened = sys::openInPlace(path);
    if (!opened) {
        return opened.error();
    }
    if (auto written = writeRange(opened->fd, opened->size, offset, bytes, path); !written) {
        // writeRange leaves the descriptor open, and finishInPlace, which would close it, is not
        // reached on this path.
        sys::closeDescriptor(opened->fd);
        return written;
    }
    // Flushes and closes in one step, so the descriptor must not be closed again afterwards, even
    // on an error. A failed flush is reported as a write error, and the new bytes are not taken
    // back.
    if (const int err = sys::finishInPlace(opened->fd); err != 0) {
        return fileError(FileAction::Write, path, err);
    }
    return {};
}

} // namespace quillet

/*
 * Builds the user-facing error messages of the file module and holds the files that stand in for
 * the disk while the memory switch is on. An error number goes through a table of reasons, is
 * joined with the failed action and the path, and leaves as an Error. The memory files sit in one
 * process-wide store, which both the file operations and the test functions reach, so bytes put
 * there are what later reads see.
 */
#include "FileIoShared.h"
#include "FileIo.h"
#include "FileIoTesting.h"

#include <cerrno>
#include <map>
#include <string>

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Every errno a file operation of this program can meet, in the user's words. EACCES is worded by the
// caller, who knows whether reading, writing or the folder was refused.
const char* reasonText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return "文件或文件夹不存在";
    // Seen only when systemErrorText is called directly, because fileErrorText words these two
    // itself.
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
    default:
        // Tells systemErrorText to build a text that carries the number.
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
    return "无法访问文件";
}

// The files of memory_files, by name as given.
struct MemoryStore {
    bool on = false;
    // Names are compared as plain strings, so "a" and "./a" are two files. Adding a name leaves
    // pointers to the other files valid.
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
};
MemoryStore& memoryStore() {
    static MemoryStore store;
    return store;
}
} // namespace

namespace file_io_shared {

bool inMemory() {
    return memoryStore().on;
}
std::vector<std::uint8_t>* memoryFile(const fs::path& path) {
    // A lookup with find adds no entry, so asking for a missing file leaves count() unchanged.
    auto it = memoryStore().files.find(path.string());
    return it == memoryStore().files.end() ? nullptr : &it->second;
}

} // namespace file_io_shared

using file_io_shared::memoryFile;

namespace memory_files {
void enable(bool on) {
    memoryStore().on = on;
    // Switching either way empties the store, which invalidates every pointer memoryFile or get
    // returned before.
    memoryStore().files.clear();
}
void put(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Creates the entry or replaces its whole content; an empty span leaves an empty file, which
    // get still finds. The span must not view the stored bytes of the same file.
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
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

const char* systemErrorText(int errorNumber) {
    // Keeps the built text alive after the return, separately for each thread; the next unlisted
    // number on that thread overwrites it, so copy the text before then.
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
        // Write on a.txt with EACCES gives "无法写入文件 a.txt：没有写入权限"; Open or Read would end in
        // "没有读取权限".
        text += action == FileAction::Open || action == FileAction::Read ? "没有读取权限" : "没有写入权限";
    } else {
        text += systemErrorText(errorNumber);
    }
    return text;
}

Error fileError(FileAction action, const fs::path& path, int errorNumber) {
    return makeError(ErrorKind::FileError, fileErrorText(action, path, errorNumber));
}

} // namespace quillet

#include "FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace fs = std::filesystem;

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

const char* reasonText(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return "文件或文件夹不存在";
    case EACCES:
    case EPERM:
        return "没有访问权限";
    case ENOSPC:
        return "磁盘已满";
    case EDQUOT:
        return "超出磁盘配额";
    case EFBIG:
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
    return "无法访问文件";
}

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
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fileError(FileAction::Write, path, errno);
        }
        if (n == 0) {
            return fileError(FileAction::Write, path, ENOSPC);
        }
        done += static_cast<std::size_t>(n);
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

} // namespace

std::string displayPath(const fs::path& path) {
    return path.string();
}

std::string fileErrorText(FileAction action, const fs::path& path, int errorNumber) {
    const char* reason = reasonText(errorNumber);
    std::string text = std::string(actionText(action)) + " " + displayPath(path) + "：";
    text += reason ? reason : std::strerror(errorNumber);
    return text;
}

Error fileError(FileAction action, const fs::path& path, int errorNumber) {
    return makeError(ErrorKind::FileError, fileErrorText(action, path, errorNumber));
}

Result<std::uint64_t> fileLength(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return fileError(FileAction::Open, path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

Result<FileRange> readFileRange(const fs::path& path, std::uint64_t offset, std::size_t size) {
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return fileError(FileAction::Open, path, errno);
    }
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
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fileError(FileAction::Open, path, errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fileError(FileAction::Open, path, err);
    }
    return FileReader(path, fd);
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
    auto done = readFully(m_fd, offset, out, m_path);
    if (!done) {
        return done.error();
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(*done), out.end(), std::uint8_t{0});
    return *done;
}

Result<std::vector<std::uint8_t>> readWholeFile(const fs::path& path, std::uint64_t maxBytes) {
    FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return fileError(FileAction::Open, path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return fileError(FileAction::Read, path, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fileError(FileAction::Open, path, EISDIR);
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        return fileError(FileAction::Read, path, EFBIG);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    auto done = readFully(fd.get(), 0, bytes, path);
    if (!done) {
        return done.error();
    }
    bytes.resize(*done);
    return bytes;
}

Result<void> writeInPlace(const fs::path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    FdGuard fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
        return fileError(FileAction::Open, path, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        return fileError(FileAction::Read, path, errno);
    }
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

AtomicFile::AtomicFile(fs::path target, fs::path tempPath, int fd)
    : m_target(std::move(target)), m_tempPath(std::move(tempPath)), m_fd(fd) {}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : m_target(std::move(other.m_target)), m_tempPath(std::move(other.m_tempPath)), m_fd(other.m_fd) {
    other.m_fd = -1;
    other.m_tempPath.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        discard();
        m_target = std::move(other.m_target);
        m_tempPath = std::move(other.m_tempPath);
        m_fd = other.m_fd;
        other.m_fd = -1;
        other.m_tempPath.clear();
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    discard();
}

Result<AtomicFile> AtomicFile::create(const fs::path& target) {
    if (target.empty() || !target.has_filename()) {
        return fileError(FileAction::Create, target, EISDIR);
    }
    struct stat targetStat {};
    bool targetExists = ::stat(target.c_str(), &targetStat) == 0;
    if (targetExists && S_ISDIR(targetStat.st_mode)) {
        return fileError(FileAction::Create, target, EISDIR);
    }
    fs::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return fileError(FileAction::Create, target, errno);
    }
    // Keep the permissions of the file we replace; a new file gets the usual ones.
    mode_t mode = targetExists ? (targetStat.st_mode & 07777) : defaultFileMode();
    if (::fchmod(fd, mode) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        return fileError(FileAction::Create, target, err);
    }
    return AtomicFile(target, fs::path(pattern), fd);
}

Result<void> AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0) {
        return fileError(FileAction::Write, m_target, EBADF);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int err = errno;
            discard();
            return fileError(FileAction::Write, m_target, err);
        }
        if (n == 0) {
            discard();
            return fileError(FileAction::Write, m_target, ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> AtomicFile::commit() {
    if (m_fd < 0) {
        return fileError(FileAction::Write, m_target, EBADF);
    }
    if (::fsync(m_fd) != 0 && errno != EINVAL) {
        int err = errno;
        discard();
        return fileError(FileAction::Write, m_target, err);
    }
    int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0) {
        int err = errno;
        discard();
        return fileError(FileAction::Write, m_target, err);
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        int err = errno;
        discard();
        return fileError(FileAction::Write, m_target, err);
    }
    m_tempPath.clear();
    return {};
}

void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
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

// AtomicFile's outline, the same on every system: a temporary file is written, flushed to the disk and
// only then put at its target; several files are put in place together, with requests to end the program
// held back, and either all of them stay or every old file is put back. How a temporary file is made,
// flushed and put in place is each system's own (FileIoLinux.cpp, FileIoWindows.cpp).

#include "FileIo.h"
#include "FileIoShared.h"
#include "FileIoTesting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

namespace quillet {

namespace fs = std::filesystem;
using file_io_shared::inMemory;
using file_io_shared::memoryFile;
namespace sys = file_io_system;

namespace {

std::atomic<int> g_failPlacingAt{-1};
std::atomic<int> g_signalPlacingAt{-1};
std::atomic<int> g_signalWhilePlacing{0};
std::atomic<bool> g_failFlushingFolder{false};

} // namespace

void failPlacingFileAt(int position) {
    g_failPlacingAt.store(position);
}

void failFlushingFolders(bool fail) {
    g_failFlushingFolder.store(fail);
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
    return createOnDisk(target);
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

// Flushes the file's bytes to the disk before any name moves; a file written through is finished here,
// since nothing can undo it. A named temporary file is closed (Windows cannot rename an open file); an
// unnamed one stays open, since it is linked in through its descriptor.
Result<void> AtomicFile::prepare() {
    if (m_fd < 0) {
        return fileError(FileAction::Write, m_target, EBADF);
    }
    if (m_mode == Mode::WriteThrough) {
        if (const int err = sys::finishWriteThrough(std::exchange(m_fd, -1)); err != 0) {
            return fileError(FileAction::Write, m_target, err);
        }
        return {};
    }
    if (const int err = sys::flushToDisk(m_fd); err != 0) {
        return fileError(FileAction::Write, m_target, err);
    }
    if (m_mode == Mode::Named) {
        if (const int err = sys::closeFlushed(std::exchange(m_fd, -1)); err != 0) {
            return fileError(FileAction::Write, m_target, err);
        }
    }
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
        // No request to end the program may come between the first file placed and the last: it would
        // leave the group half new. One that comes acts once every file is in place or every one put back.
        sys::SignalHold hold;
        std::optional<Error> failure;
        for (std::size_t i = 0; i < files.size() && !failure; ++i) {
            AtomicFile* file = files[i];
            if (file->m_mode == Mode::WriteThrough) {
                continue;
            }
            Placed& next = placed.emplace_back();
            next.file = file;
            if (g_signalPlacingAt.load() == static_cast<int>(i)) {
                sys::requestEndForTest(g_signalWhilePlacing.load());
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
            // Put back in reverse order what was placed: an old file moved back over the new one, a new
            // file that had no old one removed.
            for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
                if (!it->done) {
                    continue;
                }
                if (!it->oldCopy.empty()) {
                    sys::putBack(it->oldCopy, it->file->m_resolved);
                } else if (it->created) {
                    sys::removeFile(it->file->m_resolved);
                }
            }
            discardAll();
            return *failure;
        }
        for (const Placed& p : placed) {
            if (!p.oldCopy.empty()) {
                sys::removeFile(p.oldCopy);
            }
        }
    }
    discardAll();
    // Every file is in place; only once their folders hold the new names on the disk is that said.
    std::vector<fs::path> folders;
    for (const Placed& p : placed) {
        const fs::path folder = p.file->m_resolved.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) != folders.end()) {
            continue;
        }
        folders.push_back(folder);
        if (const int err = g_failFlushingFolder.load() ? EIO : sys::flushFolder(folder); err != 0) {
            return fileError(FileAction::Write, p.file->m_target, err);
        }
    }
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
        sys::closeDescriptor(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        sys::removeFile(m_tempPath);
        sys::forgetTemporary(m_tempPath);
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

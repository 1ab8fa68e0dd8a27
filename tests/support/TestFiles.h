#pragma once

// Small helpers for tests that work on real files: a temporary folder removed afterwards, whole-file
// read and write, a child process whose file-size limit makes writes fail part-way like a full disk, and
// one that runs as an ordinary user, whom permissions stop.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <random>
#else
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quillet::test {

class TempDir {
public:
#ifdef _WIN32
    TempDir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const auto candidate =
                std::filesystem::temp_directory_path() / ("quillet-test-" + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                m_path = candidate;
            }
        }
        if (m_path.empty()) {
            std::abort();
        }
    }
#else
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillet-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
    }
#endif
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const {
        return m_path;
    }
    std::filesystem::path operator/(const std::string& name) const {
        return m_path / name;
    }

    // Names of everything in the folder, for checking that no temporary file was left behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

#ifndef _WIN32
// Runs body in a child process whose files may not grow beyond limitBytes. SIGXFSZ keeps its default
// action: the program itself must make the failing write return EFBIG instead of dying. Returns body's result
// (or -1 when the child died some other way).
inline int runWithFileSizeLimit(std::uint64_t limitBytes, const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Runs body in a child process as an ordinary user and passes back what it returns through a pipe. As
// root the child gives the folder to `nobody` and becomes that user (the folders above it are opened for
// traversal); as anyone else it stays who it is. "skip" when root cannot become `nobody`.
inline std::string asOrdinaryUser(const std::filesystem::path& dir,
                                  const std::function<std::string()>& body) {
    int answer[2];
    if (::pipe(answer) != 0) {
        return "no pipe";
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(answer[0]);
        ::alarm(60);
        std::string text;
        if (::geteuid() == 0) {
            constexpr uid_t kNobody = 65534;
            ::chmod(dir.parent_path().c_str(), 0711);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
                ::lchown(entry.path().c_str(), kNobody, kNobody);
            }
            ::chown(dir.c_str(), kNobody, kNobody);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                text = "skip";
            }
        }
        if (text.empty()) {
            text = body();
        }
        (void)!::write(answer[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(answer[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}
#endif

} // namespace quillet::test

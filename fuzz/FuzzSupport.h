#pragma once

// What every fuzz target shares: a check that stops the run when a property fails (so that the fuzzer
// keeps the input that broke it), a reader that splits the fuzzer's bytes into the parts a target needs,
// and a scratch folder of the process's own for the readers and writers that only work on files.
// Targets that read and write files keep them in memory (the file module's memory files): the same
// readers and writers run, without thousands of system calls per input.

#include "FileIo.h"
#include "FileIoTesting.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quillet::fuzz {

[[noreturn]] inline void checkFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}

// Unlike assert, active in every build: the replay in the tests is built without NDEBUG only by chance.
#define FUZZ_CHECK(condition)                                                                                \
    ((condition) ? static_cast<void>(0) : ::quillet::fuzz::checkFailed(#condition, __FILE__, __LINE__))

// Reads the fuzzer's bytes front to back. Past the end every read gives zeros or an empty span, so a
// target never has to check how much is left.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_bytes(data, size) {}

    std::uint8_t byte() {
        if (m_bytes.empty()) {
            return 0;
        }
        const std::uint8_t value = m_bytes.front();
        m_bytes = m_bytes.subspan(1);
        return value;
    }
    std::uint16_t u16() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::span<const std::uint8_t> take(std::size_t count) {
        const std::size_t n = count < m_bytes.size() ? count : m_bytes.size();
        std::span<const std::uint8_t> part = m_bytes.first(n);
        m_bytes = m_bytes.subspan(n);
        return part;
    }
    std::span<const std::uint8_t> rest() { return take(m_bytes.size()); }
    bool empty() const { return m_bytes.empty(); }

private:
    std::span<const std::uint8_t> m_bytes;
};

// Bytes as UTF-16 code units, little-endian; an odd last byte is dropped.
inline std::u16string unitsFromBytes(std::span<const std::uint8_t> bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return units;
}

inline std::string textFromBytes(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A folder that only this process uses, in memory where the system offers it, removed when the process
// ends normally. Several fuzzers run side by side, so the name carries the process id.
inline const std::filesystem::path& scratchDir() {
    struct Scratch {
        std::filesystem::path path;
        Scratch() {
            std::error_code ec;
            std::filesystem::path base = "/dev/shm";
            if (!std::filesystem::is_directory(base, ec)) {
                base = std::filesystem::temp_directory_path();
            }
            path = base / ("quillet-fuzz-" + std::to_string(::getpid()));
            std::filesystem::remove_all(path, ec);
            std::filesystem::create_directories(path, ec);
            if (ec) {
                std::fprintf(stderr, "cannot create %s\n", path.c_str());
                std::abort();
            }
        }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Scratch scratch;
    return scratch.path;
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Switches the file module to files in memory, once per process.
inline void useMemoryFiles() {
    static const bool on = [] {
        quillet::memory_files::enable(true);
        return true;
    }();
    (void)on;
}

// The memory files of one input, forgotten when it ends. Files an input left behind would look to the
// fuzzer like a leak, and it would run the input a second time to look for one.
class MemoryFilesOfOneInput {
public:
    MemoryFilesOfOneInput() {
        useMemoryFiles();
        quillet::memory_files::enable(true);
    }
    ~MemoryFilesOfOneInput() { quillet::memory_files::enable(true); }
    MemoryFilesOfOneInput(const MemoryFilesOfOneInput&) = delete;
    MemoryFilesOfOneInput& operator=(const MemoryFilesOfOneInput&) = delete;
};

inline void putMemoryFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    useMemoryFiles();
    quillet::memory_files::put(path, bytes);
}

inline std::vector<std::uint8_t> memoryFile(const std::filesystem::path& path) {
    const auto* bytes = quillet::memory_files::get(path);
    FUZZ_CHECK(bytes != nullptr);
    return *bytes;
}

// Names in the scratch folder, for checking that no writer left a temporary file behind.
inline std::size_t scratchEntryCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(scratchDir())) {
        ++count;
    }
    return count;
}

} // namespace quillet::fuzz

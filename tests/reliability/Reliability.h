#pragma once

// What the reliability tests share: running a command as the user would (its exit status and both
// output streams), libraries built byte by byte, and fonts broken on purpose from a copy of a font the
// system has installed.

#include "CliRun.h"
#include "Commands.h"
#include "LibraryHeader.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillet::test {

// The font the broken fonts are made from: a plain Latin face from fonts-dejavu-core, with no CJK.
inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A TrueType file in memory, to be patched at the fields of its tables.
class FontBytes {
public:
    explicit FontBytes(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    // Where a table starts, or 0 when the file has none of that tag.
    std::size_t table(const char (&tag)[5]) const {
        const std::size_t count = read16(4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 12 + 16 * i;
            if (std::equal(tag, tag + 4, m_bytes.begin() + static_cast<std::ptrdiff_t>(record))) {
                return read32(record + 8);
            }
        }
        return 0;
    }
    std::size_t tableLength(const char (&tag)[5]) const {
        const std::size_t count = read16(4);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = 12 + 16 * i;
            if (std::equal(tag, tag + 4, m_bytes.begin() + static_cast<std::ptrdiff_t>(record))) {
                return read32(record + 12);
            }
        }
        return 0;
    }

    // Big-endian, as every number in the format.
    void write16(std::size_t at, std::uint16_t value) {
        m_bytes.at(at) = static_cast<std::uint8_t>(value >> 8);
        m_bytes.at(at + 1) = static_cast<std::uint8_t>(value);
    }
    std::uint16_t read16(std::size_t at) const {
        return static_cast<std::uint16_t>(m_bytes.at(at) << 8 | m_bytes.at(at + 1));
    }
    std::uint32_t read32(std::size_t at) const {
        return static_cast<std::uint32_t>(read16(at)) << 16 | read16(at + 2);
    }

    std::vector<std::uint8_t>& bytes() { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace quillet::test

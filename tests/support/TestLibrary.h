#pragma once

// Libraries built byte by byte for the tests and benchmarks: the header for a size (face name 宋体 unless
// set otherwise), then records that are blank, filled with a pattern or set by hand, the file complete or
// cut short.

#include "LibraryHeader.h"
#include "TestFiles.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace quillet::test {

// Fills the record of one code; the record arrives zeroed.
using RecordFill = std::function<void(char16_t code, std::span<std::uint8_t> record)>;

// The byte at position `index` of the pattern record of `code`.
inline std::uint8_t patternByte(char16_t code, std::size_t index) {
    return static_cast<std::uint8_t>((code * 7 + index * 13) ^ (code >> 8));
}

// Every byte differs from its neighbours along the record and from the same byte of the next code, so a
// record read from the wrong place or in the wrong order shows.
inline void fillWithPattern(char16_t code, std::span<std::uint8_t> record) {
    for (std::size_t i = 0; i < record.size(); ++i) {
        record[i] = patternByte(code, i);
    }
}

// Every byte of the record of code c is c & 0xFF, so a record tells its code at a glance.
inline void fillWithCode(char16_t code, std::span<std::uint8_t> record) {
    std::fill(record.begin(), record.end(), static_cast<std::uint8_t>(code));
}

inline void leaveBlank(char16_t, std::span<std::uint8_t>) {}

// Random dots, the same for the same seed as long as the records are filled in code order (as
// TestLibrary::bytes does): a library as busy as a real one, for the benchmarks.
inline RecordFill fillWithRandomDots(unsigned seed) {
    return [random = std::mt19937(seed)](char16_t, std::span<std::uint8_t> record) mutable {
        for (std::uint8_t& byte : record) {
            byte = static_cast<std::uint8_t>(random());
        }
    };
}

struct TestLibrary {
    explicit TestLibrary(int w = 8, int h = 8, RecordFill f = fillWithPattern)
        : width(w), height(h), fill(std::move(f)) {}

    int width;
    int height;
    RecordFill fill;
    std::u16string faceName = u"宋体";
    std::size_t recordCount = kGlyphCount;                 // records written after the header
    std::map<char16_t, std::vector<std::uint8_t>> records; // records that differ from the fill
    std::uint64_t truncateTo = UINT64_MAX;                 // cut the file after this many bytes

    GlyphParams params() const {
        GlyphParams p;
        p.setSize(width, height);
        p.logFont.setFaceName(faceName);
        return p;
    }

    std::vector<std::uint8_t> record(char16_t code) const {
        if (auto it = records.find(code); it != records.end()) {
            return it->second;
        }
        std::vector<std::uint8_t> bytes(params().glyphSize, 0);
        fill(code, bytes);
        return bytes;
    }

    std::vector<std::uint8_t> bytes() const {
        const GlyphParams p = params();
        const HeaderBytes header = makeLibraryHeader(p);
        std::vector<std::uint8_t> bytes(header.begin(), header.end());
        bytes.resize(kHeaderSize + recordCount * p.glyphSize, 0);
        for (std::size_t code = 0; code < recordCount; ++code) {
            const std::span<std::uint8_t> at(bytes.data() + kHeaderSize + code * p.glyphSize, p.glyphSize);
            if (auto it = records.find(static_cast<char16_t>(code)); it != records.end()) {
                std::copy(it->second.begin(), it->second.end(), at.begin());
            } else {
                fill(static_cast<char16_t>(code), at);
            }
        }
        if (bytes.size() > truncateTo) {
            bytes.resize(truncateTo);
        }
        return bytes;
    }

    void write(const std::filesystem::path& path) const { writeBytes(path, bytes()); }
};

// A header for width × height (face name 宋体) followed by `records` zero records.
inline std::vector<std::uint8_t> makeLibrary(int width, int height, std::size_t records = kGlyphCount) {
    TestLibrary library(width, height, leaveBlank);
    library.recordCount = records;
    return library.bytes();
}

// A library of width × height (face 宋体) holding `records` records; record c is filled with the byte
// c & 0xFF, so every record differs from its neighbours.
inline std::vector<std::uint8_t> makePatternedLibrary(int width, int height,
                                                      std::size_t records = kGlyphCount) {
    TestLibrary library(width, height, fillWithCode);
    library.recordCount = records;
    return library.bytes();
}

// Copies a record into the library bytes at the record of code (which must be inside them).
inline void putRecord(std::vector<std::uint8_t>& library, int width, int height, std::uint16_t code,
                      const std::vector<std::uint8_t>& record) {
    const std::uint16_t size = calcGlyphSize(width, height);
    std::copy(record.begin(), record.end(),
              library.begin() + static_cast<std::ptrdiff_t>(glyphOffset(code, size)));
}

} // namespace quillet::test

#pragma once

// Small standard font libraries for the extraction tests: every record filled with a pattern that tells
// which code it belongs to, a few records set by hand.

#include "LibraryHeader.h"
#include "TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillet::test {

// The byte at position `index` of the pattern record of `code`.
inline std::uint8_t patternByte(char16_t code, std::size_t index) {
    return static_cast<std::uint8_t>((code * 7 + index * 13) ^ (code >> 8));
}

struct TestLibrary {
    explicit TestLibrary(int w = 8, int h = 8) : width(w), height(h) {}

    int width;
    int height;
    std::u16string faceName = u"宋体";
    std::map<char16_t, std::vector<std::uint8_t>> records; // records that differ from the pattern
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
        std::vector<std::uint8_t> bytes(params().glyphSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = patternByte(code, i);
        }
        return bytes;
    }

    void write(const std::filesystem::path& path) const {
        const GlyphParams p = params();
        HeaderBytes header = makeLibraryHeader(p);
        std::vector<std::uint8_t> bytes(header.begin(), header.end());
        bytes.reserve(libraryFileSize(p.glyphSize));
        for (std::uint32_t code = 0; code < kGlyphCount; ++code) {
            std::vector<std::uint8_t> r = record(static_cast<char16_t>(code));
            bytes.insert(bytes.end(), r.begin(), r.end());
        }
        if (bytes.size() > truncateTo) {
            bytes.resize(truncateTo);
        }
        writeBytes(path, bytes);
    }
};

} // namespace quillet::test

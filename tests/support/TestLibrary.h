#pragma once

// Libraries built byte by byte for the tests.

#include "LibraryHeader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::test {

// A header for width × height (face name 宋体) followed by `records` zero records.
inline std::vector<std::uint8_t> makeLibrary(int width, int height, std::size_t records = kGlyphCount) {
    GlyphParams p;
    p.setSize(width, height);
    p.logFont.setFaceName(u"宋体");
    HeaderBytes h = makeLibraryHeader(p);
    std::vector<std::uint8_t> bytes(h.begin(), h.end());
    bytes.resize(kHeaderSize + records * p.glyphSize, 0);
    return bytes;
}

// Copies a record into the library bytes at the record of code (which must be inside them).
inline void putRecord(std::vector<std::uint8_t>& library, int width, int height, std::uint16_t code,
                      const std::vector<std::uint8_t>& record) {
    const std::uint16_t size = calcGlyphSize(width, height);
    std::copy(record.begin(), record.end(),
              library.begin() + static_cast<std::ptrdiff_t>(glyphOffset(code, size)));
}

} // namespace quillet::test

#pragma once

// A glyph exactly as a library record holds it: height rows of calcBytesPerRow(width) bytes, the top row
// first, the leftmost dot in the high bit of a row's first byte, ink = 1. Padding bits at x >= width are
// part of the bytes and travel with them as found.

#include <cstdint>
#include <span>
#include <vector>

namespace quillet {

class GlyphBitmap {
public:
    GlyphBitmap() = default;
    // A blank glyph; width and height are taken modulo 256 like the header's sizes.
    GlyphBitmap(int width, int height);
    // Adopts a record's bytes; missing bytes read as 0 and extra bytes are dropped.
    GlyphBitmap(int width, int height, std::span<const std::uint8_t> record);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerRow() const { return m_bytesPerRow; }
    // Dots in one row including padding: bytesPerRow × 8.
    int rowStride() const { return m_bytesPerRow * 8; }

    // x may address the padding columns (up to rowStride() - 1); anything outside reads as 0.
    bool dot(int x, int y) const;
    void setDot(int x, int y, bool ink);

    std::span<const std::uint8_t> bytes() const { return m_bytes; }
    std::span<std::uint8_t> bytes() { return m_bytes; }
    std::span<const std::uint8_t> row(int y) const;

    bool isBlank() const;
    bool operator==(const GlyphBitmap&) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerRow = 0;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace quillet

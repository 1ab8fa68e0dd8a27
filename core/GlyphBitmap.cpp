/*
 * Stores a glyph as packed rows of bits and reads or changes single dots in them. The record
 * constructor builds a blank glyph first and copies over it, so a short record leaves zeros. dot
 * and setDot share the same bounds and bit arithmetic and must change together.
 */
#include "GlyphBitmap.h"

#include "LibraryHeader.h"

#include <algorithm>

namespace quillet {

GlyphBitmap::GlyphBitmap(int width, int height)
    : m_width(width & 0xFF), m_height(height & 0xFF), m_bytesPerRow(calcBytesPerRow(width)),
      m_bytes(calcGlyphSize(width, height), 0) {}

GlyphBitmap::GlyphBitmap(int width, int height, std::span<const std::uint8_t> record)
    : GlyphBitmap(width, height) {
    std::copy_n(record.begin(), std::min(record.size(), m_bytes.size()), m_bytes.begin());
}

bool GlyphBitmap::dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= rowStride() || y >= m_height) {
        return false;
    }
    // With 2 bytes per row, dot (10, 2) is in byte 2 * 2 + 1 = 5 under mask 0x80 >> 2 = 0x20.
    return (m_bytes[static_cast<std::size_t>(y * m_bytesPerRow + x / 8)] & (0x80 >> (x % 8))) != 0;
}

void GlyphBitmap::setDot(int x, int y, bool ink) {
    if (x < 0 || y < 0 || x >= rowStride() || y >= m_height) {
        return;
    }
    std::uint8_t& byte = m_bytes[static_cast<std::size_t>(y * m_bytesPerRow + x / 8)];
    const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = ink ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

std::span<const std::uint8_t> GlyphBitmap::row(int y) const {
    if (y < 0 || y >= m_height) {
        return {};
    }
    return std::span<const std::uint8_t>(m_bytes).subspan(static_cast<std::size_t>(y * m_bytesPerRow),
                                                          static_cast<std::size_t>(m_bytesPerRow));
}

bool GlyphBitmap::isBlank() const {
    // Padding bits count here too, so a set one makes the glyph not blank.
    return std::all_of(m_bytes.begin(), m_bytes.end(), [](std::uint8_t b) { return b == 0; });
}

} // namespace quillet

#pragma once

// A glyph exactly as a library record holds it: height rows of calcBytesPerRow(width) bytes, the top row
// first, the leftmost dot in the high bit of a row's first byte, ink = 1. Padding bits at x >= width are
// part of the bytes and travel with them as found. This is the only glyph the program keeps in memory and
// the only code that knows the record's bit order; its text form, rows of '#' and '.', lives here too.

#include "Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

enum class ShiftDirection { Left, Right, Up, Down };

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
    // The bits of a row's last byte that belong to the glyph rather than to its padding.
    std::uint8_t lastByteMask() const;

    // The record's bit order within a row byte, for code that converts whole bytes: the bit of column
    // x (the leftmost dot of a byte is its high bit), and the bits of a byte's first n columns (0..8).
    static constexpr std::uint8_t columnBit(int x) { return static_cast<std::uint8_t>(0x80u >> (x % 8)); }
    static constexpr std::uint8_t leadingColumns(int n) { return static_cast<std::uint8_t>(0xFF00u >> n); }

    // No bit set, padding included.
    bool isBlank() const;
    // Ink within the width (padding bits beyond the width do not show anywhere).
    bool hasVisibleInk() const;
    // Ink in the padding columns.
    bool hasPaddingInk() const;
    // The number of ink dots, padding included.
    int inkCount() const;

    // Flips and inversion touch only the glyph's own width, so ink in the padding columns stays where
    // it is.
    void flipHorizontally();
    void flipVertically();
    void invert();
    void clear();
    // Moves every stored column, the padding included, by one dot. All or nothing: when ink would be
    // pushed off the stored rows or columns the shift is refused (false) and nothing moves.
    bool shift(ShiftDirection direction);
    // Replaces the glyph by source, placed at the top left and clipped to the glyph: what source does not
    // cover is empty. A source of the same width brings its padding columns along; otherwise only the
    // glyph columns are taken.
    void placeTopLeft(const GlyphBitmap& source);

    bool operator==(const GlyphBitmap&) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    int m_bytesPerRow = 0;
    std::vector<std::uint8_t> m_bytes;
};

// Whether two glyphs show the same dots in the columns and rows below width and height; padding bits
// and anything beyond are not looked at.
bool sameDots(const GlyphBitmap& a, const GlyphBitmap& b, int width, int height);

// The glyph columns of row y as text: '#' for ink and '.' for empty, width characters.
std::string drawingRow(const GlyphBitmap& glyph, int y);

// The glyph as plain text: one line per row, each ending in '\n'. The padding columns beyond the width
// (up to a whole byte) follow after a '|' in every row, but only when one of them holds ink, so a
// drawing of a glyph with clean padding is exactly width columns wide.
std::string formatDrawing(const GlyphBitmap& glyph);

// Reads a drawing back into a glyph of width × height. Each row is width columns (the padding is then
// empty), rowStride columns, or width columns, '|' and the rowStride - width padding columns. A leading
// code line starting with "U+" is skipped, trailing empty lines are ignored, and "\r\n" line ends are
// accepted. Anything else is refused (ErrorKind::Invalid) with a message naming the line.
[[nodiscard]] Result<GlyphBitmap> parseDrawing(std::string_view text, int width, int height);

// A drawing of any size: the width is the first row's (before a '|'), the height the number of rows;
// a code line above and empty lines below are ignored. Refused (ErrorKind::Invalid) when the text is no
// drawing, with a message saying why.
[[nodiscard]] Result<GlyphBitmap> readDrawing(std::string_view text);

} // namespace quillet

#pragma once

// How an extraction output lays out a glyph's pixels in bytes. A library record is always rows with the
// leftmost pixel in bit 7 (the library format fixes that); the outputs may instead scan by columns or by
// 8-row pages, the way many display controllers take their data, with either bit order and with the ink
// bit 0 or 1.
//
//   Rows     height rows top to bottom, each ⌈width/8⌉ bytes; pixel x of a row in byte x/8.
//   Columns  width columns left to right, each ⌈height/8⌉ bytes top to bottom; pixel y in byte y/8.
//   Pages    ⌈height/8⌉ bands of 8 rows top to bottom, each width bytes, one per column left to right;
//            pixel y of a column in the byte of band y/8.
//
// Within a byte, the first pixel (leftmost for rows, topmost for columns and pages) sits in bit 7 with
// BitOrder::Msb and in bit 0 with BitOrder::Lsb, the following pixels next to it towards the other end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillet {

enum class ScanLayout { Rows = 0, Columns = 1, Pages = 2 };
enum class BitOrder { Msb = 0, Lsb = 1 };
enum class Ink { One = 0, Zero = 1 };

struct GlyphLayout {
    ScanLayout scan = ScanLayout::Rows;
    BitOrder bitOrder = BitOrder::Msb;
    Ink ink = Ink::One;

    // The library's own layout: the record bytes unchanged.
    bool isLibraryLayout() const { return *this == GlyphLayout{}; }
    bool operator==(const GlyphLayout&) const = default;
};

// The bit order a scan uses unless told otherwise: Msb for rows (the library's), Lsb for columns and pages
// (the convention of the controllers that take those layouts).
BitOrder defaultBitOrder(ScanLayout scan);

std::optional<ScanLayout> parseScanLayout(std::string_view name); // "rows", "columns", "pages"
std::optional<BitOrder> parseBitOrder(std::string_view name);     // "msb", "lsb"

// Bytes of one laid-out glyph, and how they are grouped into lines in the text outputs: one row, one
// column or one page per line.
std::size_t laidOutSize(ScanLayout scan, std::int32_t width, std::int32_t height);
std::size_t laidOutLineBytes(ScanLayout scan, std::int32_t width, std::int32_t height);

// Lays out one library record (height rows of ⌈width/8⌉ bytes, leftmost pixel in bit 7) into out, which
// holds exactly laidOutSize() bytes. Bits that hold no pixel (past the width in a row, past the height in
// a column or the last page) are blank in the layout's own convention: 0 with Ink::One, 1 with Ink::Zero,
// so that a program blitting whole bytes draws nothing there. The library layout itself copies the record
// as it is (padding bits travel, as they do everywhere else).
void layOutGlyph(std::span<const std::uint8_t> record, std::int32_t width, std::int32_t height,
                 const GlyphLayout& layout, std::span<std::uint8_t> out);

} // namespace quillet

#include "GlyphLayout.h"

#include "GlyphBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillet {

namespace {

constexpr auto kReversed = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned r = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if (b & (1u << bit)) {
                r |= 0x80u >> bit;
            }
        }
        table[b] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

// Bit 7 - k of a byte to bit 0 of byte k of a word: the pixels of a row byte, one per column.
constexpr auto kSpread = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned k = 0; k < 8; ++k) {
            if (b & GlyphBitmap::columnBit(static_cast<int>(k))) {
                table[b] |= std::uint64_t{1} << (8 * k);
            }
        }
    }
    return table;
}();

std::size_t whole(std::int32_t value) {
    return value > 0 ? static_cast<std::size_t>(value) : 0;
}

std::size_t bytesFor(std::int32_t pixels) {
    return (whole(pixels) + 7) / 8;
}

void invertForInkZero(const GlyphLayout& layout, std::span<std::uint8_t> out) {
    if (layout.ink == Ink::Zero) {
        for (std::uint8_t& byte : out) {
            byte = static_cast<std::uint8_t>(~byte);
        }
    }
}

} // namespace

BitOrder defaultBitOrder(ScanLayout scan) {
    return scan == ScanLayout::Rows ? BitOrder::Msb : BitOrder::Lsb;
}

std::optional<ScanLayout> parseScanLayout(std::string_view name) {
    if (name == "rows") {
        return ScanLayout::Rows;
    }
    if (name == "columns") {
        return ScanLayout::Columns;
    }
    if (name == "pages") {
        return ScanLayout::Pages;
    }
    return std::nullopt;
}

std::optional<BitOrder> parseBitOrder(std::string_view name) {
    if (name == "msb") {
        return BitOrder::Msb;
    }
    if (name == "lsb") {
        return BitOrder::Lsb;
    }
    return std::nullopt;
}

std::size_t laidOutSize(ScanLayout scan, std::int32_t width, std::int32_t height) {
    if (scan == ScanLayout::Rows) {
        return whole(height) * bytesFor(width);
    }
    return whole(width) * bytesFor(height);
}

std::size_t laidOutLineBytes(ScanLayout scan, std::int32_t width, std::int32_t height) {
    switch (scan) {
    case ScanLayout::Rows:
        return bytesFor(width);
    case ScanLayout::Columns:
        return bytesFor(height);
    case ScanLayout::Pages:
        return whole(width);
    }
    return 0;
}

void layOutGlyph(std::span<const std::uint8_t> record, std::int32_t width, std::int32_t height,
                 const GlyphLayout& layout, std::span<std::uint8_t> out) {
    const std::size_t w = whole(width);
    const std::size_t h = whole(height);
    const std::size_t rowBytes = bytesFor(width);
    if (layout.isLibraryLayout()) {
        const std::size_t n = std::min(out.size(), record.size());
        std::memcpy(out.data(), record.data(), n);
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::uint8_t{0});
        return;
    }
    // Laid out with ink 1 and every padding bit 0 (blank), then, for ink 0, every bit inverted: padding
    // stays blank in either convention, so a program that sends whole bytes draws nothing there.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (layout.scan == ScanLayout::Rows) {
        // Rows keep the record's grouping: a byte is mirrored for Lsb, and only its pixel bits are set.
        for (std::size_t y = 0; y < h; ++y) {
            for (std::size_t b = 0; b < rowBytes; ++b) {
                const std::size_t at = y * rowBytes + b;
                const std::size_t pixels = std::min<std::size_t>(8, w - b * 8);
                const std::uint8_t mask = GlyphBitmap::leadingColumns(static_cast<int>(pixels));
                std::uint8_t byte = at < record.size() ? record[at] : 0;
                byte = static_cast<std::uint8_t>(byte & mask);
                out[at] = layout.bitOrder == BitOrder::Msb ? byte : kReversed[byte];
            }
        }
        invertForInkZero(layout, out);
        return;
    }
    // Columns and pages: a band of 8 rows at a time. The 8 pixels of a row byte spread to bit 0 of the 8
    // bytes of a 64-bit word, one byte per column; shifted to the row's bit and gathered over the band,
    // the word holds the 8 columns' bytes of the band.
    const std::size_t columnBytes = bytesFor(height);
    for (std::size_t band = 0; band * 8 < h; ++band) {
        for (std::size_t b = 0; b < rowBytes; ++b) {
            const std::size_t pixels = std::min<std::size_t>(8, w - b * 8);
            const std::uint8_t mask = GlyphBitmap::leadingColumns(static_cast<int>(pixels));
            std::uint64_t columns = 0;
            for (std::size_t r = 0; r < 8 && band * 8 + r < h; ++r) {
                const std::size_t at = (band * 8 + r) * rowBytes + b;
                const std::uint8_t byte = at < record.size() ? record[at] : 0;
                const auto ink = static_cast<std::uint8_t>(byte & mask);
                const unsigned shift = layout.bitOrder == BitOrder::Lsb ? static_cast<unsigned>(r) : 7u - r;
                columns |= kSpread[ink] << shift;
            }
            for (std::size_t k = 0; k < pixels; ++k) {
                const std::size_t x = b * 8 + k;
                const std::size_t to =
                    layout.scan == ScanLayout::Columns ? x * columnBytes + band : band * w + x;
                out[to] = static_cast<std::uint8_t>(columns >> (8 * k));
            }
        }
    }
    invertForInkZero(layout, out);
}

} // namespace quillet

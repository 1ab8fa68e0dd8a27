/*
 * Converts a library header between its structs and the bytes stored on disk, and derives record
 * sizes and file offsets from a glyph's dimensions. The signature takes the first 4 bytes and the
 * parameters follow, with the font description at their end. ByteWriter and ByteReader are cursors
 * that step through the bytes, so the order of the calls is the file layout, and each write
 * sequence must match its read sequence field for field. Decoding judges nothing; callers check
 * the signature and the sizes themselves.
 */
#include "LibraryHeader.h"

#include <algorithm>

namespace quillet {

namespace {

// Little-endian field access over a byte span, so the layout never depends on the host.
class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> out) : m_out(out) {}
    // There is no bounds check, so the span must be large enough for the whole sequence of writes.
    void u8(std::uint8_t v) { m_out[m_pos++] = v; }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    // The cast keeps the two's complement bits: -16 is stored as F0 FF FF FF.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    std::size_t position() const { return m_pos; }

private:
    std::span<std::uint8_t> m_out;
    std::size_t m_pos = 0;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> in) : m_in(in) {}
    std::uint8_t u8() { return m_in[m_pos++]; }
    std::uint16_t u16() {
        // The low byte is fetched in a statement of its own because the operands of | have no
        // fixed order of evaluation; two reads in one expression could swap the bytes. u32 does
        // the same with its halves.
        std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::size_t position() const { return m_pos; }

private:
    std::span<const std::uint8_t> m_in;
    std::size_t m_pos = 0;
};

void writeLogFont(ByteWriter& w, const LogFontW& f) {
    w.i32(f.lfHeight);
    w.i32(f.lfWidth);
    w.i32(f.lfEscapement);
    w.i32(f.lfOrientation);
    w.i32(f.lfWeight);
    w.u8(f.lfItalic);
    w.u8(f.lfUnderline);
    w.u8(f.lfStrikeOut);
    w.u8(f.lfCharSet);
    w.u8(f.lfOutPrecision);
    w.u8(f.lfClipPrecision);
    w.u8(f.lfQuality);
    w.u8(f.lfPitchAndFamily);
    // Writes the whole array, including units after the terminator, so a decoded header encodes to
    // the same name bytes.
    for (char16_t unit : f.lfFaceName) {
        w.u16(unit);
    }
}

LogFontW readLogFont(ByteReader& r) {
    LogFontW f;
    f.lfHeight = r.i32();
    f.lfWidth = r.i32();
    f.lfEscapement = r.i32();
    f.lfOrientation = r.i32();
    f.lfWeight = r.i32();
    f.lfItalic = r.u8();
    f.lfUnderline = r.u8();
    f.lfStrikeOut = r.u8();
    f.lfCharSet = r.u8();
    f.lfOutPrecision = r.u8();
    f.lfClipPrecision = r.u8();
    f.lfQuality = r.u8();
    f.lfPitchAndFamily = r.u8();
    for (char16_t& unit : f.lfFaceName) {
        unit = r.u16();
    }
    return f;
}

} // namespace

std::u16string LogFontW::faceName() const {
    // A name without a terminator ends at the end of the array.
    auto end = std::find(lfFaceName.begin(), lfFaceName.end(), u'\0');
    return std::u16string(lfFaceName.begin(), end);
}

void LogFontW::setFaceName(std::u16string_view name) {
    lfFaceName.fill(u'\0');
    // Leaves at least one unit for the terminator, which the fill above has already set; the fill
    // also removes the rest of a longer earlier name.
    std::size_t n = std::min(name.size(), kFaceNameUnits - 1);
    std::copy_n(name.begin(), n, lfFaceName.begin());
}

void GlyphParams::setSize(std::int32_t newWidth, std::int32_t newHeight) {
    // Both sizes are stored as given, while the two derived values use them modulo 256. Assigning
    // width or height directly would leave those values stale, and hasTrustedGeometry would reject
    // the header.
    width = newWidth;
    height = newHeight;
    bytesPerRow = calcBytesPerRow(newWidth);
    glyphSize = calcGlyphSize(newWidth, newHeight);
}

std::array<std::uint8_t, kGlyphParamsSize> encodeGlyphParams(const GlyphParams& p) {
    std::array<std::uint8_t, kGlyphParamsSize> out{};
    ByteWriter w(out);
    w.i32(p.width);
    w.i32(p.height);
    w.i32(p.xOffset);
    w.i32(p.yOffset);
    w.u32(p.bytesPerRow);
    w.u32(p.glyphSize);
    // Reserved bytes are carried through as found, not reset.
    for (std::uint8_t b : p.reserved) {
        w.u8(b);
    }
    w.i32(p.scanMode);
    writeLogFont(w, p.logFont);
    return out;
}

GlyphParams decodeGlyphParams(std::span<const std::uint8_t, kGlyphParamsSize> bytes) {
    ByteReader r(bytes);
    GlyphParams p;
    p.width = r.i32();
    p.height = r.i32();
    p.xOffset = r.i32();
    p.yOffset = r.i32();
    p.bytesPerRow = r.u32();
    p.glyphSize = r.u32();
    for (std::uint8_t& b : p.reserved) {
        b = r.u8();
    }
    p.scanMode = r.i32();
    p.logFont = readLogFont(r);
    return p;
}

LibraryHeader LibraryHeader::decode(std::span<const std::uint8_t, kHeaderSize> bytes) {
    LibraryHeader h;
    std::copy_n(bytes.begin(), 4, h.signature.begin());
    h.params = decodeGlyphParams(bytes.subspan<4, kGlyphParamsSize>());
    return h;
}

HeaderBytes LibraryHeader::encode() const {
    HeaderBytes out{};
    std::copy(signature.begin(), signature.end(), out.begin());
    auto params_bytes = encodeGlyphParams(params);
    std::copy(params_bytes.begin(), params_bytes.end(), out.begin() + 4);
    return out;
}

std::uint8_t calcBytesPerRow(std::int32_t width) {
    // Rounds up to whole bytes: 24 dots give 3, 25 give 4. After the mask the largest result is
    // 32, for 255, and 256 counts as 0.
    unsigned w8 = static_cast<std::uint32_t>(width) & 0xFFu;
    return static_cast<std::uint8_t>(w8 % 8 == 0 ? w8 / 8 : w8 / 8 + 1);
}

std::uint16_t calcGlyphSize(std::int32_t width, std::int32_t height) {
    unsigned h8 = static_cast<std::uint32_t>(height) & 0xFFu;
    // At most 32 × 255 = 8160, so the product fits in 16 bits.
    return static_cast<std::uint16_t>(calcBytesPerRow(width) * h8);
}

HeaderBytes makeLibraryHeader(const GlyphParams& params) {
    LibraryHeader h;
    h.signature = {'U', 'N', 0, 0};
    // The parameters go in unchecked, so their derived sizes must already be right, as setSize
    // leaves them.
    h.params = params;
    return h.encode();
}

bool isLibraryHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
    // The other two signature bytes are not tested, though decode keeps them.
    return bytes[0] == 'U' && bytes[1] == 'N';
}

std::uint64_t glyphOffset(std::uint16_t code, std::uint32_t glyphSize) {
    // Widened before the multiplication so that the product cannot overflow 32 bits. Code 0x4E00
    // with 72-byte records lies at 140 + 19968 × 72 = 1437836.
    return kHeaderSize + static_cast<std::uint64_t>(code) * glyphSize;
}

std::uint64_t libraryFileSize(std::uint32_t glyphSize) {
    // The end of the record for code 0xFFFF: 140 + 65536 × 72 = 4718732 bytes for 24 × 24 dots.
    return kHeaderSize + static_cast<std::uint64_t>(kGlyphCount) * glyphSize;
}

} // namespace quillet

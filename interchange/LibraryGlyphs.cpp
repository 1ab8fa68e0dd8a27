/*
 * Reads glyph records from a library file, singly or for a list of codes, and tests a glyph for
 * ink. open reads the header and the length before it opens the reader that the object keeps;
 * glyph and forEach then use the header's cell size and record size to find and shape each record.
 * forEach reads large chunks and hands out the records that were asked for.
 */
#include "LibraryGlyphs.h"

#include "LibraryFile.h"

namespace quillet::interchange {

namespace {

// Records per read: large enough that a whole library takes a few hundred reads, small enough that a
// header claiming 255 × 255 dots does not ask for much memory.
constexpr std::size_t kChunkBytes = 1 << 20;

} // namespace

Result<LibraryGlyphs> LibraryGlyphs::open(const std::filesystem::path& path) {
    auto header = readLibraryHeader(path);
    if (!header) {
        return header.error();
    }
    auto length = quillet::fileLength(path);
    if (!length) {
        return length.error();
    }
    auto reader = FileReader::open(path);
    if (!reader) {
        return reader.error();
    }
    return LibraryGlyphs(*header, *length, std::move(reader).value());
}

Result<GlyphBitmap> LibraryGlyphs::glyph(std::uint16_t code) {
    const GlyphParams& p = m_header.params;
    GlyphBitmap glyph(p.width, p.height);
    auto read = m_reader.readAt(glyphOffset(code, p.glyphSize), glyph.bytes());
    if (!read) {
        return read.error();
    }
    return glyph;
}

Result<void> LibraryGlyphs::forEach(const std::vector<std::uint16_t>& codes,
                                    const std::function<void(std::uint16_t, const GlyphBitmap&)>& visit) {
    const GlyphParams& p = m_header.params;
    const std::size_t size = p.glyphSize;
    // Records of 32 bytes give 32768 per chunk, records of 8160 bytes 128. A size of 0 must not
    // reach the division.
    const std::size_t perChunk = size == 0 ? kGlyphCount : std::max<std::size_t>(1, kChunkBytes / size);
    std::vector<std::uint8_t> chunk;
    // One bitmap is refilled for every code, so a visitor that wants to keep a glyph has to copy
    // it.
    GlyphBitmap glyph(p.width, p.height);
    for (std::size_t i = 0; i < codes.size();) {
        // One read covers the codes from codes[i] up to perChunk records further on.
        const std::uint32_t first = codes[i];
        const std::uint32_t end =
            std::min<std::uint32_t>(kGlyphCount, first + static_cast<std::uint32_t>(perChunk));
        chunk.assign((end - first) * size, 0);
        auto read = m_reader.readAt(glyphOffset(static_cast<std::uint16_t>(first), p.glyphSize), chunk);
        if (!read) {
            // Codes of earlier chunks have already been visited when a later read fails.
            return read.error();
        }
        for (; i < codes.size() && codes[i] < end; ++i) {
            // The codes must ascend: the subtraction is unsigned and would wrap for a code below
            // first. A repeated code is simply visited again.
            const std::size_t at = (codes[i] - first) * size;
            std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(at), size, glyph.bytes().begin());
            visit(codes[i], glyph);
        }
    }
    return {};
}

bool hasVisibleInk(const GlyphBitmap& glyph) {
    const int fullBytes = glyph.width() / 8;
    // Keeps the dots of a partly used last byte and masks its padding: width 12 gives 0xF0. For
    // width 16 the cast leaves 0, and the test below then never reads past the row's two bytes.
    const auto lastMask = static_cast<std::uint8_t>(0xFF00 >> (glyph.width() % 8));
    for (int y = 0; y < glyph.height(); ++y) {
        const auto row = glyph.row(y);
        for (int b = 0; b < fullBytes; ++b) {
            if (row[static_cast<std::size_t>(b)] != 0) {
                return true;
            }
        }
        if (lastMask != 0 && (row[static_cast<std::size_t>(fullBytes)] & lastMask) != 0) {
            return true;
        }
    }
    return false;
}

} // namespace quillet::interchange

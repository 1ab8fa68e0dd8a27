/*
 * Finds glyph records by their offset in the file, working from a header that has passed the
 * geometry check. readLibraryHeader yields such a header; readGlyph and writeGlyphInPlace then
 * rely on its width, height and glyphSize without checking them again, so they must not be given a
 * header from elsewhere.
 */
#include "LibraryFile.h"

#include "Messages.h"

namespace quillet {

bool hasTrustedGeometry(const LibraryHeader& header) {
    const GlyphParams& p = header.params;
    // The range test comes first so that the size calculations below see no negative or oversized
    // dimension; 0 and 255 both pass.
    if (p.width < 0 || p.width > 255 || p.height < 0 || p.height > 255) {
        return false;
    }
    return p.bytesPerRow == calcBytesPerRow(p.width) && p.glyphSize == calcGlyphSize(p.width, p.height);
}

Result<LibraryHeader> readLibraryHeader(const std::filesystem::path& path) {
    auto range = readFileRange(path, 0, kHeaderSize);
    if (!range) {
        return range.error();
    }
    std::span<const std::uint8_t, kHeaderSize> bytes(range->bytes.data(), kHeaderSize);
    if (!isLibraryHeader(bytes)) {
        return makeError(ErrorKind::NotALibrary, msg::kNotALibrary);
    }
    LibraryHeader header = LibraryHeader::decode(bytes);
    if (!hasTrustedGeometry(header)) {
        return makeError(ErrorKind::NotALibrary, msg::kNotALibrary);
    }
    return header;
}

Result<GlyphRecord> readGlyph(const std::filesystem::path& path, const LibraryHeader& header,
                              std::uint16_t code) {
    const GlyphParams& p = header.params;
    auto range = readFileRange(path, glyphOffset(code, p.glyphSize), p.glyphSize);
    if (!range) {
        return range.error();
    }
    return GlyphRecord{GlyphBitmap(p.width, p.height, range->bytes), range->complete()};
}

Result<void> writeGlyphInPlace(const std::filesystem::path& path, const LibraryHeader& header,
                               std::uint16_t code, std::span<const std::uint8_t> record) {
    const GlyphParams& p = header.params;
    // A longer record would run into the next glyph's, a shorter one would leave old bytes behind.
    // With a glyphSize of 32, code 2 owns bytes 204 to 235.
    if (record.size() != p.glyphSize) {
        return makeError(ErrorKind::Invalid, msg::kInvalidSave);
    }
    auto written = writeInPlace(path, glyphOffset(code, p.glyphSize), record);
    // Only the message is swapped: the kind stays FileTooShort, and other errors pass through as
    // they came.
    if (!written && written.error().kind == ErrorKind::FileTooShort) {
        return makeError(ErrorKind::FileTooShort, msg::kInvalidSave);
    }
    return written;
}

} // namespace quillet

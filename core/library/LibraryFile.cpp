/*
 * Opens font library files, checks their headers and moves glyph records between the disk and
 * GlyphBitmap. A header passes the signature and geometry checks first and the test for empty
 * glyphs second; record offsets and buffer sizes are then taken from it. Because a path can lead
 * to a different library later, HeldLibrary compares file identities to decide when to read the
 * header again, while writeGlyphInPlace and LibraryReader compare the header in the file with the
 * one they were given before they touch a record.
 */
#include "LibraryFile.h"

#include "Messages.h"

#include <algorithm>
#include <array>

namespace quillet {

namespace {

// Records per read: large enough that a whole library takes a few hundred reads, small enough that a
// header claiming 255 × 255 dots does not ask for much memory.
constexpr std::size_t kChunkBytes = 1 << 20;

} // namespace

bool hasTrustedGeometry(const LibraryHeader& header) {
    const GlyphParams& p = header.params;
    // The range test comes first because calcBytesPerRow and calcGlyphSize look only at the low 8
    // bits of a size: without it a width of 280 would pass as 24, since both give 3 bytes per row.
    // A size of 0 is accepted here and left to requireGlyphs.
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
    // A span of fixed extent needs kHeaderSize bytes behind the pointer, for a shorter file too. A
    // file holding just 'U','N' thus decodes to 0 × 0 and is accepted here.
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

Result<void> requireGlyphs(const LibraryHeader& header) {
    const GlyphParams& p = header.params;
    if (p.width == 0 || p.height == 0) {
        return makeError(ErrorKind::NotALibrary, "字库的字形尺寸为 " + std::to_string(p.width) + " × " +
                                                     std::to_string(p.height) + ", 没有可用的点阵");
    }
    return {};
}

Result<LibraryHeader> readGlyphLibraryHeader(const std::filesystem::path& path) {
    auto header = readLibraryHeader(path);
    if (!header) {
        return header.error();
    }
    if (auto usable = requireGlyphs(*header); !usable) {
        return usable.error();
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

namespace {

// The header at the start of the file is still `expected`; otherwise the change, ending in `outcome`.
Result<void> requireHeader(std::span<const std::uint8_t> bytes, const LibraryHeader& expected,
                           const char* outcome) {
    if (bytes.size() < kHeaderSize) {
        return makeError(ErrorKind::NotALibrary, msg::kNotALibrary);
    }
    std::span<const std::uint8_t, kHeaderSize> head(bytes.data(), kHeaderSize);
    if (!isLibraryHeader(head)) {
        return makeError(ErrorKind::NotALibrary, msg::kNotALibrary);
    }
    const LibraryHeader found = LibraryHeader::decode(head);
    // A difference outside the geometry is refused as well; the message then leaves out the sizes.
    if (found == expected) {
        return {};
    }
    return makeError(ErrorKind::Refused, libraryChangedText(expected, found, outcome));
}

std::string sizeText(const LibraryHeader& header) {
    return std::to_string(header.params.width) + "×" + std::to_string(header.params.height);
}

} // namespace

bool sameGeometry(const LibraryHeader& a, const LibraryHeader& b) {
    return a.params.width == b.params.width && a.params.height == b.params.height &&
           a.params.bytesPerRow == b.params.bytesPerRow && a.params.glyphSize == b.params.glyphSize;
}

std::string libraryChangedText(const LibraryHeader& before, const LibraryHeader& after, const char* outcome) {
    std::string text = "字库文件已被修改";
    if (!sameGeometry(before, after)) {
        text += " (宽高 " + sizeText(before) + " → " + sizeText(after) + ")";
    }
    return text + ", " + outcome;
}

Result<HeldLibrary> HeldLibrary::open(const std::filesystem::path& path) {
    // The identity is taken first: a change between the two reads then shows at the next refresh.
    const std::optional<FileIdentity> identity = fileIdentity(path);
    auto header = readGlyphLibraryHeader(path);
    if (!header) {
        return header.error();
    }
    return HeldLibrary(path, *header, identity);
}

Result<HeldLibrary::Refresh> HeldLibrary::refresh() {
    // Copies the old header into the result now, because m_header is replaced further down.
    Refresh found{false, false, m_header};
    const std::optional<FileIdentity> identity = fileIdentity(m_path);
    // Without an identity (the file gone, or files kept in memory) the header is read every time.
    if (identity && m_identity && identity->unchangedFrom(*m_identity)) {
        return found;
    }
    auto header = readGlyphLibraryHeader(m_path);
    // Returning before either member is assigned keeps the old header and identity, so the next
    // refresh finds the same difference and tries again.
    if (!header) {
        return header.error();
    }
    found.reread = true;
    // Has to be worked out before m_header takes the new value. Where there is no identity to
    // compare, reread is set even if the header came back the same.
    found.geometryChanged = !sameGeometry(m_header, *header);
    m_header = *header;
    m_identity = identity;
    return found;
}

Result<void> writeGlyphInPlace(const std::filesystem::path& path, const LibraryHeader& header,
                               std::uint16_t code, std::span<const std::uint8_t> record) {
    const GlyphParams& p = header.params;
    // Records lie back to back, so a longer one would run into the next glyph and a shorter one
    // would leave old bytes at its end.
    if (record.size() != p.glyphSize) {
        return makeError(ErrorKind::Invalid, msg::kInvalidSave);
    }
    auto onDisk = readFileRange(path, 0, kHeaderSize);
    if (!onDisk) {
        return onDisk.error();
    }
    if (auto same = requireHeader(onDisk->bytes, header, msg::kSaveFailed); !same) {
        return same.error();
    }
    auto written = writeInPlace(path, glyphOffset(code, p.glyphSize), record);
    // A file that ends before the record keeps its error kind but gets the same words as a record
    // of the wrong size; other write errors pass through unchanged.
    if (!written && written.error().kind == ErrorKind::FileTooShort) {
        return makeError(ErrorKind::FileTooShort, msg::kInvalidSave);
    }
    return written;
}

Result<LibraryReader> LibraryReader::open(const std::filesystem::path& path) {
    auto header = readGlyphLibraryHeader(path);
    if (!header) {
        return header.error();
    }
    return open(path, *header);
}

Result<LibraryReader> LibraryReader::open(const std::filesystem::path& path, const LibraryHeader& header) {
    // The qualified name is needed: inside the class, fileLength alone would find the member
    // function.
    auto length = quillet::fileLength(path);
    if (!length) {
        return length.error();
    }
    auto reader = FileReader::open(path);
    if (!reader) {
        return reader.error();
    }
    std::array<std::uint8_t, kHeaderSize> head{};
    // The header is read through the reader that will also deliver the records, not through the
    // path again, so the comparison below applies to the file actually opened.
    if (auto read = reader->readAt(0, head); !read) {
        return read.error();
    }
    if (auto same = requireHeader(head, header, msg::kReadFailed); !same) {
        return same.error();
    }
    return LibraryReader(header, *length, std::move(reader).value());
}

Result<GlyphBitmap> LibraryReader::glyph(std::uint16_t code) {
    const GlyphParams& p = m_header.params;
    GlyphBitmap glyph(p.width, p.height);
    // Reads straight into the glyph's own bytes. Their number equals glyphSize because an accepted
    // header's sizes agree with its width and height.
    if (auto read = readRecords(code, glyph.bytes()); !read) {
        return read.error();
    }
    return glyph;
}

Result<void> LibraryReader::readRecords(std::uint16_t first, std::span<std::uint8_t> out) {
    auto read = m_reader.readAt(glyphOffset(first, m_header.params.glyphSize), out);
    // What readAt returns on success is dropped, so a caller that cares about a short file has to
    // ask complete().
    if (!read) {
        return read.error();
    }
    return {};
}

Result<void> LibraryReader::forEach(const std::vector<std::uint16_t>& codes,
                                    const std::function<void(std::uint16_t, const GlyphBitmap&)>& visit) {
    const GlyphParams& p = m_header.params;
    const std::size_t size = p.glyphSize;
    // With 24 × 24 dots a record has 72 bytes and a window spans 1048576 / 72 = 14563 records. The
    // test for 0 avoids a division by zero, and the lower bound of 1 makes sure that each pass
    // moves forward.
    const std::size_t perChunk = size == 0 ? kGlyphCount : std::max<std::size_t>(1, kChunkBytes / size);
    std::vector<std::uint8_t> chunk;
    GlyphBitmap glyph(p.width, p.height);
    for (std::size_t i = 0; i < codes.size();) {
        // One read covers the codes from codes[i] up to perChunk records further on.
        const std::uint32_t first = codes[i];
        // Clipped so that a window never runs past code 0xFFFF. For the codes 0x41 and 0x4E00 at
        // 72 bytes the first window covers 65 to 14627; 0x4E00 is 19968, so it starts a second
        // one.
        const std::uint32_t end =
            std::min<std::uint32_t>(kGlyphCount, first + static_cast<std::uint32_t>(perChunk));
        // Zeroed for each window so that nothing from the previous one remains. Records in the
        // gaps between wanted codes are read too and then skipped.
        chunk.assign((end - first) * size, 0);
        if (auto read = readRecords(static_cast<std::uint16_t>(first), chunk); !read) {
            return read.error();
        }
        // Relies on ascending codes: one below first would wrap in the unsigned subtraction and
        // point outside the chunk. A repeated code is simply visited again.
        for (; i < codes.size() && codes[i] < end; ++i) {
            const std::size_t at = (codes[i] - first) * size;
            std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(at), size, glyph.bytes().begin());
            // The same glyph object is refilled for each code, so a visitor that wants to keep it
            // must copy it. If a later window fails to read, the earlier visits have already
            // happened.
            visit(codes[i], glyph);
        }
    }
    return {};
}

} // namespace quillet

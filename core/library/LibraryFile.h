#pragma once

// A standard font library on disk, addressed by path: nothing stays open between commands. Every reader
// in the program accepts a library through readLibraryHeader, and every one that needs glyphs through
// readGlyphLibraryHeader or LibraryReader, so the rules for which files we trust and which we can draw
// from live here and nowhere else. Records are read here and only here: one glyph (readGlyph), a run of
// consecutive records, or any codes in ascending order (LibraryReader).

#include "FileIo.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// Reads up to 140 bytes (missing bytes count as 0) and accepts the file when it starts with 'U','N' and
// its geometry can be trusted: width and height in 0..255, bytesPerRow and glyphSize exactly what the
// width and height give. Anything else is refused with the library-refused message.
[[nodiscard]] Result<LibraryHeader> readLibraryHeader(const std::filesystem::path& path);

// True when the header's stored sizes agree with its width and height (the geometry check above).
bool hasTrustedGeometry(const LibraryHeader& header);

// Refuses a library whose glyphs have no dots (width or height 0): there is nothing to draw, edit,
// show or export. ErrorKind::NotALibrary, with a message giving the size.
[[nodiscard]] Result<void> requireGlyphs(const LibraryHeader& header);
// readLibraryHeader, then requireGlyphs: the header of a library whose glyphs will be used.
[[nodiscard]] Result<LibraryHeader> readGlyphLibraryHeader(const std::filesystem::path& path);

// A glyph record read from a library. Bytes beyond the end of a truncated file are 0; complete says
// whether the file held the whole record.
struct GlyphRecord {
    GlyphBitmap glyph;
    bool complete = false;
};

[[nodiscard]] Result<GlyphRecord> readGlyph(const std::filesystem::path& path, const LibraryHeader& header,
                                            std::uint16_t code);

// Writes one record in place. `header` is the header the record was read or made with: when the header
// on disk is no longer that one (the library was replaced or regenerated meanwhile), nothing is written
// and the error (ErrorKind::Refused) names the change, "字库文件已被修改 (宽高 24×24 → 16×16), 保存失败!".
// Refused (ErrorKind::FileTooShort, "无效内容，保存失败!") when the file is shorter than
// 140 + (code + 1) × glyphSize; the file is never created, truncated or extended.
[[nodiscard]] Result<void> writeGlyphInPlace(const std::filesystem::path& path, const LibraryHeader& header,
                                             std::uint16_t code, std::span<const std::uint8_t> record);

// The words for a library whose header changed on disk from `before` to `after`, followed by `outcome`
// ("已重新打开", "保存失败!"): "字库文件已被修改 (宽高 24×24 → 16×16), 已重新打开" when the glyph size
// changed, else "字库文件已被修改, 已重新打开".
std::string libraryChangedText(const LibraryHeader& before, const LibraryHeader& after, const char* outcome);

// Whether two headers give records of the same size at the same offsets.
bool sameGeometry(const LibraryHeader& a, const LibraryHeader& b);

// A library a page or a command keeps between operations: its path, the header read from it and who the
// file was then (FileIdentity). It is the one place that decides whether the file is still the one read:
// before each load, save or extraction its holder calls refresh(), which reads the header again when the
// file changed (another inode, size or time) and takes the new header as its own.
class HeldLibrary {
public:
    // readGlyphLibraryHeader, and the file's identity.
    [[nodiscard]] static Result<HeldLibrary> open(const std::filesystem::path& path);

    // What refresh found: reread when the file had changed and its header was read again, and whether
    // the glyph size changed with it; before is the header held until then.
    struct Refresh {
        bool reread = false;
        bool geometryChanged = false;
        LibraryHeader before;
    };
    // Reads the header again when the file changed since it was last read. A file that is no longer a
    // library with glyphs gives the error, and the holding stays as it was.
    [[nodiscard]] Result<Refresh> refresh();

    const std::filesystem::path& path() const { return m_path; }
    const LibraryHeader& header() const { return m_header; }

private:
    HeldLibrary(std::filesystem::path path, LibraryHeader header, std::optional<FileIdentity> identity)
        : m_path(std::move(path)), m_header(header), m_identity(identity) {}

    std::filesystem::path m_path;
    LibraryHeader m_header;
    std::optional<FileIdentity> m_identity;
};

// A library opened for reading many records in one operation (an extraction, an export, a sheet, a
// comparison, the editor's block picture). Records beyond the end of a short file read as blank, as they
// do everywhere else, and complete() tells whether the file held them all.
class LibraryReader {
public:
    // Reads and checks the header (readGlyphLibraryHeader) and opens the file.
    [[nodiscard]] static Result<LibraryReader> open(const std::filesystem::path& path);
    // The same for a header already read and accepted by readGlyphLibraryHeader. Refused, as
    // writeGlyphInPlace is, when the header in the file is no longer that one.
    [[nodiscard]] static Result<LibraryReader> open(const std::filesystem::path& path,
                                                    const LibraryHeader& header);

    const LibraryHeader& header() const { return m_header; }
    const GlyphParams& params() const { return m_header.params; }
    std::uint64_t fileLength() const { return m_length; }
    // The file holds every one of the 65536 records.
    bool complete() const { return m_length >= libraryFileSize(m_header.params.glyphSize); }

    [[nodiscard]] Result<GlyphBitmap> glyph(std::uint16_t code);
    // The records of first, first + 1, … one after the other into out, which holds a whole number of
    // records that do not run past code 0xFFFF.
    [[nodiscard]] Result<void> readRecords(std::uint16_t first, std::span<std::uint8_t> out);
    // Calls visit for each code of codes (ascending) with its glyph, reading the file in large pieces.
    [[nodiscard]] Result<void> forEach(const std::vector<std::uint16_t>& codes,
                                       const std::function<void(std::uint16_t, const GlyphBitmap&)>& visit);

private:
    LibraryReader(LibraryHeader header, std::uint64_t length, FileReader reader)
        : m_header(header), m_length(length), m_reader(std::move(reader)) {}

    LibraryHeader m_header;
    std::uint64_t m_length = 0;
    FileReader m_reader;
};

} // namespace quillet

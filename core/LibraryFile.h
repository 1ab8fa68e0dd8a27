#pragma once

// A standard font library on disk, addressed by path: nothing stays open between calls. Every reader in
// the program accepts a library through readLibraryHeader, so the rule for which files we trust lives
// here and nowhere else.

#include "FileIo.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <filesystem>

namespace quillet {

// Reads up to 140 bytes (missing bytes count as 0) and accepts the file when it starts with 'U','N' and
// its geometry can be trusted: width and height in 0..255, bytesPerRow and glyphSize exactly what the
// width and height give. Anything else is refused with the library-refused message.
[[nodiscard]] Result<LibraryHeader> readLibraryHeader(const std::filesystem::path& path);

// True when the header's stored sizes agree with its width and height (the geometry check above).
bool hasTrustedGeometry(const LibraryHeader& header);

// A glyph record read from a library. Bytes beyond the end of a truncated file are 0; complete says
// whether the file held the whole record.
struct GlyphRecord {
    GlyphBitmap glyph;
    bool complete = false;
};

[[nodiscard]] Result<GlyphRecord> readGlyph(const std::filesystem::path& path, const LibraryHeader& header,
                                            std::uint16_t code);

// Writes one record in place. Refused (ErrorKind::FileTooShort, "无效内容，保存失败!") when the file is
// shorter than 140 + (code + 1) × glyphSize; the file is never created, truncated or extended.
[[nodiscard]] Result<void> writeGlyphInPlace(const std::filesystem::path& path, const LibraryHeader& header,
                                             std::uint16_t code, std::span<const std::uint8_t> record);

} // namespace quillet

#pragma once

// A library opened for reading many records in one operation (an export, a sheet, a comparison). The
// header is checked as every reader checks it (readLibraryHeader); records beyond the end of a short
// file read as blank, as they do everywhere else, and complete() tells whether the file held them all.

#include "FileIo.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace quillet::interchange {

class LibraryGlyphs {
public:
    [[nodiscard]] static Result<LibraryGlyphs> open(const std::filesystem::path& path);

    const LibraryHeader& header() const { return m_header; }
    const GlyphParams& params() const { return m_header.params; }
    std::uint64_t fileLength() const { return m_length; }
    // The file holds every one of the 65536 records.
    bool complete() const { return m_length >= libraryFileSize(m_header.params.glyphSize); }

    [[nodiscard]] Result<GlyphBitmap> glyph(std::uint16_t code);
    // Calls visit for each code of codes (ascending) with its glyph, reading the file in large pieces.
    [[nodiscard]] Result<void> forEach(const std::vector<std::uint16_t>& codes,
                                       const std::function<void(std::uint16_t, const GlyphBitmap&)>& visit);

private:
    LibraryGlyphs(LibraryHeader header, std::uint64_t length, FileReader reader)
        : m_header(header), m_length(length), m_reader(std::move(reader)) {}

    LibraryHeader m_header;
    std::uint64_t m_length = 0;
    FileReader m_reader;
};

// True when the glyph has ink within its width (padding bits beyond the width do not show anywhere).
bool hasVisibleInk(const GlyphBitmap& glyph);

} // namespace quillet::interchange

#pragma once

// One glyph of a library, being read, edited and written back, without any window: which library is
// open and the copy of its header, the glyph as one byte per dot, and the commands on them. The editor
// page and the command line's show and put share it.
//
// The library is never held open: a load opens, reads one record and closes; a save opens, overwrites
// one record in place and closes. A save never creates, truncates or extends the file.

#include "GlyphShift.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::editor {

// Enough for any glyph up to 255 × 255: 255 rows of 256 entries.
inline constexpr std::size_t kDotCount = 65536;

struct LoadedGlyph {
    bool loaded = false;  // false while no library is open: nothing was read and the dots stay
    bool complete = true; // false when the file ended inside the record (missing dots are 0)
};

struct ShiftOutcome {
    bool repaint = false;       // the grid, its dots
    bool resetSteppers = false; // and both step controls back to 0
};

// What an edit or a save without an open library is told.
Error noLibraryError();

class GlyphDocument {
public:
    GlyphDocument();

    // Opens a library chosen by the user. The header must pass the library test, have trusted geometry
    // and a width and height of at least 1; otherwise the open is refused, no library is open
    // afterwards, and the header and dots keep their values.
    [[nodiscard]] Result<void> openLibrary(const std::filesystem::path& path);
    // The open library's face name and size, for the page's information label.
    std::string infoLabel() const;

    // Reads the record of code into the dots; nothing while no library is open. A failed read leaves
    // the dots as they are.
    [[nodiscard]] Result<LoadedGlyph> loadGlyph(std::uint16_t code);

    // Packs the dots and writes them over the record of the first unit of the character box (code 0
    // for an empty box). Success gives the text that tells the user so.
    [[nodiscard]] Result<std::string> saveGlyph(std::u16string_view characterBox);
    [[nodiscard]] Result<std::string> saveGlyphAt(std::uint16_t code);

    // A step control's buddy text changed to step (-1, 0 or 1).
    ShiftOutcome shift(ShiftAxis axis, int step);

    // The glyph as rows of rowStride() entries; the first height × rowStride() are the glyph's.
    std::span<const std::uint8_t> dots() const { return m_dots; }
    bool dot(int row, int column) const;
    void setDot(int row, int column, bool ink);
    // The record's bytes: entry i is bit 7 - i mod 8 of byte i / 8, for glyphSize bytes.
    std::vector<std::uint8_t> packDots() const;

    int width() const { return m_header.params.width; }
    int height() const { return m_header.params.height; }
    int rowStride() const { return static_cast<int>(m_header.params.bytesPerRow) * 8; }

    const LibraryHeader& header() const { return m_header; }
    const std::filesystem::path& libraryPath() const { return m_libraryPath; }
    bool libraryOpen() const { return m_libraryOpen; }

private:
    void clearDots();

    LibraryHeader m_header; // all zero until a library opens
    std::filesystem::path m_libraryPath;
    bool m_libraryOpen = false;                   // set by an accepted open, cleared by a refused one
    std::array<std::uint8_t, kDotCount> m_dots{}; // dot (r, c) at r × rowStride() + c, 1 = ink
};

} // namespace quillet::editor

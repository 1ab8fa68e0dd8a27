#pragma once

// One glyph of a library, being read, edited and written back, without any window: which library is
// open and the copy of its header, the glyph as one byte per dot, and the commands on them. The editor
// page and the command line's show and put share it.
//
// The library is never held open: a load opens, reads one record and closes; a save opens, overwrites
// one record in place and closes. A save never creates, truncates or extends the file.

#include "GlyphShift.h"
#include "GlyphTransform.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
class Rasteriser;
}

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

// The whole-glyph commands of the grid's menu.
enum class GlyphTransform { FlipHorizontally, FlipVertically, Invert, Clear };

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

    // A step control's buddy text changed to step (-1, 0 or 1). A shift that moves is one undo step.
    ShiftOutcome shift(ShiftAxis axis, int step);

    // Each of these is one undo step and returns whether the dots changed; nothing happens while no
    // library is open.
    bool transform(GlyphTransform transform);
    // The glyph as the clipboard takes it, and a glyph from it placed at the top left.
    DotImage glyphImage() const;
    bool paste(const DotImage& image);
    // Renders code with the font and parameters in the library's header, as generation does, and makes
    // that the glyph. Fails when the header's font cannot be opened.
    [[nodiscard]] Result<bool> copyFromFont(Rasteriser& rasteriser, std::uint16_t code);

    // The history of the dots. Loading a glyph or opening a library starts a new one; saving keeps it.
    // A mouse stroke (press to release) is one step: begin it before the first dot and end it after the
    // last; ending a stroke that changed nothing records nothing.
    void beginStroke();
    bool endStroke();
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // The dots differ from the glyph as loaded or last saved (never while no library is open).
    bool modified() const;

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
    std::vector<std::uint8_t> glyphDots() const;
    void restore(const std::vector<std::uint8_t>& glyph);
    void startHistory();
    template <typename Edit> bool editStep(Edit&& edit);

    LibraryHeader m_header; // all zero until a library opens
    std::filesystem::path m_libraryPath;
    bool m_libraryOpen = false;                   // set by an accepted open, cleared by a refused one
    std::array<std::uint8_t, kDotCount> m_dots{}; // dot (r, c) at r × rowStride() + c, 1 = ink
    // The glyph's rows as loaded or last saved, the states to go back and forth to, and the state at the
    // start of the stroke under way.
    std::vector<std::uint8_t> m_clean;
    std::vector<std::vector<std::uint8_t>> m_undo;
    std::vector<std::vector<std::uint8_t>> m_redo;
    std::optional<std::vector<std::uint8_t>> m_strokeStart;
};

} // namespace quillet::editor

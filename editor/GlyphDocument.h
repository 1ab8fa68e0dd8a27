#pragma once

// One glyph of a library, being read, edited and written back, without any window: which library is
// held (HeldLibrary: its path, header and identity), the header the glyph was read with, the glyph (a
// GlyphBitmap, exactly the record's bytes) and its history, and the commands on them. The editor page and the
// command line's show and put share it.
//
// The library is never held open: a load opens, reads one record and closes; a save opens, overwrites
// one record in place and closes. A save never creates, truncates or extends the file.

#include "GlyphBitmap.h"
#include "GlyphShift.h"
#include "LibraryFile.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {
class Rasteriser;
}

namespace quillet::editor {

struct LoadedGlyph {
    bool loaded = false;  // false while no library is open: nothing was read and the dots stay
    bool complete = true; // false when the file ended inside the record (missing dots are 0)
    bool resized = false; // the glyph has another size than the one before (the library changed)
    std::string notice;   // the library had been replaced by one of another glyph size: what to tell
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
    // and a width and height of at least 1 (readGlyphLibraryHeader); otherwise the open is refused, no
    // library is open afterwards, and the header and the glyph keep their values.
    [[nodiscard]] Result<void> openLibrary(const std::filesystem::path& path);
    // The open library's face name and size, for the page's information label.
    std::string infoLabel() const;

    // Reads the record of code into the glyph; nothing while no library is open. A failed read leaves
    // the glyph as it is. A library changed on disk since it was opened is read again first (see
    // HeldLibrary::refresh) and the glyph takes its size.
    [[nodiscard]] Result<LoadedGlyph> loadGlyph(std::uint16_t code);

    // Writes the glyph over the record of the first unit of the character box (code 0 for an empty box).
    // Success gives the text that tells the user so. Refused, with nothing written, when the library on
    // disk no longer has the glyph size the glyph was read with: "字库文件已被修改 (宽高 24×24 → 16×16),
    // 已重新打开"; the glyph stays as it is, unsaved.
    [[nodiscard]] Result<std::string> saveGlyph(std::u16string_view characterBox);
    [[nodiscard]] Result<std::string> saveGlyphAt(std::uint16_t code);

    // A step control's buddy text changed to step (-1, 0 or 1). A shift that moves is one undo step.
    ShiftOutcome shift(ShiftAxis axis, int step);

    // Each of these is one undo step and returns whether the glyph changed; nothing happens while no
    // library is open.
    bool transform(GlyphTransform transform);
    // A glyph of any size (pasted, or put from a drawing) placed at the top left: see
    // GlyphBitmap::placeTopLeft.
    bool paste(const GlyphBitmap& glyph);
    // Renders code with the font and parameters in the library's header, as generation does, and makes
    // that the glyph. Fails when the header's font cannot be opened.
    [[nodiscard]] Result<bool> copyFromFont(Rasteriser& rasteriser, std::uint16_t code);

    // The history of the glyph. Loading a glyph or opening a library starts a new one; saving keeps it.
    // A mouse stroke (press to release) is one step: begin it before the first dot and end it after the
    // last; ending a stroke that changed nothing records nothing.
    void beginStroke();
    bool endStroke();
    bool undo();
    bool redo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // The glyph differs from the one as loaded or last saved (never while no library is open).
    bool modified() const;

    // The glyph being edited: blank and of the library's size after an open, the record after a load.
    const GlyphBitmap& glyph() const { return m_glyph; }
    // Columns up to rowStride() - 1 address the padding; anything outside reads as empty.
    bool dot(int row, int column) const { return m_glyph.dot(column, row); }
    void setDot(int row, int column, bool ink) { m_glyph.setDot(column, row, ink); }

    int width() const { return m_header.params.width; }
    int height() const { return m_header.params.height; }
    int rowStride() const { return static_cast<int>(m_header.params.bytesPerRow) * 8; }

    // The header the glyph was read with (its size is the grid's); the library's own may have changed
    // since, see heldHeader.
    const LibraryHeader& header() const { return m_header; }
    const LibraryHeader& heldHeader() const { return m_library ? m_library->header() : m_header; }
    // The library last opened; it stays after a refused open, with no library open.
    const std::filesystem::path& libraryPath() const { return m_libraryPath; }
    bool libraryOpen() const { return m_library.has_value(); }

private:
    void startHistory();
    template <typename Edit> bool editStep(Edit&& edit);

    LibraryHeader m_header;               // all zero until a library opens
    std::optional<HeldLibrary> m_library; // set by an accepted open, cleared by a refused one
    std::filesystem::path m_libraryPath;
    GlyphBitmap m_glyph;
    // The glyph as loaded or last saved, the states to go back and forth to, and the state at the start
    // of the stroke under way.
    GlyphBitmap m_clean;
    std::vector<GlyphBitmap> m_undo;
    std::vector<GlyphBitmap> m_redo;
    std::optional<GlyphBitmap> m_strokeStart;
};

} // namespace quillet::editor

#pragma once

// The editor page's state without the window: which library is open and the copy of its header, the
// glyph being edited as one byte per dot, the grid it is shown on, and every command that changes them.
// Each command returns what the page has to show; the page shows it and does nothing else.
//
// The library is never held open: a load opens, reads one record and closes; a save opens, overwrites
// one record in place and closes. A save never creates, truncates or extends the file.

#include "DotGrid.h"
#include "EditorMessage.h"
#include "GlyphShift.h"
#include "LibraryHeader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::editor {

// Enough for any glyph up to 255 × 255: 255 rows of 256 entries.
inline constexpr std::size_t kDotCount = 65536;

struct OpenOutcome {
    std::optional<EditorMessage> message; // refused: no library is open any more
    std::string infoLabel;                // accepted: the face name and size, for the information label

    bool opened() const { return !message.has_value(); }
};

struct LoadOutcome {
    std::optional<EditorMessage> message; // the library could not be read; the dots are unchanged
    bool repaint = false;                 // a glyph was loaded
    bool complete = true;                 // false when the file ended inside the record (missing dots are 0)
};

// A dot set or cleared by the mouse and the cell to fill for it.
struct DotChange {
    DotPosition dot;
    bool ink = false;
    GridRect cell;
    Rgb colour;

    bool operator==(const DotChange&) const = default;
};

struct PressOutcome {
    std::optional<EditorMessage> message; // a press on the grid without a library
    std::vector<SwatchMark> swatchMarks;  // the press chose a tool: draw these now, in order
    std::optional<DotChange> dot;
    bool captureMouse = false; // keep receiving moves until the release
    bool passOn = true;        // false after the message: the press is not handed on
};

struct SaveOutcome {
    EditorMessage message; // always shown: success, refusal or the file error
    bool saved = false;
};

struct ShiftOutcome {
    bool repaint = false;       // the grid, its dots
    bool resetSteppers = false; // and both step controls back to 0
};

enum class Swatch { Grey, Black };

// Everything a paint request draws, in order: the interior, the grid (black outline, white inside),
// its lines, the ink cells, the frame of the selected swatch.
struct GridPicture {
    GridRect interior;
    GridRect grid;
    std::vector<GridLine> lines;
    std::vector<GridRect> inkCells;
    Swatch framedSwatch = Swatch::Black;
    SwatchMark swatchMark;
};

// How a dot is painted: white erases, any other colour inks.
enum class DotColour { Black, White };

class EditorDocument {
public:
    EditorDocument();

    // Opens a library chosen by the user. The header must pass the library test, have trusted
    // geometry and a width and height of at least 1; otherwise the open is refused, no library is open
    // afterwards, and the header, dots and grid keep their values.
    OpenOutcome openLibrary(const std::filesystem::path& path);

    // Reads the record of code into the dots; nothing while no library is open.
    LoadOutcome loadGlyph(std::uint16_t code);

    // Packs the dots and writes them over the record of the first unit of the character box (code 0
    // for an empty box).
    SaveOutcome saveGlyph(std::u16string_view characterBox);
    SaveOutcome saveGlyphAt(std::uint16_t code);

    // The mouse: a press picks a swatch or starts painting, a move while dragging paints, a release
    // ends the drag. The page captures the mouse between press and release.
    PressOutcome press(GridPoint point);
    std::optional<DotChange> drag(GridPoint point);
    void release();

    // Sets or clears the dot under a point strictly inside the grid.
    std::optional<DotChange> setDotAt(GridPoint point, DotColour colour);

    // A step control's buddy text changed to step (-1, 0 or 1).
    ShiftOutcome shift(ShiftAxis axis, int step);

    GridPicture paintPicture() const;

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

    DotGrid& grid() { return m_grid; }
    const DotGrid& grid() const { return m_grid; }

private:
    void clearDots();

    LibraryHeader m_header; // all zero until a library opens
    std::filesystem::path m_libraryPath;
    bool m_libraryOpen = false;                   // set by an accepted open, cleared by a refused one
    std::array<std::uint8_t, kDotCount> m_dots{}; // dot (r, c) at r × rowStride() + c, 1 = ink
    DotGrid m_grid;
};

} // namespace quillet::editor

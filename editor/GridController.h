#pragma once

// The enlarged dot grid's behaviour, without any window: where the grid lies (DotGrid), the mouse tool
// the swatches pick, what a press, a drag and a release on a point of the page do to the glyph document,
// and everything a paint request draws, as plain rectangles and colours. The page feeds it the mouse
// and repaints what it says; the grid view paints its picture.

#include "DotGrid.h"
#include "GlyphDocument.h"
#include "Result.h"

#include <optional>
#include <vector>

namespace quillet::editor {

// A dot set or cleared by the mouse and the cell to fill for it.
struct DotChange {
    DotPosition dot;
    bool ink = false;
    GridRect cell;
    Rgb colour;

    bool operator==(const DotChange&) const = default;
};

struct PressOutcome {
    std::optional<Error> error;          // a press on the grid's column band without a library
    std::vector<SwatchMark> swatchMarks; // the press chose a tool: draw these now, in order
    std::optional<DotChange> dot;
    bool captureMouse = false; // keep receiving moves until the release
    bool passOn = true;        // false after the error: the press is not handed on
};

enum class Swatch { Grey, Black };

// Everything a paint request draws, in order: the interior, the grid (black outline, white inside),
// its lines, the ink cells, the keyboard's cell, the marks the last click on a swatch drew, the frame of
// the selected swatch. The page's picture and the enlarged grid's are both of this form.
struct GridPicture {
    GridRect interior;
    GridRect grid;
    std::vector<GridLine> lines;
    std::vector<GridRect> inkCells;
    std::vector<SwatchMark> clickedSwatchMarks;
    Swatch framedSwatch = Swatch::Black;
    SwatchMark swatchMark;
    // The keyboard's cell, framed while the grid has the focus.
    std::optional<GridRect> cursor;
    // Enlarged, the grid is drawn in its own scrolled frame: the picture then has no grid, lines, ink
    // or cursor.
    bool zoomed = false;

    // The right and bottom edges of everything drawn (ink in the padding columns included).
    GridPoint extent() const;
};

// How a dot is painted: white erases, any other colour inks.
enum class DotColour { Black, White };

class GridController {
public:
    // The document outlives the controller; the controller edits its dots.
    explicit GridController(GlyphDocument& document);

    // The page's layout, in client pixels: see DotGrid::setLayout.
    void setLayout(GridRect groupBox, GridRect greySwatch, GridRect blackSwatch, GridPoint inset = {});
    // Sizes the grid for the document's glyph; called after each accepted open.
    void fitToGlyph();

    // The mouse: a press picks a swatch or starts painting, a move while dragging paints, a release
    // ends the drag. The page captures the mouse between press and release.
    PressOutcome press(GridPoint point);
    std::optional<DotChange> drag(GridPoint point);
    void release();

    // Sets or clears the dot under a point strictly inside the grid.
    std::optional<DotChange> setDotAt(GridPoint point, DotColour colour);

    // The keyboard's cell: the arrows move it over the glyph's width and height, Space toggles its dot
    // (one undo step). A press on the grid moves it to the dot pressed.
    DotPosition cursor() const { return m_cursor; }
    void moveCursor(int rows, int columns);
    std::optional<DotChange> toggleAtCursor();
    void setCursorShown(bool shown) { m_cursorShown = shown; }
    bool cursorShown() const { return m_cursorShown; }

    // Zoom: the grid drawn at zoom × the cell size in a scrolled frame; 1 is the grid as computed by
    // DotGrid, which the page's own arithmetic keeps. The largest zoom gives cells of kMaxZoomedCell.
    static constexpr unsigned kMaxZoomedCell = 64;
    int zoom() const { return m_zoom; }
    int maxZoom() const;
    // Clamped to 1..maxZoom(); returns whether the zoom changed.
    bool setZoom(int zoom);
    unsigned zoomedCellSize() const { return m_grid.cellSize() * static_cast<unsigned>(m_zoom); }
    // The enlarged grid, in its own coordinates: columns × rows cells from (0, 0), each with its grid
    // line at the left and top, the outline on the right and bottom; the padding columns lie right of
    // it. A point on a line belongs to the cell left of or above it, as at zoom 1; points outside the
    // glyph's cells give nothing.
    GridPoint zoomedExtent() const;
    std::optional<DotPosition> zoomedDotAt(GridPoint p) const;
    GridRect zoomedCellFill(DotPosition dot) const;
    // The mouse on the enlarged grid: the same strokes as press, drag and release, by dot, or by a point
    // in the enlarged grid's coordinates.
    std::optional<DotChange> pressDot(DotPosition dot);
    std::optional<DotChange> dragDot(DotPosition dot);
    std::optional<DotChange> pressZoomed(GridPoint point);
    std::optional<DotChange> dragZoomed(GridPoint point);

    // A paint request frames only the selected swatch, so the other one keeps the frame a click gave it
    // until the page is hidden, which forgets it: the page paints afresh when shown again.
    void forgetSwatchClicks() { m_clickedSwatchMarks.clear(); }

    GridPicture picture() const;
    // The enlarged grid in its own coordinates: its interior is the whole zoomedExtent(), the grid and
    // its lines are drawn at the zoomed cell size, and there are no swatch marks (they stay on the page).
    GridPicture zoomedPicture() const;

    const DotGrid& grid() const { return m_grid; }
    const GlyphDocument& document() const { return m_document; }

private:
    std::optional<DotChange> paintDot(DotPosition dot, bool ink);
    // The cells of every ink dot, padding columns included.
    template <typename CellFill> std::vector<GridRect> inkCells(CellFill cellFill) const;

    GlyphDocument& m_document;
    DotGrid m_grid;
    std::vector<SwatchMark> m_clickedSwatchMarks;
    DotPosition m_cursor;
    bool m_cursorShown = false;
    int m_zoom = 1;
};

} // namespace quillet::editor

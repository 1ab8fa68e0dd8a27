/*
 * Translates mouse and cursor input into dot changes on a GlyphDocument and describes the grid as
 * a GridPicture to be painted. A press starts dragging and opens a stroke, drags add dots to it,
 * and release closes it as one undo step. The normal and the zoomed view have their own
 * coordinates, but both end in paintDot, the one place here that sets a dot. The tool and dragging
 * state live in m_grid, and fitToGlyph has to follow a change of the glyph's size.
 */
#include "GridController.h"

#include <algorithm>

namespace quillet::editor {

GridPoint GridPicture::extent() const {
    // Ink in padding columns and the swatch frames can lie beyond the grid, so the farthest right
    // and bottom edges are gathered from them as well.
    GridPoint far{std::max(interior.right, grid.right), std::max(interior.bottom, grid.bottom)};
    const auto reach = [&far](const GridRect& r) {
        far.x = std::max(far.x, r.right);
        far.y = std::max(far.y, r.bottom);
    };
    for (const GridRect& cell : inkCells) {
        reach(cell);
    }
    for (const SwatchMark& mark : clickedSwatchMarks) {
        reach(mark.frame);
    }
    reach(swatchMark.frame);
    return far;
}

GridController::GridController(GlyphDocument& document) : m_document(document) {}

void GridController::setLayout(GridRect groupBox, GridRect greySwatch, GridRect blackSwatch,
                               GridPoint inset) {
    m_grid.setLayout(groupBox, greySwatch, blackSwatch, inset);
}

void GridController::fitToGlyph() {
    m_grid.setGridSize(m_document.width(), m_document.height());
    m_grid.computeCellSize(m_document.width(), m_document.height());
    m_cursor = {};
    // Setting the same zoom again clamps it to maxZoom, which depends on the cell size just
    // computed.
    setZoom(m_zoom);
}

void GridController::moveCursor(int rows, int columns) {
    // Before a library opens the height is 0; the inner max keeps the upper bound from falling
    // below 0, which std::clamp does not allow.
    m_cursor.row = std::clamp(m_cursor.row + rows, 0, std::max(0, m_document.height() - 1));
    m_cursor.column = std::clamp(m_cursor.column + columns, 0, std::max(0, m_document.width() - 1));
}

std::optional<DotChange> GridController::toggleAtCursor() {
    if (!m_document.libraryOpen()) {
        return std::nullopt;
    }
    // The stroke around this single dot makes a toggle one undo step. During a mouse drag it joins
    // the open stroke and ends it, and the next drag begins another.
    m_document.beginStroke();
    auto change = paintDot(m_cursor, !m_document.dot(m_cursor.row, m_cursor.column));
    m_document.endStroke();
    return change;
}

int GridController::maxZoom() const {
    // The inner max avoids a division by a cell size of 0; the outer one keeps the range 1 to
    // maxZoom valid for the clamp in setZoom.
    return std::max(1, static_cast<int>(kMaxZoomedCell / std::max(1U, m_grid.cellSize())));
}

bool GridController::setZoom(int zoom) {
    const int clamped = std::clamp(zoom, 1, maxZoom());
    const bool changed = clamped != m_zoom;
    m_zoom = clamped;
    return changed;
}

GridPoint GridController::zoomedExtent() const {
    const int cell = static_cast<int>(zoomedCellSize());
    // Padding columns may reach past the grid. With 12 grid columns, a stride of 16, 12 rows and a
    // cell of 10, the extent is 161 by 121, the extra 1 leaving room for the closing line.
    const int columns = std::max<int>(m_grid.gridCols(), m_document.rowStride());
    return {columns * cell + 1, m_grid.gridRows() * cell + 1};
}

std::optional<DotPosition> GridController::zoomedDotAt(GridPoint p) const {
    // With a cell of 10, x = 10 gives column 0 and x = 11 gives column 1. An x of 0 would give -1,
    // so the point is tested against the grid before the division.
    const int cell = static_cast<int>(zoomedCellSize());
    const GridRect grid{0, 0, m_grid.gridCols() * cell, m_grid.gridRows() * cell};
    if (!grid.containsStrictly(p)) {
        return std::nullopt;
    }
    // Rounding up, then one less: a point on a line falls in the cell before it.
    return DotPosition{(p.y + cell - 1) / cell - 1, (p.x + cell - 1) / cell - 1};
}

GridRect GridController::zoomedCellFill(DotPosition dot) const {
    const int cell = static_cast<int>(zoomedCellSize());
    const int left = dot.column * cell;
    const int top = dot.row * cell;
    // The fill stays between the grid lines: with a cell of 10, column 2 spans 21 to 30, leaving
    // the line at 20 alone.
    return {left + 1, top + 1, left + cell, top + cell};
}

std::optional<DotChange> GridController::pressDot(DotPosition dot) {
    if (!m_document.libraryOpen()) {
        return std::nullopt;
    }
    m_grid.setDragging(true);
    // Dragging and the stroke begin even if paintDot turns this dot down, so a drag can go on to
    // valid dots. The caller ends both with release.
    m_document.beginStroke();
    return paintDot(dot, !m_grid.eraseTool());
}

std::optional<DotChange> GridController::dragDot(DotPosition dot) {
    if (!m_grid.dragging()) {
        return std::nullopt;
    }
    m_document.beginStroke();
    return paintDot(dot, !m_grid.eraseTool());
}

std::optional<DotChange> GridController::paintDot(DotPosition dot, bool ink) {
    // The dot must lie within the glyph's rows, the grid's columns and the stored row, since the
    // grid's size is set separately from the document's.
    if (dot.row < 0 || dot.column < 0 || dot.row >= m_document.height() || dot.column >= m_grid.gridCols() ||
        dot.column >= m_document.rowStride()) {
        return std::nullopt;
    }
    m_document.setDot(dot.row, dot.column, ink);
    // The cursor follows the painted dot but stays within the glyph's own width, even if the dot
    // lies in the padding.
    m_cursor = {dot.row, std::min(dot.column, std::max(0, m_document.width() - 1))};
    // The rectangle is the cell in the normal view, also when the dot was painted in the zoomed
    // one.
    return DotChange{dot, ink, m_grid.cellFill(dot), ink ? kBlack : kWhite};
}

PressOutcome GridController::press(GridPoint point) {
    PressOutcome outcome;
    const GridRect& grey = m_grid.greySwatch();
    const GridRect& black = m_grid.blackSwatch();
    if (grey.containsStrictly(point)) {
        m_grid.setEraseTool(true);
        outcome.swatchMarks = {markSwatch(grey, kSwatchGrey, kSelectionRed),
                               markSwatch(black, kBlack, kBlack)};
    }
    if (black.containsStrictly(point)) {
        m_grid.setEraseTool(false);
        outcome.swatchMarks = {markSwatch(grey, kSwatchGrey, kWhite),
                               markSwatch(black, kBlack, kSelectionRed)};
    }
    // Kept for picture(), so that a later repaint shows the same marks; a press outside both
    // swatches leaves the earlier ones.
    if (!outcome.swatchMarks.empty()) {
        m_clickedSwatchMarks = outcome.swatchMarks;
    }
    // The band is tested before the grid itself, so without a library a press in it is answered
    // with the error and not passed on, even if it misses the grid.
    if (m_grid.inColumnBand(point)) {
        if (!m_document.libraryOpen()) {
            outcome.error = noLibraryError();
            outcome.passOn = false;
            return outcome;
        }
        if (m_grid.gridRect().containsStrictly(point)) {
            outcome.captureMouse = true;
            m_grid.setDragging(true);
            m_document.beginStroke();
            outcome.dot = setDotAt(point, m_grid.eraseTool() ? DotColour::White : DotColour::Black);
        }
    }
    return outcome;
}

std::optional<DotChange> GridController::drag(GridPoint point) {
    // Leaving the grid only skips dots. The stroke stays open, and painting resumes when the
    // pointer comes back.
    if (!m_grid.dragging() || !m_grid.gridRect().containsStrictly(point)) {
        return std::nullopt;
    }
    // An undo in the middle of a drag closed the stroke; what follows is a stroke of its own.
    m_document.beginStroke();
    return setDotAt(point, m_grid.eraseTool() ? DotColour::White : DotColour::Black);
}

void GridController::release() {
    m_grid.setDragging(false);
    m_document.endStroke();
}

std::optional<DotChange> GridController::setDotAt(GridPoint point, DotColour colour) {
    auto position = m_grid.dotAt(point);
    // The grid spans the glyph's width and height, so this only fails before a library is open.
    if (!position || position->row >= m_document.height() || position->column >= m_document.rowStride()) {
        return std::nullopt;
    }
    return paintDot(*position, colour != DotColour::White);
}

template <typename CellFill> std::vector<GridRect> GridController::inkCells(CellFill cellFill) const {
    std::vector<GridRect> cells;
    const GlyphBitmap& glyph = m_document.glyph();
    for (int row = 0; row < glyph.height(); ++row) {
        // Running to rowStride() rather than width() includes ink in the padding columns. The
        // caller's cellFill decides which view's coordinates the cells get.
        for (int column = 0; column < glyph.rowStride(); ++column) {
            if (glyph.dot(column, row)) {
                cells.push_back(cellFill({row, column}));
            }
        }
    }
    return cells;
}

GridPicture GridController::zoomedPicture() const {
    GridPicture picture;
    const GridPoint extent = zoomedExtent();
    const int cell = static_cast<int>(zoomedCellSize());
    const int columns = m_grid.gridCols();
    const int rows = m_grid.gridRows();
    // This picture has its origin at 0, 0 and leaves the swatch members at their defaults;
    // picture() supplies those.
    picture.interior = {0, 0, extent.x, extent.y};
    picture.grid = {0, 0, columns * cell + 1, rows * cell + 1};
    // Lines start each row and column, at 0, cell, 2 * cell and so on; the far right and bottom
    // edges are not among them.
    for (int r = 0; r < rows; ++r) {
        picture.lines.push_back({{0, r * cell}, {columns * cell, r * cell}});
    }
    for (int c = 0; c < columns; ++c) {
        picture.lines.push_back({{c * cell, 0}, {c * cell, rows * cell}});
    }
    picture.inkCells = inkCells([this](DotPosition dot) { return zoomedCellFill(dot); });
    if (m_cursorShown && m_document.libraryOpen()) {
        picture.cursor = zoomedCellFill(m_cursor);
    }
    return picture;
}

std::optional<DotChange> GridController::pressZoomed(GridPoint point) {
    const std::optional<DotPosition> dot = zoomedDotAt(point);
    return dot ? pressDot(*dot) : std::nullopt;
}

std::optional<DotChange> GridController::dragZoomed(GridPoint point) {
    const std::optional<DotPosition> dot = zoomedDotAt(point);
    return dot ? dragDot(*dot) : std::nullopt;
}

GridPicture GridController::picture() const {
    GridPicture picture;
    picture.interior = m_grid.interior();
    // While zoomed, the ink cells and the cursor are left out here and come from zoomedPicture;
    // the grid, its lines and the swatches are still filled in.
    picture.zoomed = m_zoom > 1;
    if (!picture.zoomed && m_cursorShown && m_document.libraryOpen()) {
        picture.cursor = m_grid.cellFill(m_cursor);
    }
    picture.grid = m_grid.gridRect();
    picture.lines = m_grid.gridLines();
    // Ink in the padding columns is painted too, to the right of the grid.
    if (!picture.zoomed) {
        picture.inkCells = inkCells([this](DotPosition dot) { return m_grid.cellFill(dot); });
    }
    picture.clickedSwatchMarks = m_clickedSwatchMarks;
    // The framed swatch is derived from the current tool, so it is right even before any swatch
    // has been clicked.
    if (m_grid.eraseTool()) {
        picture.framedSwatch = Swatch::Grey;
        picture.swatchMark = markSwatch(m_grid.greySwatch(), kSwatchGrey, kSelectionRed);
    } else {
        picture.framedSwatch = Swatch::Black;
        picture.swatchMark = markSwatch(m_grid.blackSwatch(), kBlack, kSelectionRed);
    }
    return picture;
}

} // namespace quillet::editor

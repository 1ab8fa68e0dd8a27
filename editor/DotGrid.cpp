#include "DotGrid.h"

#include <algorithm>

namespace quillet::editor {

SwatchMark markSwatch(GridRect swatch, Rgb fillColour, Rgb frameColour) {
    return SwatchMark{swatch.enlarged(2), frameColour, swatch, fillColour};
}

GridRect groupBoxInterior(GridRect groupBox) {
    // The group box draws a frame of two pixels, and its top edge sits in the middle of the caption
    // line, so the interior starts nine pixels down.
    return {groupBox.left + 2, groupBox.top + 9, groupBox.right - 2, groupBox.bottom - 2};
}

void DotGrid::setLayout(GridRect groupBox, GridRect greySwatch, GridRect blackSwatch, GridPoint inset) {
    m_interior = groupBoxInterior(groupBox);
    m_inset = inset;
    m_greySwatch = greySwatch;
    m_blackSwatch = blackSwatch;
    placeGrid();
}

void DotGrid::computeCellSize(int width, int height) {
    const unsigned smaller =
        std::min(static_cast<unsigned>(width) & 0xFF, static_cast<unsigned>(height) & 0xFF);
    if (smaller == 0) {
        return;
    }
    m_cellSize = kGridSpan / smaller;
    // The margin centres the smaller side within the span; the larger side gets the same margin.
    m_gridMargin = static_cast<std::uint8_t>((kGridSpan % smaller) / 2);
    placeGrid();
}

void DotGrid::setGridSize(int cols, int rows) {
    m_gridCols = static_cast<std::uint8_t>(cols & 0xFF);
    m_gridRows = static_cast<std::uint8_t>(rows & 0xFF);
    placeGrid();
}

void DotGrid::placeGrid() {
    const int cell = static_cast<int>(m_cellSize);
    m_gridRect.left = m_interior.left + m_inset.x + m_gridMargin;
    m_gridRect.top = m_interior.top + m_inset.y + m_gridMargin;
    m_gridRect.right = m_gridRect.left + cell * m_gridCols;
    m_gridRect.bottom = m_gridRect.top + cell * m_gridRows;
}

std::vector<GridLine> DotGrid::gridLines() const {
    const int cell = static_cast<int>(m_cellSize);
    const GridRect& g = m_gridRect;
    std::vector<GridLine> lines;
    lines.reserve(static_cast<std::size_t>(m_gridRows) + m_gridCols);
    for (int e = 0; e < m_gridRows; ++e) {
        lines.push_back({{g.left, g.top + e * cell}, {g.left + m_gridCols * cell, g.top + e * cell}});
    }
    for (int i = 0; i < m_gridCols; ++i) {
        lines.push_back({{g.left + i * cell, g.top}, {g.left + i * cell, g.top + m_gridRows * cell}});
    }
    return lines;
}

GridRect DotGrid::cellFillAt(int x, int y) const {
    const int cell = static_cast<int>(m_cellSize);
    return {x + 1, y + 1, x + cell, y + cell};
}

GridRect DotGrid::cellFill(DotPosition dot) const {
    const int cell = static_cast<int>(m_cellSize);
    return cellFillAt(m_gridRect.left + dot.column * cell, m_gridRect.top + dot.row * cell);
}

std::optional<DotPosition> DotGrid::dotAt(GridPoint p) const {
    if (!m_gridRect.containsStrictly(p)) {
        return std::nullopt;
    }
    // ceil(d / cell) - 1 for d > 0: a point on a line (d a multiple of the cell) belongs to the cell
    // before it.
    const int cell = static_cast<int>(m_cellSize);
    const int dx = p.x - m_gridRect.left;
    const int dy = p.y - m_gridRect.top;
    return DotPosition{(dy + cell - 1) / cell - 1, (dx + cell - 1) / cell - 1};
}

} // namespace quillet::editor

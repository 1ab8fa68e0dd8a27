#include "GridController.h"

#include <algorithm>

namespace quillet::editor {

GridPoint GridPicture::extent() const {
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

void GridController::setLayout(GridRect groupBox, GridRect greySwatch, GridRect blackSwatch) {
    m_grid.setLayout(groupBox, greySwatch, blackSwatch);
}

void GridController::fitToGlyph() {
    m_grid.setGridSize(m_document.width(), m_document.height());
    m_grid.computeCellSize(m_document.width(), m_document.height());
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
    if (!outcome.swatchMarks.empty()) {
        m_clickedSwatchMarks = outcome.swatchMarks;
    }
    if (m_grid.inColumnBand(point)) {
        if (!m_document.libraryOpen()) {
            outcome.error = noLibraryError();
            outcome.passOn = false;
            return outcome;
        }
        if (m_grid.gridRect().containsStrictly(point)) {
            outcome.captureMouse = true;
            m_grid.setDragging(true);
            outcome.dot = setDotAt(point, m_grid.eraseTool() ? DotColour::White : DotColour::Black);
        }
    }
    return outcome;
}

std::optional<DotChange> GridController::drag(GridPoint point) {
    if (!m_grid.dragging() || !m_grid.gridRect().containsStrictly(point)) {
        return std::nullopt;
    }
    return setDotAt(point, m_grid.eraseTool() ? DotColour::White : DotColour::Black);
}

void GridController::release() {
    m_grid.setDragging(false);
}

std::optional<DotChange> GridController::setDotAt(GridPoint point, DotColour colour) {
    auto position = m_grid.dotAt(point);
    // The grid spans the glyph's width and height, so this only fails before a library is open.
    if (!position || position->row >= m_document.height() || position->column >= m_document.rowStride()) {
        return std::nullopt;
    }
    const bool ink = colour != DotColour::White;
    m_document.setDot(position->row, position->column, ink);
    return DotChange{*position, ink, m_grid.cellFill(*position), ink ? kBlack : kWhite};
}

GridPicture GridController::picture() const {
    GridPicture picture;
    picture.interior = m_grid.interior();
    picture.grid = m_grid.gridRect();
    picture.lines = m_grid.gridLines();
    // Ink in the padding columns is painted too, to the right of the grid.
    const int stride = m_document.rowStride();
    const std::span<const std::uint8_t> dots = m_document.dots();
    for (int i = 0; i < m_document.height() * stride; ++i) {
        if (dots[static_cast<std::size_t>(i)] != 0) {
            picture.inkCells.push_back(m_grid.cellFill({i / stride, i % stride}));
        }
    }
    picture.clickedSwatchMarks = m_clickedSwatchMarks;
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

#include "DotGridView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quillet {

namespace {

QRect toQRect(const editor::GridRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

QColor toQColor(editor::Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// The keyboard's cell: a red frame two pixels wide inside the cell, with the dot's colour in the middle.
void paintCursor(QPainter& painter, const QRect& cell) {
    const int width = std::min({2, cell.width() / 2, cell.height() / 2});
    const QColor red = toQColor(editor::kSelectionRed);
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), width), red);
    painter.fillRect(QRect(cell.left(), cell.bottom() - width + 1, cell.width(), width), red);
    painter.fillRect(QRect(cell.left(), cell.top(), width, cell.height()), red);
    painter.fillRect(QRect(cell.right() - width + 1, cell.top(), width, cell.height()), red);
}

void paintSwatchMark(QPainter& painter, const editor::SwatchMark& mark) {
    painter.fillRect(toQRect(mark.frame), toQColor(mark.frameColour));
    painter.fillRect(toQRect(mark.fill), toQColor(mark.fillColour));
}

} // namespace

DotGridView::DotGridView(const editor::GridController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QSize DotGridView::sizeHint() const {
    const editor::GridPoint extent = m_controller.picture().extent();
    return QSize(extent.x, extent.y);
}

void DotGridView::showDotChange(const editor::DotChange& change) {
    update(toQRect(change.cell));
    emit dotsChanged();
}

void DotGridView::showGlyph() {
    update();
    emit dotsChanged();
}

void DotGridView::paintEvent(QPaintEvent*) {
    const editor::GridPicture picture = m_controller.picture();
    QPainter painter(this);
    painter.fillRect(toQRect(picture.interior), toQColor(editor::kInteriorBlue));
    if (picture.zoomed) {
        // The enlarged grid has its own scrolled frame over the interior.
        for (const editor::SwatchMark& mark : picture.clickedSwatchMarks) {
            paintSwatchMark(painter, mark);
        }
        paintSwatchMark(painter, picture.swatchMark);
        return;
    }
    // A black outline one pixel wide around a white inside; the right and bottom edges stay black, the
    // top and left ones are drawn over by the first grid lines.
    const QRect grid = toQRect(picture.grid);
    painter.fillRect(grid, Qt::black);
    painter.fillRect(grid.adjusted(1, 1, -1, -1), Qt::white);
    // The lines run along one axis and stop one pixel short of their end point.
    const QColor green = toQColor(editor::kLineGreen);
    for (const editor::GridLine& line : picture.lines) {
        if (line.from.y == line.to.y) {
            painter.fillRect(QRect(line.from.x, line.from.y, line.to.x - line.from.x, 1), green);
        } else {
            painter.fillRect(QRect(line.from.x, line.from.y, 1, line.to.y - line.from.y), green);
        }
    }
    const QColor ink = toQColor(editor::kBlack);
    for (const editor::GridRect& cell : picture.inkCells) {
        painter.fillRect(toQRect(cell), ink);
    }
    if (picture.cursor) {
        paintCursor(painter, toQRect(*picture.cursor));
    }
    for (const editor::SwatchMark& mark : picture.clickedSwatchMarks) {
        paintSwatchMark(painter, mark);
    }
    paintSwatchMark(painter, picture.swatchMark);
}

ZoomedGridView::ZoomedGridView(editor::GridController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setContextMenuPolicy(Qt::CustomContextMenu);
    fit();
}

void ZoomedGridView::fit() {
    const editor::GridPoint extent = m_controller.zoomedExtent();
    resize(extent.x, extent.y);
    update();
}

void ZoomedGridView::paintEvent(QPaintEvent* event) {
    const editor::GlyphDocument& document = m_controller.document();
    const int cell = static_cast<int>(m_controller.zoomedCellSize());
    const int cols = m_controller.grid().gridCols();
    const int rows = m_controller.grid().gridRows();
    QPainter painter(this);
    painter.fillRect(event->rect(), toQColor(editor::kInteriorBlue));
    painter.fillRect(QRect(0, 0, cols * cell + 1, rows * cell + 1), Qt::black);
    painter.fillRect(QRect(1, 1, cols * cell - 1, rows * cell - 1), Qt::white);
    const QColor green = toQColor(editor::kLineGreen);
    for (int r = 0; r < rows; ++r) {
        painter.fillRect(QRect(0, r * cell, cols * cell, 1), green);
    }
    for (int c = 0; c < cols; ++c) {
        painter.fillRect(QRect(c * cell, 0, 1, rows * cell), green);
    }
    for (int r = 0; r < document.height(); ++r) {
        for (int c = 0; c < document.rowStride(); ++c) {
            if (document.dot(r, c)) {
                painter.fillRect(toQRect(m_controller.zoomedCellFill({r, c})), Qt::black);
            }
        }
    }
    if (m_controller.cursorShown() && document.libraryOpen()) {
        paintCursor(painter, toQRect(m_controller.zoomedCellFill(m_controller.cursor())));
    }
}

void ZoomedGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    emit pressed();
    if (const auto dot = dotAt(event)) {
        if (m_controller.pressDot(*dot)) {
            emit dotsChanged();
        }
    }
}

void ZoomedGridView::mouseMoveEvent(QMouseEvent* event) {
    if (const auto dot = dotAt(event)) {
        if (m_controller.dragDot(*dot)) {
            emit dotsChanged();
        }
    }
}

void ZoomedGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_controller.release();
    }
}

std::optional<editor::DotPosition> ZoomedGridView::dotAt(const QMouseEvent* event) const {
    const QPoint p = event->position().toPoint();
    return m_controller.zoomedDotAt({p.x(), p.y()});
}

} // namespace quillet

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

DotGridView::DotGridView(editor::GridController& controller, Scale scale, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_scale(scale) {
    setFocusPolicy(Qt::NoFocus);
    if (scale == Scale::Page) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setContextMenuPolicy(Qt::CustomContextMenu);
        fit();
    }
}

QSize DotGridView::sizeHint() const {
    const editor::GridPoint extent = picture().extent();
    return QSize(extent.x, extent.y);
}

void DotGridView::showDotChange(const editor::DotChange& change) {
    // The cursor moves onto the changed dot: the cell it was painted in last time loses its frame.
    if (m_paintedCursor) {
        update(*m_paintedCursor);
    }
    // Enlarged, the change is in the zoomed grid's own cells.
    if (m_scale == Scale::Page) {
        update(toQRect(change.cell));
    } else {
        update(toQRect(m_controller.zoomedCellFill(change.dot)));
    }
    emit dotsChanged();
}

void DotGridView::showGlyph() {
    update();
    emit dotsChanged();
}

void DotGridView::fit() {
    const editor::GridPoint extent = m_controller.zoomedExtent();
    resize(extent.x, extent.y);
    update();
}

editor::GridPicture DotGridView::picture() const {
    return m_scale == Scale::Page ? m_controller.picture() : m_controller.zoomedPicture();
}

void DotGridView::paintEvent(QPaintEvent*) {
    const editor::GridPicture picture = this->picture();
    QPainter painter(this);
    painter.fillRect(toQRect(picture.interior), toQColor(editor::kInteriorBlue));
    if (!picture.zoomed) {
        // A black outline one pixel wide around a white inside; the right and bottom edges stay black,
        // the top and left ones are drawn over by the first grid lines.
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
    }
    m_paintedCursor.reset();
    if (picture.cursor) {
        m_paintedCursor = toQRect(*picture.cursor);
    }
    // Enlarged, the grid has its own scrolled view over the interior; the swatches stay on the page.
    for (const editor::SwatchMark& mark : picture.clickedSwatchMarks) {
        paintSwatchMark(painter, mark);
    }
    if (m_scale == Scale::Page) {
        paintSwatchMark(painter, picture.swatchMark);
    }
}

bool DotGridView::mapPress(QPoint point) {
    const editor::GridPoint p{point.x(), point.y()};
    if (m_scale == Scale::Zoomed) {
        emit pressed();
        if (const std::optional<editor::DotChange> change = m_controller.pressZoomed(p)) {
            showDotChange(*change);
        }
        return true;
    }
    const editor::PressOutcome outcome = m_controller.press(p);
    if (outcome.captureMouse) {
        emit pressed();
    }
    if (outcome.captureMouse || !outcome.swatchMarks.empty()) {
        update();
    }
    if (outcome.error) {
        emit refused(*outcome.error);
    }
    if (outcome.dot) {
        showDotChange(*outcome.dot);
    }
    return outcome.captureMouse || !outcome.passOn;
}

void DotGridView::mapDrag(QPoint point) {
    const editor::GridPoint p{point.x(), point.y()};
    const std::optional<editor::DotChange> change =
        m_scale == Scale::Zoomed ? m_controller.dragZoomed(p) : m_controller.drag(p);
    if (change) {
        showDotChange(*change);
    }
}

void DotGridView::mapRelease() {
    m_controller.release();
}

void DotGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    mapPress(event->position().toPoint());
}

void DotGridView::mouseMoveEvent(QMouseEvent* event) {
    mapDrag(event->position().toPoint());
}

void DotGridView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        mapRelease();
    }
}

} // namespace quillet

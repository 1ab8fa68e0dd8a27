#include "DotGridView.h"

#include <QPainter>

namespace quillet {

namespace {

QRect toQRect(const editor::GridRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

QColor toQColor(editor::Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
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
    for (const editor::SwatchMark& mark : picture.clickedSwatchMarks) {
        paintSwatchMark(painter, mark);
    }
    paintSwatchMark(painter, picture.swatchMark);
}

} // namespace quillet

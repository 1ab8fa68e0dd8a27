/*
 * Lays an enlarged, scrollable copy of the grid over the page's own and shows it while the zoom is
 * above 1. Zoom and cursor live in the controller; the frame reads them afresh each time and keeps
 * no copy. A zoom step runs from zoomBy through applyZoom, which resizes and shows the view, to
 * showCursor, which scrolls to the keyboard's cell.
 */
#include "GridZoomFrame.h"

#include "DotGridView.h"

#include <QWheelEvent>

namespace quillet {

GridZoomFrame::GridZoomFrame(editor::GridController& controller, DotGridView& pageView, QWidget* parent)
    : QScrollArea(parent), m_controller(controller), m_pageView(pageView) {
    const editor::GridRect interior = controller.grid().interior();
    setGeometry(interior.left, interior.top, interior.width(), interior.height());
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The view sets its own size in fit(); a resizable widget would be resized by the scroll area
    // instead.
    setWidgetResizable(false);
    // Enlarged, the grid always outgrows its frame.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(editor::kInteriorBlue.red, editor::kInteriorBlue.green,
                                                 editor::kInteriorBlue.blue));
    setPalette(background);
    viewport()->setAutoFillBackground(true);
    m_view = new DotGridView(controller, DotGridView::Scale::Zoomed, this);
    // Replaces the NoFocus set by the view's constructor. It must come before the proxy is set,
    // since Qt passes a later policy change on to the proxy.
    m_view->setFocusPolicy(Qt::ClickFocus);
    // The page holds the grid's focus, whichever view is clicked.
    m_view->setFocusProxy(parent);
    setWidget(m_view);
    // The view does not handle the wheel, so the event travels up to the viewport, where the
    // filter sees it before the area scrolls.
    viewport()->installEventFilter(this);
    hide();
}

void GridZoomFrame::zoomBy(int steps) {
    if (m_controller.document().libraryOpen() && m_controller.setZoom(m_controller.zoom() + steps)) {
        applyZoom();
    }
}

void GridZoomFrame::applyZoom() {
    // The new size comes first, because showCursor scrolls within it.
    m_view->fit();
    setVisible(m_controller.zoom() > 1);
    m_pageView.update();
    if (m_controller.zoom() > 1) {
        showCursor();
    }
}

void GridZoomFrame::showCursor() {
    m_pageView.update();
    m_view->update();
    if (m_controller.zoom() > 1) {
        const editor::GridRect cell = m_controller.zoomedCellFill(m_controller.cursor());
        const int cellSize = static_cast<int>(m_controller.zoomedCellSize());
        // Aims at the cell's centre with a margin of one cell: for a cell 20 wide starting at 100,
        // the centre is 110 and 90 to 130 is kept in view.
        ensureVisible(cell.left + cellSize / 2, cell.top + cellSize / 2, cellSize, cellSize);
    }
}

bool GridZoomFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
            // One event is one step, however large its delta. With Ctrl held the event is consumed
            // even without vertical movement, so it never scrolls.
            if (wheel->angleDelta().y() != 0) {
                zoomBy(wheel->angleDelta().y() > 0 ? 1 : -1);
            }
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace quillet

#pragma once

// The scrolled frame over the grid's interior that shows the grid enlarged: a DotGridView at the
// controller's zoom, hidden at zoom 1. It keeps the zoom and the keyboard's cell in view for both views
// (the page's own and its enlarged one). Ctrl+wheel over it zooms; a wheel without Ctrl scrolls.

#include "GridController.h"

#include <QScrollArea>

namespace quillet {

class DotGridView;

class GridZoomFrame : public QScrollArea {
    Q_OBJECT
public:
    // pageView: the grid drawn on the page itself, under the frame.
    GridZoomFrame(editor::GridController& controller, DotGridView& pageView, QWidget* parent);

    DotGridView* view() const { return m_view; }
    // Zooms in (steps > 0) or out while a library is open.
    void zoomBy(int steps);
    // After the zoom or the glyph changed: fits the view and shows the frame while enlarged.
    void applyZoom();
    // The keyboard's cell moved or was shown or hidden: repaints both views and, enlarged, scrolls the
    // cell into view.
    void showCursor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    editor::GridController& m_controller;
    DotGridView& m_pageView;
    DotGridView* m_view = nullptr;
};

} // namespace quillet

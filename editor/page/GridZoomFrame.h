#pragma once

// The scrolled frame over the grid's interior that shows the grid enlarged: a DotGridView at the
// controller's zoom. Hidden at zoom 1. Ctrl+wheel over it asks for another zoom; a wheel without Ctrl
// scrolls.

#include "GridController.h"

#include <QScrollArea>

namespace quillet {

class DotGridView;

class GridZoomFrame : public QScrollArea {
    Q_OBJECT
public:
    GridZoomFrame(editor::GridController& controller, QWidget* parent);

    DotGridView* view() const { return m_view; }
    // After the zoom or the glyph changed: fits the view and shows the frame while enlarged.
    void applyZoom();
    // Scrolls the enlarged cell of dot into view.
    void showDot(editor::DotPosition dot);

signals:
    void zoomRequested(int steps);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    editor::GridController& m_controller;
    DotGridView* m_view = nullptr;
};

} // namespace quillet

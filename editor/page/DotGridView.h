#pragma once

// The enlarged dot grid on screen: paints the grid controller's picture and nothing else. Ink in the
// padding columns lies right of the grid's group box and a tall glyph's rows run below it, so the view
// covers the whole page, under every control. It lets the mouse through to the page, which maps each
// press, drag and release onto the controller and tells the view what to repaint.

#include "GridController.h"

#include <QWidget>

namespace quillet {

class DotGridView : public QWidget {
    Q_OBJECT
public:
    DotGridView(const editor::GridController& controller, QWidget* parent);

    // Reaches the right and bottom edges of everything the picture draws.
    QSize sizeHint() const override;

    // The mouse changed one dot: repaints its cell.
    void showDotChange(const editor::DotChange& change);
    // The glyph changed as a whole (loaded, shifted) or the grid was fitted to a new one.
    void showGlyph();

signals:
    // The dots shown changed, by the mouse or by a command.
    void dotsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const editor::GridController& m_controller;
};

} // namespace quillet

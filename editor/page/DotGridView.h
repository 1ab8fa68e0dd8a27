#pragma once

// The enlarged dot grid on screen: paints the grid controller's picture and nothing else. Ink in the
// padding columns lies right of the grid's group box and a tall glyph's rows run below it, so the view
// covers the whole page, under every control. It lets the mouse through to the page, which maps each
// press, drag and release onto the controller and tells the view what to repaint.

#include "GridController.h"

#include <QWidget>

#include <optional>

class QMouseEvent;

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

// The grid enlarged by the controller's zoom, inside a scroll area over the grid's frame: paints the
// glyph, its padding columns and the keyboard's cell, and maps the mouse onto the controller by dot.
class ZoomedGridView : public QWidget {
    Q_OBJECT
public:
    ZoomedGridView(editor::GridController& controller, QWidget* parent);

    // Takes the size of the grid at the controller's zoom.
    void fit();

signals:
    void pressed();
    void dotsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<editor::DotPosition> dotAt(const QMouseEvent* event) const;

    editor::GridController& m_controller;
};

} // namespace quillet

#pragma once

// The dot grid on screen, at any zoom: paints one of the grid controller's pictures and nothing else.
//
// On the page (Scale::Page) the view covers the whole page, under every control, because ink in the
// padding columns lies right of the grid's group box and a tall glyph's rows run below it; it lets the
// mouse through to the page, which hands each press, drag and release back to the view to map. Enlarged
// (Scale::Zoomed) it sits in a scroll area over the grid's frame, paints the controller's enlarged
// picture and takes the mouse itself. Either way a point goes through the controller, which says what
// changed; the view repaints that.

#include "GridController.h"
#include "Result.h"

#include <QWidget>

#include <optional>

class QMouseEvent;

namespace quillet {

class DotGridView : public QWidget {
    Q_OBJECT
public:
    enum class Scale { Page, Zoomed };

    DotGridView(editor::GridController& controller, Scale scale, QWidget* parent);

    // Reaches the right and bottom edges of everything the picture draws.
    QSize sizeHint() const override;

    // The mouse changed one dot: repaints its cell.
    void showDotChange(const editor::DotChange& change);
    // The glyph changed as a whole (loaded, shifted) or the grid was fitted to a new one.
    void showGlyph();
    // Enlarged: takes the size of the grid at the controller's zoom.
    void fit();

    // The left button at a point of the view: pressed, dragged, released. A press returns whether it
    // was taken (the page then keeps the mouse until the release).
    bool mapPress(QPoint point);
    void mapDrag(QPoint point);
    void mapRelease();

signals:
    // A press on the grid that takes the keyboard's focus to it.
    void pressed();
    // A press the controller refused (on the grid's columns without a library).
    void refused(const Error& error);
    // The dots shown changed, by the mouse or by a command.
    void dotsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    editor::GridPicture picture() const;

    editor::GridController& m_controller;
    Scale m_scale;
    // Where the last paint framed the keyboard's cell, to be painted over when the cursor moves.
    std::optional<QRect> m_paintedCursor;
};

} // namespace quillet

#pragma once

// The surface the main window draws its preview on: a child laid over the preview frame's interior and
// kept above the window's group boxes, whose styled frames would otherwise tint the preview. It paints
// nothing of its own; the owner's paint function draws in the owner's coordinates, clipped to the pane.

#include <QWidget>

#include <functional>

class QPainter;

namespace quillet {

class PreviewPane : public QWidget {
    Q_OBJECT
public:
    using PaintFunction = std::function<void(QPainter& painter)>;

    PreviewPane(QWidget* owner, PaintFunction paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintFunction m_paint;
};

} // namespace quillet

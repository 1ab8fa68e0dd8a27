#include "PreviewPane.h"

#include <QPainter>

namespace quillet {

PreviewPane::PreviewPane(QWidget* owner, PaintFunction paint) : QWidget(owner), m_paint(std::move(paint)) {
    // Clicks and the context menu belong to the window underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void PreviewPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate(-pos());
    if (m_paint) {
        m_paint(painter);
    }
}

} // namespace quillet

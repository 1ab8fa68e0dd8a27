/*
 * Shows one glyph image inside the frame: setGlyph stores the converted image and schedules a
 * repaint, and paintEvent draws the stored image.
 */
#include "PreviewPane.h"

#include "PreviewGeometry.h"

#include <QPainter>

namespace quillet {

PreviewPane::PreviewPane(QWidget* parent, const QRect& frame) : QWidget(parent), m_frame(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(previewFrameInterior(frame));
}

void PreviewPane::setGlyph(const GlyphBitmap& glyph) {
    m_glyph = glyphImage(glyph);
    update();
}

QRect PreviewPane::glyphRect() const {
    return placePreview(m_frame, m_glyph.width(), m_glyph.height());
}

QSize PreviewPane::sizeHint() const {
    return previewFrameInterior(m_frame).size();
}

void PreviewPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent stops Qt erasing the background, so this fill must cover the whole pane.
    painter.fillRect(rect(), QColor(kPreviewFrameColor));
    if (!m_glyph.isNull()) {
        // From parent to pane coordinates: x 50 with the pane at 12 becomes 38.
        painter.drawImage(glyphRect().topLeft() - pos(), m_glyph);
    }
}

} // namespace quillet

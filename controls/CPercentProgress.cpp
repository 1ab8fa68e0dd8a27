/*
 * Paints a percentage bar from a position kept beside the base class's clamped value, so that
 * out-of-range positions stay recognisable. The colour setters store what the next paint reads.
 * Painting picks an empty, zero or gradient bar, buffers only the gradient, and draws the optional
 * text last.
 */
#include "CPercentProgress.h"

#include "COffscreenDC.h"
#include "PixelPainting.h"
#include "ProgressGradient.h"
#include "SystemColors.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace quillet {

CPercentProgress::CPercentProgress(QWidget* parent) : QProgressBar(parent) {
    setRange(kLowerBound, kUpperBound);
    // A fresh QProgressBar holds one below its minimum, so without this the first SetPosition
    // would return -1 instead of 0.
    setValue(kLowerBound);
    m_trackColor = systemColor(*this, SystemColor::ButtonFace);
    // The paint covers the whole bar, so there is no background to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CPercentProgress::SetPosition(int position) {
    const int previous = value();
    m_position = position;
    setValue(std::clamp(position, kLowerBound, kUpperBound));
    // Needed even when the clamped value stays put: going from 100 to 150 leaves value() at 100,
    // yet the bar must turn empty.
    update();
    return previous;
}

void CPercentProgress::SetGradient(ColorRef start, ColorRef end) {
    m_gradientStart = start;
    m_gradientEnd = end;
}

void CPercentProgress::SetTrackColor(ColorRef color) {
    m_trackColor = color;
}

void CPercentProgress::SetPercentColor(ColorRef color) {
    m_percentColor = color;
}

void CPercentProgress::ShowPercent(bool show) {
    m_showPercent = show;
}

void CPercentProgress::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect client = rect();
    const ColorRef face = systemColor(*this, SystemColor::ButtonFace);
    if (m_position < kLowerBound || m_position > kUpperBound) {
        fillSolid(painter, client, face);
        return;
    }
    if (m_position == kLowerBound) {
        fillSolid(painter, client, face);
    } else {
        const int filled = filledWidth(m_position, kUpperBound, client.width());
        // With equal gradient colours there are no bands; the buffer's track colour then fills the bar.
        COffscreenDC offscreen(painter, event->rect(), toQColor(m_trackColor));
        for (const SolidRect& solid : gradientRects(m_gradientStart, m_gradientEnd, m_trackColor,
                                                    client.width(), client.height(), filled)) {
            fillSolid(offscreen.painter(),
                      QRect(solid.left, solid.top, solid.right - solid.left, solid.bottom - solid.top),
                      solid.color);
        }
    }
    // The buffer's scope ended with the branch above, so the gradient is already on the widget and
    // the text lands on top; position 0 gets its text too.
    if (m_showPercent) {
        painter.setPen(toQColor(m_percentColor));
        painter.setFont(font());
        painter.drawText(client, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(percentText(m_position, kUpperBound)));
    }
}

} // namespace quillet

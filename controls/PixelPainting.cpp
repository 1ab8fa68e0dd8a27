/*
 * Reduces fills, borders and straight lines to spans with exclusive ends, which fillSpan paints
 * or, when empty, drops. The focus rectangle instead goes pixel by pixel through invertPixel,
 * under an XOR mode that drawFocusRect sets and restores around it.
 */
#include "PixelPainting.h"

#include "SystemColors.h"

#include <QPainter>

#include <cassert>

namespace quillet {

namespace {

// QRect::right() is x + width - 1; this is one further, so x 10 and width 5 give 15, not 14.
int rightOf(const QRect& rect) {
    return rect.x() + rect.width();
}
int bottomOf(const QRect& rect) {
    return rect.y() + rect.height();
}

// Right and bottom exclusive; an empty or inverted span paints nothing.
void fillSpan(QPainter& painter, int left, int top, int right, int bottom, ColorRef color) {
    if (right > left && bottom > top) {
        painter.fillRect(QRect(left, top, right - left, bottom - top), toQColor(color));
    }
}

// Inverts only under the XOR mode its caller sets; otherwise it would paint white. The parity test
// makes the dots: on row 0, x 0, 2 and 4 change while 1 and 3 do not.
void invertPixel(QPainter& painter, int x, int y) {
    if ((x + y) % 2 == 0) {
        painter.fillRect(QRect(x, y, 1, 1), Qt::white);
    }
}

} // namespace

void fillSolid(QPainter& painter, const QRect& rect, ColorRef color) {
    fillSpan(painter, rect.x(), rect.y(), rightOf(rect), bottomOf(rect), color);
}

void frameRect(QPainter& painter, const QRect& rect, ColorRef color) {
    const int left = rect.x();
    const int top = rect.y();
    const int right = rightOf(rect);
    const int bottom = bottomOf(rect);
    // Without this a rectangle 0 wide and 5 high would still get a 5-pixel column, since the left
    // edge's span is one pixel wide whatever the width.
    if (right <= left || bottom <= top) {
        return;
    }
    fillSpan(painter, left, top, right, top + 1, color);
    fillSpan(painter, left, bottom - 1, right, bottom, color);
    fillSpan(painter, left, top, left + 1, bottom, color);
    fillSpan(painter, right - 1, top, right, bottom, color);
}

void draw3dRect(QPainter& painter, const QRect& rect, ColorRef topLeft, ColorRef bottomRight) {
    const int left = rect.x();
    const int top = rect.y();
    const int right = rightOf(rect);
    const int bottom = bottomOf(rect);
    fillSpan(painter, left, top, right - 1, top + 1, topLeft);
    fillSpan(painter, left, top, left + 1, bottom - 1, topLeft);
    // Full height, unlike the left column: in a 4 by 3 rectangle at (0, 0) the top row covers x 0
    // to 2 and this column takes (3, 0).
    fillSpan(painter, right - 1, top, right, bottom, bottomRight);
    fillSpan(painter, left, bottom - 1, right, bottom, bottomRight);
}

void drawPolyline(QPainter& painter, std::initializer_list<QPoint> points, ColorRef color) {
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous != nullptr) {
            const QPoint from = *previous;
            assert(from.x() == point.x() || from.y() == point.y());
            if (from.y() == point.y()) {
                // Leftwards the span starts just after the end point; rightwards it stops before it.
                const int first = point.x() > from.x() ? from.x() : point.x() + 1;
                // From x 5 to 2 this paints 3, 4 and 5; from 2 to 5 it paints 2, 3 and 4. Two
                // equal points give an empty span.
                const int last = point.x() > from.x() ? point.x() - 1 : from.x();
                fillSpan(painter, first, from.y(), last + 1, from.y() + 1, color);
            } else {
                const int first = point.y() > from.y() ? from.y() : point.y() + 1;
                const int last = point.y() > from.y() ? point.y() - 1 : from.y();
                fillSpan(painter, from.x(), first, from.x() + 1, last + 1, color);
            }
        }
        previous = &point;
    }
}

void drawFocusRect(QPainter& painter, const QRect& rect) {
    const int left = rect.x();
    const int top = rect.y();
    const int right = rightOf(rect);
    const int bottom = bottomOf(rect);
    if (right <= left || bottom <= top) {
        return;
    }
    painter.save();
    // XOR with white inverts red, green and blue and leaves alpha alone; each border pixel is visited
    // exactly once so that corners are not inverted back.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (int x = left; x < right; ++x) {
        invertPixel(painter, x, top);
        // In a rectangle one pixel high both rows are the same, and a second inversion would undo
        // the first.
        if (bottom - 1 > top) {
            invertPixel(painter, x, bottom - 1);
        }
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        invertPixel(painter, left, y);
        if (right - 1 > left) {
            invertPixel(painter, right - 1, y);
        }
    }
    painter.restore();
}

} // namespace quillet

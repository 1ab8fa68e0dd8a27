#pragma once

// Exact, pixel-addressed drawing for the owner-drawn controls. Rectangles are taken with right and
// bottom exclusive (QRect's x() + width(), y() + height()); nothing is antialiased, so every call paints
// whole pixels of one colour and the controls' looks can be checked pixel by pixel.

#include "ColorRef.h"

#include <QPoint>
#include <QRect>

#include <initializer_list>

class QPainter;

namespace quillet {

void fillSolid(QPainter& painter, const QRect& rect, ColorRef color);

// A 1-pixel border just inside the rectangle.
void frameRect(QPainter& painter, const QRect& rect, ColorRef color);

// A 1-pixel border: the top row and left column in topLeft, except the top-right and bottom-left corner
// pixels, which belong with the right column and bottom row to bottomRight.
void draw3dRect(QPainter& painter, const QRect& rect, ColorRef topLeft, ColorRef bottomRight);

// A 1-pixel line from the first point through the others. Segments must be horizontal or vertical. As
// with a pen moved from point to point, each segment stops one pixel short of its end point, which only
// the next segment (if any) paints.
void drawPolyline(QPainter& painter, std::initializer_list<QPoint> points, ColorRef color);

// The dotted focus rectangle: every other pixel of the rectangle's 1-pixel border, counted in the
// painter's coordinates from a painted (0, 0), is inverted. Drawing it twice restores the pixels.
void drawFocusRect(QPainter& painter, const QRect& rect);

} // namespace quillet

#pragma once

// Where and how the preview pane draws its glyph, apart from the widget: the glyph centred in the
// preview frame at its real size, white ink on black, over the frame's light blue interior.

#include "GlyphBitmap.h"

#include <QColor>
#include <QImage>
#include <QRect>

namespace quillet {

inline constexpr QRgb kPreviewFrameColor = qRgb(108, 197, 249);

// The glyph's rectangle for a frame: centred horizontally; centred vertically and then 4 pixels lower,
// clear of the frame's title line. The frame is always larger than the largest glyph; were it not, the
// glyph would start at the frame's edge.
QRect placePreview(const QRect& frame, int glyphWidth, int glyphHeight);

// The part of the frame painted light blue: 2 pixels in from the left, right and bottom edges and 9 down
// from the top edge, below the title line.
QRect previewFrameInterior(const QRect& frame);

// One pixel per dot, ink white and background black; the padding bits of a row are not shown.
QImage glyphImage(const GlyphBitmap& glyph);

} // namespace quillet

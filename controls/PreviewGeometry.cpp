/*
 * Places a glyph within a preview frame, gives the area inside that frame's border and turns the
 * glyph's dots into a white-on-black image.
 */
#include "PreviewGeometry.h"

#include <algorithm>

namespace quillet {

QRect placePreview(const QRect& frame, int glyphWidth, int glyphHeight) {
    // Right and bottom are exclusive here, as in the frame's own arithmetic.
    const int right = frame.x() + frame.width();
    const int bottom = frame.y() + frame.height();
    // A frame at x 10, 100 wide, with a glyph 32 wide gives 10 + 68 / 2 = 44; a glyph wider than
    // the frame starts at its left edge.
    const int left = frame.x() + std::max(0, right - glyphWidth - frame.x()) / 2;
    const int top = frame.y() + std::max(0, bottom - glyphHeight - frame.y()) / 2 + 4;
    return QRect(left, top, glyphWidth, glyphHeight);
}

QRect previewFrameInterior(const QRect& frame) {
    // This QRect constructor takes an inclusive bottom-right corner, hence the extra - 1.
    return QRect(QPoint(frame.x() + 2, frame.y() + 9),
                 QPoint(frame.x() + frame.width() - 2 - 1, frame.y() + frame.height() - 2 - 1));
}

QImage glyphImage(const GlyphBitmap& glyph) {
    if (glyph.width() <= 0 || glyph.height() <= 0) {
        return {};
    }
    QImage image(glyph.width(), glyph.height(), QImage::Format_RGB32);
    for (int y = 0; y < glyph.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x) {
            line[x] = glyph.dot(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    return image;
}

} // namespace quillet

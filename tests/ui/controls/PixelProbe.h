#pragma once

// Reading a widget's pixels in the controls' tests. The test program runs with a fixed palette whose
// system colours are all different (ControlsTestSetup.cpp), so every pixel tells which colour painted it.

#include "ColorRef.h"
#include "SystemColors.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace quillet::test {

inline constexpr ColorRef kFace = rgb(212, 208, 200);
inline constexpr ColorRef kText = rgb(0, 0, 0);
inline constexpr ColorRef kHighlight = rgb(255, 255, 255);
inline constexpr ColorRef kLight = rgb(223, 223, 223);
inline constexpr ColorRef kShadow = rgb(128, 128, 128);
inline constexpr ColorRef kDarkShadow = rgb(64, 64, 64);

inline QImage grabImage(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline ColorRef colorAt(const QImage& image, int x, int y) {
    return toColorRef(QColor(image.pixel(x, y)));
}

// The bounding box of the pixels of exactly this colour inside area; empty when there are none.
inline QRect boxOf(const QImage& image, ColorRef color, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colorAt(image, x, y) == color) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

inline ColorRef inverted(ColorRef color) {
    return ~color & 0x00FFFFFFu;
}

} // namespace quillet::test

#pragma once

// Cuts a window region out of a bitmap: the region covers every pixel whose colour is not close to a
// key colour, in the bitmap's coordinates (origin at the top-left pixel, y downwards).

#include "ColorRef.h"

#include <QImage>
#include <QRegion>

#include <optional>

namespace quillet {

// Which runs of pixels are gathered into rectangles. Both give the same region, all pixels that do
// not match the key: No gathers the key-matching runs and inverts them against the bitmap's rectangle,
// Yes gathers the other runs directly.
enum class CollectOpaque { No, Yes };

// Each channel's inclusive range of values that still match the key.
struct ToleranceBox {
    int redLow = 0;
    int redHigh = 0;
    int greenLow = 0;
    int greenHigh = 0;
    int blueLow = 0;
    int blueHigh = 0;

    bool contains(int red, int green, int blue) const {
        return red >= redLow && red <= redHigh && green >= greenLow && green <= greenHigh &&
               blue >= blueLow && blue <= blueHigh;
    }
    bool operator==(const ToleranceBox&) const = default;
};

// Black matches 0..16 and white 239..255 on every channel; any other key matches each channel's value
// ± 17, cut to 0..255.
ToleranceBox toleranceBoxFor(ColorRef key);

// The rectangles are handed over in batches of this many and the batches united.
inline constexpr int kRectsPerBatch = 3000;

// A null bitmap gives none. Only red, green and blue are compared; alpha is ignored. Should memory
// for the rectangles run out, the result is none as well.
std::optional<QRegion> makeRegionFromBitmap(const QImage& bitmap, ColorRef keyColor,
                                            CollectOpaque collectOpaque, int rectsPerBatch = kRectsPerBatch);

// Whether a window shaped by the region loses any part of its rectangle. (QRegion::contains(QRect) is
// no help here: it tells whether the two overlap at all.)
bool regionCutsInto(const QRegion& region, const QRect& windowRect);

} // namespace quillet

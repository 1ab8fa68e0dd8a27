#pragma once

// What the percent progress bar paints, worked out apart from any widget: the filled width for a
// position, the solid rectangles of the gradient and the track, and the percentage text.

#include "ColorRef.h"

#include <string>
#include <vector>

namespace quillet {

// One solid rectangle, right and bottom exclusive, in the bar's client coordinates.
struct SolidRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    ColorRef color = 0;

    bool operator==(const SolidRect&) const = default;
};

// truncate(position / upper * clientWidth), in double precision. upper must not be 0.
int filledWidth(int position, int upper, int clientWidth);

// The gradient for a bar of width × height with filledWidth pixels filled, in painting order.
//
// The gradient always spans the whole bar: it is cut into N bands, N being the largest difference of
// one channel between start and end, and band i has the colour start + i × (end − start) / N. Bands are
// painted from the left up to and including the first band whose right edge passes filledWidth; the
// track colour then fills the rest. Band width and colour steps are single-precision floats and every
// conversion to a pixel or channel value truncates, so band edges fall exactly where the bar has always
// drawn them (N = 40 on 300 pixels: band 20 covers 150..157). Bands reach one row below the client
// area. With start equal to end there are no bands and the result is empty.
std::vector<SolidRect> gradientRects(ColorRef start, ColorRef end, ColorRef track, int width, int height,
                                     int filledWidth);

// "%d%%" of truncate(position × 100.0 / upper).
std::string percentText(int position, int upper);

} // namespace quillet

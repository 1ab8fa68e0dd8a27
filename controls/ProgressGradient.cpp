/*
 * Turns a progress position into plain pixel, colour and text values without painting anything.
 * The result of filledWidth is meant as the filled argument of gradientRects, which stops adding
 * bands once that width is passed. The functions share no state.
 */
#include "ProgressGradient.h"

#include <algorithm>
#include <cstdlib>

namespace quillet {

int filledWidth(int position, int upper, int clientWidth) {
    // Converting before the division keeps the fraction: 1 of 4 on 300 pixels gives 75, where
    // integer division would give 0.
    return static_cast<int>(static_cast<double>(position) / upper * clientWidth);
}

std::vector<SolidRect> gradientRects(ColorRef start, ColorRef end, ColorRef track, int width, int height,
                                     int filled) {
    const int startRed = redOf(start);
    const int startGreen = greenOf(start);
    const int startBlue = blueOf(start);
    const int deltaRed = redOf(end) - startRed;
    const int deltaGreen = greenOf(end) - startGreen;
    const int deltaBlue = blueOf(end) - startBlue;
    const int bands = std::max({std::abs(deltaRed), std::abs(deltaGreen), std::abs(deltaBlue)});

    std::vector<SolidRect> rects;
    // Equal colours leave nothing to step through, and the divisions below would be by zero.
    if (bands == 0) {
        return rects;
    }
    const float bandWidth = static_cast<float>(width) / static_cast<float>(bands);
    const float stepRed = static_cast<float>(deltaRed) / static_cast<float>(bands);
    const float stepGreen = static_cast<float>(deltaGreen) / static_cast<float>(bands);
    const float stepBlue = static_cast<float>(deltaBlue) / static_cast<float>(bands);
    const auto channel = [](int base, int band, float step) {
        return static_cast<int>(static_cast<float>(base) + static_cast<float>(band) * step) & 0xFF;
    };
    for (int band = 0; band < bands; ++band) {
        const int left = static_cast<int>(static_cast<float>(band) * bandWidth);
        const int right = static_cast<int>(static_cast<float>(band + 1) * bandWidth);
        rects.push_back({left, 0, right, height + 1,
                         rgb(channel(startRed, band, stepRed), channel(startGreen, band, stepGreen),
                             channel(startBlue, band, stepBlue))});
        // With 40 bands on 300 pixels and 150 filled, band 19 ends at 150 and does not pass it;
        // band 20 ends at 157, so the track starts there. At 300 filled no track is added.
        if (right > filled) {
            rects.push_back({right, 0, width, height, track});
            break;
        }
    }
    return rects;
}

std::string percentText(int position, int upper) {
    return std::to_string(static_cast<int>(position * 100.0 / upper)) + "%";
}

} // namespace quillet

#pragma once

// An 8-bit grey picture and its PNG encoding (colour type 0, no interlace, no filter), enough for the
// black-and-white sheets the commands and the pages save.

#include "Result.h"

#include <cstdint>
#include <vector>

namespace quillet::interchange {

inline constexpr std::uint8_t kWhite = 0xFF;
inline constexpr std::uint8_t kBlack = 0x00;

// width × height grey levels, row by row from the top; 0 is black, 255 white.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    GrayImage() = default;
    GrayImage(int w, int h, std::uint8_t fill = kWhite)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Fills the rectangle clipped to the picture.
    void fill(int x, int y, int w, int h, std::uint8_t level);
};

// The complete PNG file; refused only when memory runs out.
[[nodiscard]] Result<std::vector<std::uint8_t>> encodePng(const GrayImage& image);

} // namespace quillet::interchange

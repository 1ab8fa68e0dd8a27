#pragma once

// Colours as the windows of this program pass them around: one 32-bit value 0x00BBGGRR, red in the low
// byte, the high byte always zero for a real colour. The all-ones value (-1) is not a colour; the setters
// that accept it read the matching palette colour instead (see SystemColors.h).

#include <cstdint>

namespace quillet {

using ColorRef = std::uint32_t;

// Stands for "the palette's colour" where a setter accepts it.
inline constexpr ColorRef kPaletteColor = 0xFFFFFFFFu;

constexpr ColorRef rgb(int red, int green, int blue) {
    return static_cast<ColorRef>(red & 0xFF) | static_cast<ColorRef>(green & 0xFF) << 8 |
           static_cast<ColorRef>(blue & 0xFF) << 16;
}

constexpr int redOf(ColorRef color) {
    return static_cast<int>(color & 0xFF);
}
constexpr int greenOf(ColorRef color) {
    return static_cast<int>(color >> 8 & 0xFF);
}
constexpr int blueOf(ColorRef color) {
    return static_cast<int>(color >> 16 & 0xFF);
}

} // namespace quillet

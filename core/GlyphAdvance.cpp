/*
 * Measures how far the pen moves after a glyph, from the cell width or from its dots, and converts
 * the mode to and from its option name.
 */
#include "GlyphAdvance.h"

namespace quillet {

std::optional<AdvanceMode> parseAdvanceMode(std::string_view name) {
    if (name == "cell") {
        return AdvanceMode::Cell;
    }
    if (name == "ink") {
        return AdvanceMode::Ink;
    }
    return std::nullopt;
}

const char* advanceModeName(AdvanceMode mode) {
    return mode == AdvanceMode::Ink ? "ink" : "cell";
}

int glyphAdvance(const GlyphBitmap& glyph, char32_t code, AdvanceMode mode, int gap) {
    const int width = glyph.width();
    if (mode == AdvanceMode::Cell || code == 0x3000) {
        return width;
    }
    // Starting at width - 1 keeps ink in the padding bits from widening the advance.
    for (int x = width - 1; x >= 0; --x) {
        for (int y = 0; y < glyph.height(); ++y) {
            if (glyph.dot(x, y)) {
                return x + 1 + gap;
            }
        }
    }
    return (width + 2) / 3;
}

} // namespace quillet

#pragma once

// The code line above a glyph's drawing (the drawing itself is GlyphBitmap's) and the code argument of
// show and put.

#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::editor {

// The line above a drawing: "U+5B57 字". Characters that would break the line or the terminal (control
// characters, line separators, surrogate halves) are left out: "U+000A".
std::string formatCodeLine(std::uint16_t code);

} // namespace quillet::editor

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

// A code as a user types it on the command line: a single character (one UTF-16 unit), "U+XXXX" or
// "0xXXXX" with one to four hex digits. Refused with a message saying what is accepted.
[[nodiscard]] Result<std::uint16_t> parseGlyphCode(std::string_view text);

} // namespace quillet::editor

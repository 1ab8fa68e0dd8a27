#pragma once

// A glyph as plain text, for reading and writing glyphs from the command line: one line per row, '#' for
// ink and '.' for empty. The padding columns beyond the width (up to a whole byte) follow after a '|'
// in every row, but only when one of them holds ink, so a drawing of a glyph with clean padding is
// exactly width columns wide.

#include "Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::editor {

// The line above a drawing: "U+5B57 字". Characters that would break the line or the terminal (control
// characters, line separators, surrogate halves) are left out: "U+000A".
std::string formatCodeLine(std::uint16_t code);

// dots holds height rows of rowStride entries (1 = ink), rowStride ≥ width. Every row ends in '\n'.
std::string formatDrawing(std::span<const std::uint8_t> dots, int width, int height, int rowStride);

// Reads a drawing back into height rows of rowStride entries. Each row is width columns (the padding
// is then empty), rowStride columns, or width columns, '|' and the rowStride - width padding columns.
// A leading code line starting with "U+" is skipped, trailing empty lines are ignored, and "\r\n" line
// ends are accepted. Anything else is refused (ErrorKind::Invalid) with a message naming the line.
[[nodiscard]] Result<std::vector<std::uint8_t>> parseDrawing(std::string_view text, int width, int height,
                                                             int rowStride);

} // namespace quillet::editor

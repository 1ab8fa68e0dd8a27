#pragma once

// The picture of a glyph's block: the 256 codes around it (U+4E00-U+4EFF for 一), the library's glyphs
// four times their size, sixteen to a row, each with its code, and the glyph being edited as the grid
// shows it, saved or not.

#include "GlyphDocument.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace quillet::editor {

// The first code of code's block of 256.
std::uint16_t blockStart(std::uint16_t code);
// The name the save dialog proposes: "4E00-4EFF.png".
std::string blockPictureName(std::uint16_t code);

// Writes the block of current as a PNG file (replaced atomically). Refused without an open library.
[[nodiscard]] Result<void> saveBlockPicture(const GlyphDocument& document, std::uint16_t current,
                                            const std::filesystem::path& target);

} // namespace quillet::editor

#pragma once

// A glyph on the clipboard: the code line, then the drawing `quillet put` reads.

#include "GlyphBitmap.h"
#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillet::editor {

std::string clipboardText(const GlyphBitmap& glyph, std::uint16_t code);

// A drawing of any size from the clipboard (see readDrawing). Refused (ErrorKind::Invalid) when the text
// is no drawing, with a message saying why.
[[nodiscard]] Result<GlyphBitmap> readClipboardDrawing(std::string_view text);

} // namespace quillet::editor

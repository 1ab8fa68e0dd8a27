#pragma once

// A library as a BDF 2.1 font: one character per exported code, ENCODING its Unicode code (the
// CHARSET is ISO10646-1), every character the whole cell (BBX and DWIDTH = the library's width), the
// rows exactly the record's dots with the padding bits cleared.

#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace quillet::interchange {

// Where the base line lies: FONT_ASCENT rows of the cell above it, FONT_DESCENT = height − ascent below.
// baselineFromFont gives the rasteriser's base line for the header's font (yOffset + the font's ascent)
// when the header's face name is installed under that name, is one of the Windows faces we map, or is a
// font file (a relative path read against the library's folder, see mapLibraryFont);
// otherwise, and for a library not made from a vector font (an import), the rule is
// yOffset + round(7/8 × cell height), the cell height being lfHeight when positive, else the glyph height.
// Both are clamped to 0..height.
int baselineByRule(const GlyphParams& params);
int baselineFromFont(const GlyphParams& params, const std::filesystem::path& libraryFolder);

struct BdfGlyph {
    std::uint16_t code = 0;
    GlyphBitmap glyph;
};

// The whole BDF text. ascent is FONT_ASCENT (0..height).
std::string formatBdf(const GlyphParams& params, int ascent, const std::vector<BdfGlyph>& glyphs);

} // namespace quillet::interchange

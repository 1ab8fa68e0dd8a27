#pragma once

// A library as a BDF 2.1 font: one character per exported code, ENCODING its Unicode code (the
// CHARSET is ISO10646-1), every character the whole cell (BBX = the library's width; DWIDTH the width,
// or the glyph's own advance as glyphAdvance gives it, SPACING then "P"; under AdvanceMode::Half a
// half-width character's BBX is the left half of the cell), the rows exactly the record's dots with the
// padding bits cleared. The mode is named in the property QUILLET_ADVANCE. Every quoted property is one line:
// a line break or other control character of the face name becomes a space.

#include "GlyphAdvance.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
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

// The family the BDF names in FAMILY_NAME and FONT, in ASCII, as other tools read it: the installed
// family the header's font maps to (the font that made the glyphs), else the ASCII letters, digits and
// spaces of the face name, else "Unknown". The face name itself goes into QUILLET_FACE_NAME as it is.
std::string bdfFamilyName(const GlyphParams& params, const std::filesystem::path& libraryFolder);

struct BdfFont {
    int ascent = 0;                           // FONT_ASCENT (0..height)
    std::string family;                       // see bdfFamilyName
    std::optional<std::uint16_t> defaultChar; // DEFAULT_CHAR, one of the glyphs' codes
    AdvanceMode advance = AdvanceMode::Cell;  // DWIDTH of each glyph (see glyphAdvance), in QUILLET_ADVANCE
    int gap = kDefaultAdvanceGap;
    SpaceAdvances spaces = {}; // Ink: the font's advances of its spaces (see fontSpaceAdvances)
};

// The whole BDF text.
std::string formatBdf(const GlyphParams& params, const BdfFont& font, const std::vector<BdfGlyph>& glyphs);

} // namespace quillet::interchange

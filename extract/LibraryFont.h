#pragma once

// What the font that made a library tells the outputs made from it, looked up once per run: where it puts
// the base line, how far its spaces advance and what its family is called. A library made from a font
// that is not installed here (or imported from a bitmap font) gets the rules that stand in for them.

#include "GlyphAdvance.h"
#include "LibraryHeader.h"

#include <filesystem>
#include <string>

namespace quillet {

struct LibraryFont {
    // Rows of the cell above the base line (0..height): the rasteriser's base line for the header's font
    // (yOffset + the font's ascent) where that font is found under its name, is one of the Windows faces
    // we map, or is a font file (a relative path read against the library's folder, see
    // mapLibraryFont); otherwise baselineByRule.
    int baseline = 0;
    SpaceAdvances spaces;        // the font's advances of its blank space glyphs; empty without the font
    std::string installedFamily; // the installed family the header's font maps to, UTF-8; empty without it
    std::string faceName;        // the header's face name, UTF-8
    bool bold = false;
    bool italic = false;
};

// The base line without the font: yOffset + round(7/8 × cell height), the cell height being lfHeight
// when positive, else the glyph height; clamped to 0..height.
int baselineByRule(const GlyphParams& params);

// The facts for a library's header. The font is looked up once; a library whose outputs need none of it
// need not call this.
LibraryFont lookUpLibraryFont(const GlyphParams& params, const std::filesystem::path& libraryFolder);

// The facts of a library whose font is not to be looked up: the rules alone.
LibraryFont libraryFontByRule(const GlyphParams& params);

} // namespace quillet

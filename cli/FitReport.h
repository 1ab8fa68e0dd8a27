#pragma once

// The font step `generate` and `render` share, and what they say about the glyphs they made beyond the
// glyphs themselves: the glyph fit when --fit asks for it, which bitmap strike was drawn, and how many
// glyphs the cell cut, with what the fit would do about it.

#include "Arguments.h"
#include "LibraryHeader.h"
#include "Rasteriser.h"
#include "Result.h"

#include <ostream>
#include <string>

namespace quillet::cli {

// The font a command draws with, prepared one way for both: the name checked strictly (a mistyped name
// must not quietly become another font, least of all in a library that records the typed one), the glyph
// fit applied when asked, the font chosen by the rasteriser, and the lines that describe the fit and the
// bitmap strike, for the command to print where it prints them.
struct PreparedFont {
    GlyphParams params; // fitted when asked
    FontChoice font;
    std::string fitReport;    // "适配: …" or nothing
    std::string strikeReport; // "点阵 16 px" or nothing
};
// The rasteriser is left on the chosen font; a warning about the strike goes to `warnings` at once.
[[nodiscard]] Result<PreparedFont> prepareFont(const GlyphParams& params, bool fit, Rasteriser& rasteriser,
                                               std::ostream& warnings);

// The clipping line, and when glyphs were cut and the fit was not used, what the fit would choose.
void reportClipping(const ClipCounts& counts, const GlyphParams& params, bool fitted, std::ostream& report);

} // namespace quillet::cli

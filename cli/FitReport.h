#pragma once

// What `generate` and `render` say about the glyphs they made beyond the glyphs themselves: the glyph
// fit when --fit asks for it, which bitmap strike was drawn, and how many glyphs the cell cut, with what
// the fit would do about it.

#include "Arguments.h"
#include "LibraryHeader.h"
#include "Rasteriser.h"
#include "Result.h"

#include <ostream>

namespace quillet::cli {

// params, fitted when the arguments hold --fit; the fit is described on `report`.
[[nodiscard]] Result<GlyphParams> fitIfAsked(const ParsedArguments& args, const GlyphParams& params,
                                             std::ostream& report);

// "点阵 16 px" when params draws from a bitmap strike, and a warning on `warnings` when a face of
// strikes only has none close to the asked size.
void reportStrike(Rasteriser& rasteriser, const GlyphParams& params, std::ostream& report,
                  std::ostream& warnings);

// The clipping line, and when glyphs were cut and the fit was not used, what the fit would choose.
void reportClipping(const ClipCounts& counts, const GlyphParams& params, bool fitted, std::ostream& report);

} // namespace quillet::cli

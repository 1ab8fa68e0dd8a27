#pragma once

// The font step `generate` and `render` share, and what they say about the glyphs they made beyond the
// glyphs themselves: the glyph fit when --fit asks for it, which bitmap strike was drawn, and how many
// glyphs the cell cut, with what the fit would do about it.

#include "Arguments.h"
#include "GlyphFit.h"
#include "LibraryHeader.h"
#include "Rasteriser.h"
#include "Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace quillet::cli {

// The font a command draws with, prepared one way for both: the name checked strictly (a mistyped name
// must not quietly become another font, least of all in a library that records the typed one), the glyph
// fit applied when asked, the font chosen by the rasteriser, and the line that describes the bitmap
// strike, for the command to print where it prints it.
struct PreparedFont {
    GlyphParams params; // fitted when asked
    FontChoice font;
    std::optional<FitResult> fit;
    std::string strikeReport; // "点阵 16 px" or nothing
};
// The rasteriser is left on the chosen font; a warning about the strike goes to `warnings` at once.
// `fit` given: the glyph fit with those settings is applied.
[[nodiscard]] Result<PreparedFont> prepareFont(const GlyphParams& params,
                                               const std::optional<FitSettings>& fit, Rasteriser& rasteriser,
                                               std::ostream& warnings);

// The fit's line: "适配: …" when it met its goal (`holds`, and the fit itself found no reference glyph
// cut), else "无法适配 W×H: 最接近的是 …" with what it cut: `ideographsCut` when the run counted them,
// else the fit's own check.
std::string fitLine(const FitResult& fit, const GlyphParams& params, bool holds,
                    std::optional<std::uint64_t> ideographsCut = std::nullopt);

// The fit a plain run that cut ideographs suggests: a search on a small sample of them.
[[nodiscard]] Result<FitResult> suggestedFit(const GlyphParams& params);

// The clipping line, and when the run cut more ideographs than the fit's goal allows (of the
// `ideographsRendered` it drew) and the fit was not used, what the fit would choose, provided it cuts a
// smaller share of them. `suggestion`, when given, yields suggestedFit(params) found earlier (a run
// searches beside its rendering once it has cut that many); otherwise it is searched here.
void reportClipping(const ClipCounts& counts, std::uint64_t ideographsRendered, const GlyphParams& params,
                    bool fitted, std::ostream& report,
                    const std::function<Result<FitResult>()>& suggestion = {});

} // namespace quillet::cli

#include "Arguments.h"
#include "Commands.h"
#include "FitReport.h"
#include "FontMapper.h"
#include "GlyphOptions.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <ostream>
#include <string>

namespace quillet::cli {

// Prints every code unit of the text as the glyph a library made with these options would hold: '#' for
// ink, '.' for background, one row per line, a blank line between glyphs. The font chosen, the fit when
// --fit asks for it, and how many of the glyphs the cell cut go to err.
int runRender(std::span<const std::string> args, CommandStreams& io) {
    const std::vector<OptionSpec> specs = withGlyphOptions({});
    auto parsed = parseArguments(args, specs);
    if (!parsed) {
        return reportUsage(io, "render", parsed.error().message);
    }
    if (parsed->positional.size() != 1 || parsed->positional[0].empty()) {
        return reportUsage(io, "render", "需要一段文字");
    }
    auto params = glyphParamsFromArguments(*parsed);
    if (!params) {
        return reportUsage(io, "render", params.error().message);
    }
    // A mistyped name must not quietly become another font.
    if (auto known = mapFontStrictly(params->logFont); !known) {
        io.err << known.error().message << "\n";
        return kExitFailed;
    }
    auto fitted = fitIfAsked(*parsed, *params, io.err);
    if (!fitted) {
        io.err << fitted.error().message << "\n";
        return kExitFailed;
    }
    params = std::move(fitted);
    Rasteriser rasteriser;
    auto font = rasteriser.selectFont(params->logFont);
    if (!font) {
        io.err << font.error().message << "\n";
        return kExitFailed;
    }
    io.err << "字体: " << describeFontChoice(*font) << "\n";
    reportStrike(rasteriser, *params, io.err, io.err);

    const std::u16string text = utf8ToUtf16(parsed->positional[0]);
    ClipCounts clipped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            io.out << "\n";
        }
        unsigned sides = 0;
        const GlyphBitmap glyph = rasteriser.renderGlyph(text[i], *params, &sides);
        clipped.add(sides, text[i]);
        for (int y = 0; y < glyph.height(); ++y) {
            io.out << drawingRow(glyph, y) << "\n";
        }
    }
    reportClipping(clipped, *params, parsed->has("--fit"), io.err);
    return kExitOk;
}

} // namespace quillet::cli

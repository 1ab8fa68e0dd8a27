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

namespace {

struct RenderOptions {
    GlyphParams params;
    std::optional<FitSettings> fit;
    std::u16string text;
};

Result<RenderOptions> parseRender(std::span<const std::string> args) {
    const std::vector<OptionSpec> specs = withGlyphOptions({});
    auto parsed = parseArguments(args, specs);
    if (!parsed) {
        return parsed.error();
    }
    if (parsed->positional.size() != 1 || parsed->positional[0].empty()) {
        return usageError("需要一段文字");
    }
    auto params = glyphParamsFromArguments(*parsed);
    if (!params) {
        return params.error();
    }
    auto gap = fitGapFromArguments(*parsed);
    if (!gap) {
        return gap.error();
    }
    std::optional<FitSettings> fit;
    if (parsed->has("--fit")) {
        fit = FitSettings{*gap, FitCheck::All, 0};
    }
    return RenderOptions{*params, fit, utf8ToUtf16(parsed->positional[0])};
}

// Prints every code unit of the text as the glyph a library made with these options would hold: '#' for
// ink, '.' for background, one row per line, a blank line between glyphs. The font chosen, the fit when
// --fit asks for it, and how many of the glyphs the cell cut go to err.
Result<Summary> runRender(const RenderOptions& options, CommandStreams& io) {
    Rasteriser rasteriser;
    auto font = prepareFont(options.params, options.fit, rasteriser, io.err);
    if (!font) {
        return font.error();
    }
    if (font->fit) {
        io.err << fitLine(*font->fit, font->params, true);
    }
    io.err << "字体: " << describeFontChoice(font->font) << "\n" << font->strikeReport;
    ClipCounts clipped;
    std::uint64_t ideographs = 0;
    for (std::size_t i = 0; i < options.text.size(); ++i) {
        if (i > 0) {
            io.out << "\n";
        }
        unsigned sides = 0;
        const GlyphBitmap glyph = rasteriser.renderGlyph(options.text[i], font->params, &sides);
        clipped.add(sides, options.text[i]);
        ideographs += isCountedIdeograph(options.text[i]) ? 1 : 0;
        for (int y = 0; y < glyph.height(); ++y) {
            io.out << drawingRow(glyph, y) << "\n";
        }
    }
    reportClipping(clipped, ideographs, font->params, options.fit.has_value(), io.err);
    return Summary{};
}

} // namespace

Result<Summary> renderCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseRender(args), io, runRender);
}

} // namespace quillet::cli

#include "Arguments.h"
#include "Commands.h"
#include "FontMapper.h"
#include "GlyphOptions.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <ostream>
#include <string>

namespace quillet::cli {

// Prints every code unit of the text as the glyph a library made with these options would hold: '#' for
// ink, '.' for background, one row per line, a blank line between glyphs. The font chosen goes to err.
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
    auto font = mapFontStrictly(params->logFont);
    if (!font) {
        io.err << font.error().message << "\n";
        return kExitFailed;
    }
    Rasteriser rasteriser;
    if (auto selected = rasteriser.selectFont(params->logFont, *font); !selected) {
        io.err << selected.error().message << "\n";
        return kExitFailed;
    }
    io.err << "字体: " << describeFontChoice(*font) << "\n";

    const std::u16string text = utf8ToUtf16(parsed->positional[0]);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) {
            io.out << "\n";
        }
        const GlyphBitmap glyph = rasteriser.renderGlyph(text[i], *params);
        std::string line;
        for (int y = 0; y < glyph.height(); ++y) {
            line.clear();
            for (int x = 0; x < glyph.width(); ++x) {
                line += glyph.dot(x, y) ? '#' : '.';
            }
            io.out << line << "\n";
        }
    }
    return kExitOk;
}

} // namespace quillet::cli

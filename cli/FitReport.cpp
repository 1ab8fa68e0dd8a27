#include "FitReport.h"

#include "FontMapper.h"
#include "GlyphFit.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace quillet::cli {

namespace {

// "点阵 16 px" when params draws from a bitmap strike, and a warning on `warnings` when a face of strikes
// only has none close to the asked size.
void reportStrike(Rasteriser& rasteriser, const GlyphParams& params, std::ostream& report,
                  std::ostream& warnings) {
    if (!rasteriser.selectFont(params.logFont)) {
        return;
    }
    const FontSizing* sizing = rasteriser.currentSizing();
    if (sizing == nullptr || !sizing->strike) {
        return;
    }
    if (sizing->scale > 1) {
        report << "点阵 " << sizing->pixelHeight / sizing->scale << " px 放大 " << sizing->scale << " 倍 ("
               << sizing->pixelHeight << " px)\n";
    } else {
        report << "点阵 " << sizing->pixelHeight << " px\n";
    }
    const auto metrics = rasteriser.faceMetrics(params.logFont);
    const int wanted = requestedPixelsPerEm(params.logFont.lfHeight);
    if (metrics && !metrics->scalable && wanted > 0 && std::abs(wanted - sizing->pixelHeight) > 1) {
        warnings << "警告: 字体没有接近 " << wanted << " px 的点阵, 使用的是 " << sizing->pixelHeight
                 << " px 的点阵\n";
    }
}

} // namespace

Result<PreparedFont> prepareFont(const GlyphParams& params, bool fit, Rasteriser& rasteriser,
                                 std::ostream& warnings) {
    if (auto known = mapFontStrictly(params.logFont); !known) {
        return known.error();
    }
    PreparedFont prepared{params, {}, {}, {}};
    if (fit) {
        auto found = fitGlyphs(params);
        if (!found) {
            return found.error();
        }
        prepared.fitReport = "适配: " + describeFit(*found) + "\n";
        prepared.params = applyFit(params, *found);
    }
    auto font = rasteriser.selectFont(prepared.params.logFont);
    if (!font) {
        return font.error();
    }
    prepared.font = *font;
    std::ostringstream strike;
    reportStrike(rasteriser, prepared.params, strike, warnings);
    prepared.strikeReport = strike.str();
    return prepared;
}

void reportClipping(const ClipCounts& counts, const GlyphParams& params, bool fitted, std::ostream& report) {
    report << describeClipping(counts) << "\n";
    if (counts.glyphs == 0 || fitted || params.width <= 0 || params.height <= 0) {
        return;
    }
    auto fit = fitGlyphs(params);
    if (!fit) {
        return;
    }
    report << "使用 --fit 可避免: " << describeFit(*fit) << ", 检查的 " << groupedNumber(fit->checked)
           << " 个字形中 " << groupedNumber(fit->clipped) << " 个被裁切\n";
}

} // namespace quillet::cli

#include "FitReport.h"

#include "GlyphFit.h"

#include <cstdlib>
#include <string>

namespace quillet::cli {

Result<GlyphParams> fitIfAsked(const ParsedArguments& args, const GlyphParams& params, std::ostream& report) {
    if (!args.has("--fit")) {
        return params;
    }
    auto fit = fitGlyphs(params);
    if (!fit) {
        return fit.error();
    }
    report << "适配: " << describeFit(*fit) << "\n";
    return applyFit(params, *fit);
}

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

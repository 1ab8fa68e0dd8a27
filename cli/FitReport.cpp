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
    if (sizing != nullptr && !sizing->strike && sizing->centring > 0) {
        report << "像素字体 (" << sizing->pixelGrid << " px 网格) 按 " << sizing->pixelHeight
               << " px 绘制, 居中于 " << sizing->askedPixels << " px: 按整数倍绘制, 不缩放成粗细不均的笔画\n";
        return;
    }
    if (sizing == nullptr || !sizing->strike) {
        return;
    }
    if (sizing->scale > 1) {
        report << "点阵 " << sizing->pixelHeight / sizing->scale << " px 放大 " << sizing->scale << " 倍 ("
               << sizing->pixelHeight << " px)";
    } else {
        report << "点阵 " << sizing->pixelHeight << " px";
    }
    // A strike whole-factor smaller than the height asked, rather than one resampled to it.
    if (sizing->centring > 0) {
        report << ", 居中于 " << sizing->askedPixels << " px: 点阵字体按整数倍绘制, 不缩放成粗细不均的笔画";
    }
    report << "\n";
    const auto metrics = rasteriser.faceMetrics(params.logFont);
    if (!metrics || metrics->scalable) {
        return;
    }
    // A character height asks for pixels per em; a cell height (the default path) for a strike about as
    // tall as the cell, which a strike of less than three quarters of it leaves in a corner.
    const int asked = requestedPixelsPerEm(params.logFont.lfHeight);
    const int cell = params.logFont.lfHeight > 0 ? static_cast<int>(params.logFont.lfHeight) : 0;
    // A whole-factor strike centred in the height asked is far only when it is much smaller.
    const bool far = asked > 0 ? (sizing->centring > 0 ? sizing->pixelHeight * 4 < asked * 3
                                                       : std::abs(asked - sizing->pixelHeight) > 1)
                               : cell > 0 && sizing->pixelHeight * 4 < cell * 3;
    if (far) {
        warnings << "警告: 字体没有接近 " << (asked > 0 ? asked : cell) << " px 的点阵, 使用的是最接近的 "
                 << sizing->pixelHeight << " px 点阵; --fit 可按点阵适配字形\n";
    }
}

} // namespace

Result<PreparedFont> prepareFont(const GlyphParams& params, const std::optional<FitSettings>& fit,
                                 Rasteriser& rasteriser, std::ostream& warnings) {
    if (auto known = mapFontStrictly(params.logFont); !known) {
        return known.error();
    }
    PreparedFont prepared{params, {}, std::nullopt, {}};
    if (fit) {
        auto found = fitGlyphs(params, *fit);
        if (!found) {
            return found.error();
        }
        prepared.params = applyFit(params, *found);
        prepared.fit = *found;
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

std::string fitLine(const FitResult& fit, const GlyphParams& params, bool holds,
                    std::optional<std::uint64_t> ideographsCut) {
    if (holds && fit.fits) {
        return "适配: " + describeFit(fit) + "\n";
    }
    const std::string cut =
        ideographsCut ? "表意文字 " + groupedNumber(*ideographsCut) + " 个被裁切"
                      : "检查的 " + groupedNumber(static_cast<std::uint64_t>(fit.checked)) + " 个字形中 " +
                            groupedNumber(static_cast<std::uint64_t>(fit.clipped)) + " 个被裁切";
    return "无法适配 " + std::to_string(params.width) + "x" + std::to_string(params.height) +
           ": 最接近的是 " + describeFit(fit) + ", " + cut + "\n";
}

Result<FitResult> suggestedFit(const GlyphParams& params) {
    return fitGlyphs(params, FitSettings{0, FitCheck::Sample, 0, kQuickSampleStep});
}

void reportClipping(const ClipCounts& counts, std::uint64_t ideographsRendered, const GlyphParams& params,
                    bool fitted, std::ostream& report, const std::function<Result<FitResult>()>& suggestion) {
    report << describeClipping(counts) << "\n";
    // The fit is made for the ideographs: a Latin descender it would still cut is no reason to point at
    // it, and neither is a run already within the fit's own goal, which the fit's small sample could not
    // show it beats. Otherwise the sample is enough to tell whether it does better: the run stays one pass.
    if (ideographCutsWithinGoal(counts.ideographs, ideographsRendered) || fitted || params.width <= 0 ||
        params.height <= 0) {
        return;
    }
    auto fit = suggestion ? suggestion() : suggestedFit(params);
    if (!fit || !fitCutsFewer(*fit, counts.ideographs, ideographsRendered)) {
        return;
    }
    report << "使用 --fit 可避免: " << describeFit(*fit) << ", " << (fit->sampled ? "抽样的 " : "检查的 ")
           << groupedNumber(static_cast<std::uint64_t>(fit->checked)) << " 个字形中 "
           << groupedNumber(static_cast<std::uint64_t>(fit->clipped)) << " 个被裁切\n";
}

} // namespace quillet::cli

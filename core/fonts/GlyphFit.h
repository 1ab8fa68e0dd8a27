#pragma once

// The glyph fit: for a W × H cell and a font, the character height and the placement that make the
// font's ideographs fill the cell without being cut, centred (for a font without ideographs, its Latin
// letters from ascender to descender). The result is in the library's own terms: lfHeight = −pixels per
// em (a character height: the exact size, which a cell height would round through the font's line
// metrics), xOffset, yOffset, and lfClipPrecision = kClipAtGlyphEdges, so that the header holds
// everything a render needs to give the same glyphs again.
//
// How: the ideographic em box (BASE, else OS/2, see FontMetrics.h) gives the starting size; then a
// sample of ideographs, rendered exactly as a library renders them, decides. Per axis the position that
// cuts no reference glyph and the fewest sample glyphs wins, ties going to the one that puts the median
// glyph's ink centre nearest the cell's centre; the size grows while that still cuts at most a share of
// the sample and shrinks (to at most three quarters) until it does. The size found is checked against
// every ideograph U+4E00..U+9FFF, here or, for a library, by the run that writes it (which counts every
// glyph it cuts anyway: FitCheck::Sample leaves the check to it). A face of bitmap strikes only gets its
// largest strike that fits, and a pixel font drawn in outlines its largest whole multiple of its grid. A gap
// keeps that many dots free of ink on the cell's right and bottom. Beside a face's ideographs, its printable
// ASCII and common full-width punctuation (isTextCharacter, every one of them, not a sample) are kept whole:
// first by a position within a row of the centre that cuts no more ideographs; failing that, by the largest
// smaller size at which some placement keeps every one of them whole with the ideographs within the goal and
// within a row of the centre (sizes whose text and reference glyphs alone cannot fit are passed over without
// drawing the sample, which is drawn at most four more times). Where no such size turns up the ideographs
// keep theirs and the fit names the text characters it cuts.

#include "LibraryHeader.h"
#include "Rasteriser.h"
#include "Result.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quillet {

// The size and ink a fit trial works with. The Rasteriser implements it for real fonts; tests give
// synthetic metrics.
class FitSource {
public:
    struct Size {
        int pixelsPerEm = 0; // what the face really uses (a bitmap face's nearest strike)
        int ascent = 0;      // rows from the cell's top (yOffset) down to the base line
        bool strike = false;
    };
    virtual ~FitSource() = default;
    virtual std::optional<FaceMetrics> metrics() = 0;
    // Sizes the face as lfHeight = −pixelsPerEm would; nullopt when it cannot.
    virtual std::optional<Size> size(int pixelsPerEm) = 0;
    // The ink of code at the current size, relative to pen and base line.
    virtual GlyphInk ink(char32_t code) = 0;
};

// Where one axis puts its origin (the base line's row, or the pen's column) and what that cuts.
struct AxisPlacement {
    int position = 0;
    int clipped = 0;           // glyphs cut at either end
    bool referenceCut = false; // one of the first `references` glyphs is cut
};

// The best position along one axis of `length` dots for glyphs whose ink runs from lo[i] to hi[i]
// (exclusive) relative to the origin; the first `references` glyphs are the reference set.
AxisPlacement placeAxis(std::span<const int> lo, std::span<const int> hi, std::size_t references, int length);

// The first size tried: the em box's height scaled to the cell's height, rounded down, at least 1.
int startPixelsPerEm(int cellHeight, int unitsPerEm, const EmBox& box);

struct FitResult {
    std::int32_t lfHeight = 0; // −pixelsPerEm
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    int pixelsPerEm = 0;
    bool strike = false;  // drawn from a bitmap strike
    int checked = 0;      // glyphs the final check looked at (the sample with FitCheck::Sample)
    int clipped = 0;      // of those, glyphs cut by the cell (a glyph cut on two sides counts once)
    bool sampled = false; // checked only the sample: every sampleStep-th ideograph
    int sampleStep = 1;
    bool fits = false;      // no reference glyph cut and at most 0.1 % of the checked ones
    int inkHeight = 0;      // the median ideograph's ink rows (the Latin letters' for a face without)
    int textClipped = 0;    // ASCII and full-width punctuation (isTextCharacter) cut: what no placement keeps
    std::u16string textCut; // those characters, in code order
    // The size the ideographs alone would get; larger than pixelsPerEm where the text needed a smaller one.
    int ideographPixelsPerEm = 0;
    int gap = 0;
    std::string emBoxSource; // which metrics gave the starting size
    // With FitSettings::keepDrawn: the glyphs the search drew at the chosen size, for the library's
    // rasterisers to place rather than draw again (Rasteriser::reuseDrawnGlyphs). Null otherwise.
    std::shared_ptr<const DrawnGlyphs> drawn;
};

// How far the fit checks the size it found: against every ideograph, or only the sample it searched with
// (the caller renders every glyph anyway and checks the result with fitHolds).
enum class FitCheck { All, Sample };

struct FitSettings {
    int gap = 0; // dots kept free on the right and at the bottom
    FitCheck check = FitCheck::All;
    int maxPixelsPerEm = 0; // no size above this (0: no limit): a retry after a failed check
    int sampleStep = 8;     // the search looks at every sampleStep-th ideograph
    bool keepDrawn = false; // hand the glyphs drawn at the chosen size over in FitResult::drawn
};
// A coarser sample for a quick estimate (what a plain run suggests): about 650 ideographs.
inline constexpr int kQuickSampleStep = 32;

// The fit of a cell of width × height for the source's face. Fails when the face gives no size.
[[nodiscard]] Result<FitResult> fitGlyphs(FitSource& source, int width, int height,
                                          const FitSettings& settings = {});
// The same for params' font and cell, through a rasteriser of its own.
[[nodiscard]] Result<FitResult> fitGlyphs(const GlyphParams& params, const FitSettings& settings = {});
// The same with the font already chosen (a font file given directly).
[[nodiscard]] Result<FitResult> fitGlyphs(const GlyphParams& params, const FontChoice& font,
                                          const FitSettings& settings = {});

// Whether a run's exact counts meet the fit's goal: at most 0.1 % of the ideographs U+4E00..U+9FFF cut.
bool fitHolds(const ClipCounts& counts);
// The same goal for `cut` of the `rendered` ideographs a run drew (any number of them).
bool ideographCutsWithinGoal(std::uint64_t cut, std::uint64_t rendered);
// The most ideographs a run may cut and still meet the goal.
std::uint64_t fitIdeographBudget();
// Whether the fit, which cut fit.clipped of the fit.checked glyphs it looked at and met its own goal,
// cuts a smaller share than a run that cut `cut` of the `rendered` ideographs it drew.
bool fitCutsFewer(const FitResult& fit, std::uint64_t cut, std::uint64_t rendered);

// params with the fit's height, offsets and clipping rule.
GlyphParams applyFit(GlyphParams params, const FitResult& fit);

// Whether a report names the ASCII and punctuation characters it counts as cut ("ASCII 与标点 2 个: j |")
// or only counts them, where the room is short (the window's line; its tooltip names them).
enum class TextNames { Listed, Counted };

// "20,915 个字形底部被裁切", "3 个字形被裁切 (顶部 1, 右侧 2), 其中表意文字 0 个" (the ideographs
// named when not every glyph cut is one), or "没有字形被裁切".
std::string describeClipping(const ClipCounts& counts, TextNames names = TextNames::Listed);
// A quick look at what a library with params would cut, cheap enough to follow every change of the
// parameters: the printable ASCII characters and every 16th ideograph, rendered exactly as a library
// renders them.
struct ClipSample {
    std::uint64_t glyphs = 0; // how many were looked at
    ClipCounts counts;
};
ClipSample sampleClipping(Rasteriser& rasteriser, const GlyphParams& params);
// "抽样 1,406 个字形: 1,200 个字形底部被裁切".
std::string describeClipSample(const ClipSample& sample, TextNames names = TextNames::Listed);

// "字符高度 16 px, 偏移 0,-5, 墨迹高度 15 行 (--font-height -16 --offset 0,-5 --clip edges)": the
// options in brackets make the same library again.
std::string describeFit(const FitResult& fit);
// The options alone: "--font-height -16 --offset 0,-5 --clip edges".
std::string fitOptions(const FitResult& fit);
// 12345 → "12,345".
std::string groupedNumber(std::uint64_t value);

} // namespace quillet

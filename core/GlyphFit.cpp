/*
 * Chooses the font size and offset at which a face's ink fills a cell while hardly any glyph is
 * cut. fitGlyphs reads the metrics, lists the characters to measure and searches the sizes: a
 * scalable face grows or shrinks from its em box, a face of strikes walks down its strikes. Each
 * size tried goes through tryPixelsPerEm, which measures the ink, has placeAxis and keepText place
 * it on each axis and returns a Trial to compare. The source keeps state, so size() has to select
 * a size before ink() measures at it. Other functions apply a fit, check it against rendered
 * counts and word the results.
 */
#include "GlyphFit.h"

#include "GlyphDefaults.h"
#include "Utf.h"

#include <algorithm>
#include <vector>

namespace quillet {

namespace {

// Dense ideographs whose ink spans the em box in most designs; none of them may be cut.
constexpr char32_t kReferenceIdeographs[] = {U'鬱', U'龍', U'贏', U'囗', U'國', U'圖', U'龜',
                                             U'蠶', U'齉', U'靈', U'矗', U'田', U'中', U'曰'};
// Letters that reach the ascender and the descender in a font without ideographs.
constexpr char32_t kReferenceLatin[] = {U'H', U'Å', U'É', U'Ç', U'g', U'j',
                                        U'p', U'q', U'y', U'|', U'[', U']'};

// The searches, fitIdeographBudget and sampleClipping all take their range from these two, so that
// the budget matches the glyphs it is compared with.
constexpr char32_t kFirstIdeograph = kFirstCountedIdeograph;
constexpr char32_t kLastIdeograph = kLastCountedIdeograph;
// The size search looks at every eighth ideograph (FitSettings::sampleStep); the final check at all.
// Share of the glyphs that may be cut: the goal is 0.1 % of all ideographs; the sample, an eighth of
// them, gets half of that so that the size it picks usually passes the final check at once.
constexpr double kSampleBudget = 0.0005;
constexpr double kFinalBudget = 0.001;
// The final check may step the size down this many times before it keeps the size that cuts fewest.
constexpr int kFinalSteps = 3;
constexpr int kMaxFitPixelsPerEm = kMaxFontHeight;

// The characters one trial measures. The reference glyphs stand at the front of codes, because
// later steps recognise them by index alone.
struct Codes {
    std::vector<char32_t> codes;
    std::size_t references = 0;
    // The ASCII and punctuation mixed text shows beside the ideographs: kept whole where the placement
    // can, never a reason to change the size.
    std::vector<char32_t> text;
};

// step has to be at least 1, or the ideograph loop would not end; fitGlyphs clamps it. It thins
// only the ideographs: the Latin list is short and is taken whole.
Codes fitCodes(bool ideographs, char32_t step) {
    Codes c;
    if (ideographs) {
        c.codes.assign(std::begin(kReferenceIdeographs), std::end(kReferenceIdeographs));
        for (char32_t code = kFirstIdeograph; code <= kLastIdeograph; code += step) {
            c.codes.push_back(code);
        }
        c.references = std::size(kReferenceIdeographs);
        for (char32_t code = 0x21; code <= 0xFFFF; ++code) {
            if (isTextCharacter(code)) {
                c.text.push_back(code);
            }
        }
    } else {
        c.codes.assign(std::begin(kReferenceLatin), std::end(kReferenceLatin));
        for (char32_t code = 0x21; code <= 0xFF; ++code) {
            // Leaves out DEL, the C1 controls and the no-break space, which have no ink to fit.
            if (code < 0x7F || code > 0xA0) {
                c.codes.push_back(code);
            }
        }
        c.references = std::size(kReferenceLatin);
    }
    return c;
}

// The outcome of one size: where the ink was placed on each axis and what that placement cuts.
// size is what the source delivered, which can differ from the size asked for.
struct Trial {
    FitSource::Size size;
    AxisPlacement vertical;
    AxisPlacement horizontal;
    int glyphs = 0;
    int cut = 0;       // glyphs cut on either axis, each counted once
    int inkHeight = 0; // median ink rows
    int textCut = 0;   // text characters cut

    int clipped() const { return cut; }
    // A cut reference glyph rules a size out whatever the budget says. Short lists allow no cut at
    // all: the Latin list has at most 201 entries, and 0.001 * 201 is below 1.
    bool acceptable(double budget) const {
        return glyphs > 0 && !vertical.referenceCut && !horizontal.referenceCut &&
               clipped() <= budget * glyphs;
    }
};

// Twice the median ink centre along an axis, so that centring needs no fractions.
int medianCentre2(std::span<const int> lo, std::span<const int> hi) {
    std::vector<int> centres(lo.size());
    for (std::size_t i = 0; i < lo.size(); ++i) {
        centres[i] = lo[i] + hi[i];
    }
    // The element at size / 2 is the upper median: the third smallest of four. An empty list has
    // no such element, which is why keepText returns before calling this.
    std::nth_element(centres.begin(), centres.begin() + static_cast<std::ptrdiff_t>(centres.size() / 2),
                     centres.end());
    return centres[centres.size() / 2];
}

// hi is one past the last ink dot, so hi + position == length still fits. Ink from -2 to 15 at
// position 2 in a length of 16 covers 0 to 17 and is cut. referenceCut is only ever set here, so
// callers pass it in as false.
int cutCount(std::span<const int> lo, std::span<const int> hi, int position, int length,
             std::size_t references, bool& referenceCut) {
    int cut = 0;
    for (std::size_t i = 0; i < lo.size(); ++i) {
        if (lo[i] + position < 0 || hi[i] + position > length) {
            ++cut;
            referenceCut = referenceCut || i < references;
        }
    }
    return cut;
}

// The chosen position moved where that cuts fewer text characters, as long as it cuts no reference glyph,
// no more of the others, and stays within a row of the centre (or as near as the chosen one).
AxisPlacement keepText(std::span<const int> lo, std::span<const int> hi, std::size_t references,
                       std::span<const int> textLo, std::span<const int> textHi, int length,
                       AxisPlacement chosen) {
    if (lo.empty()) {
        return chosen;
    }
    const int centre2 = medianCentre2(lo, hi);
    const auto distance = [&](int position) { return std::abs(centre2 + 2 * position - length); };
    // Distances are in half dots, so 2 is one whole dot. With centre2 11, length 16 and chosen
    // position 2 the distance is 1 and reach is 2: position 3 (distance 1) may compete, position 1
    // (distance 3) may not.
    const int reach = std::max(distance(chosen.position), 2);
    bool ignored = false;
    int bestText = cutCount(textLo, textHi, chosen.position, length, 0, ignored);
    AxisPlacement best = chosen;
    // A position within reach of the centre is at most reach steps from the chosen one, so this
    // window leaves out no candidate.
    for (int position = chosen.position - reach; position <= chosen.position + reach; ++position) {
        if (position == chosen.position || distance(position) > reach) {
            continue;
        }
        bool referenceCut = false;
        const int cut = cutCount(lo, hi, position, length, references, referenceCut);
        // placeAxis has already found the fewest cuts for these glyphs, so a candidate that gets
        // past this test ties with the chosen position there and differs in text and centring.
        if (referenceCut || cut > chosen.clipped) {
            continue;
        }
        const int text = cutCount(textLo, textHi, position, length, 0, ignored);
        // Text cuts decide first and the centre last. The comparisons are strict and best starts
        // as the chosen position, so a full tie leaves the placement where it was.
        const bool wins = text != bestText      ? text < bestText
                          : cut != best.clipped ? cut < best.clipped
                                                : distance(position) < distance(best.position);
        if (wins) {
            best = AxisPlacement{position, cut, false};
            bestText = text;
        }
    }
    return best;
}

// The room the fit places ink in: the cell less the gap, at least one dot.
struct Room {
    int width = 0;
    int height = 0;
};

// Measures all the codes at one size and places them as a block, with one offset for the whole
// font. The result is empty only when the source cannot provide the size; a size without any ink
// gives a Trial with glyphs == 0, which is never acceptable.
std::optional<Trial> tryPixelsPerEm(FitSource& source, int pixelsPerEm, const Codes& codes, Room room) {
    const int width = room.width;
    const int height = room.height;
    const auto size = source.size(pixelsPerEm);
    if (!size) {
        return std::nullopt;
    }
    std::vector<int> top, bottom, left, right;
    top.reserve(codes.codes.size());
    bottom.reserve(codes.codes.size());
    left.reserve(codes.codes.size());
    right.reserve(codes.codes.size());
    std::size_t references = 0;
    for (std::size_t i = 0; i < codes.codes.size(); ++i) {
        const GlyphInk ink = source.ink(codes.codes[i]);
        // Characters without ink are dropped and do not count towards the budget. references is
        // counted again for that reason: the references that remain are still the first entries of
        // the four lists.
        if (ink.empty) {
            continue;
        }
        references += i < codes.references ? 1 : 0;
        top.push_back(ink.top);
        bottom.push_back(ink.bottom);
        left.push_back(ink.left);
        right.push_back(ink.right);
    }
    Trial t;
    t.size = *size;
    t.glyphs = static_cast<int>(top.size());
    // The axes are independent, so each is placed on its own with its own count of cuts.
    t.vertical = placeAxis(top, bottom, references, height);
    t.horizontal = placeAxis(left, right, references, width);
    std::vector<int> textTop, textBottom, textLeft, textRight;
    for (const char32_t code : codes.text) {
        const GlyphInk ink = source.ink(code);
        if (!ink.empty) {
            textTop.push_back(ink.top);
            textBottom.push_back(ink.bottom);
            textLeft.push_back(ink.left);
            textRight.push_back(ink.right);
        }
    }
    if (!textTop.empty()) {
        // The text only nudges the placement found for the main glyphs. The Latin list comes
        // without text and keeps the positions from placeAxis.
        t.vertical = keepText(top, bottom, references, textTop, textBottom, height, t.vertical);
        t.horizontal = keepText(left, right, references, textLeft, textRight, width, t.horizontal);
        for (std::size_t i = 0; i < textTop.size(); ++i) {
            t.textCut += textTop[i] + t.vertical.position < 0 ||
                                 textBottom[i] + t.vertical.position > height ||
                                 textLeft[i] + t.horizontal.position < 0 ||
                                 textRight[i] + t.horizontal.position > width
                             ? 1
                             : 0;
        }
    }
    // Counts again with both final positions, since adding the two axis counts would count a glyph
    // cut on both twice: 3 cut vertically and 2 horizontally with one in common are 4 glyphs, not
    // 5.
    std::vector<int> heights(top.size());
    for (std::size_t i = 0; i < top.size(); ++i) {
        const int row = top[i] + t.vertical.position;
        const int column = left[i] + t.horizontal.position;
        const bool cut = row < 0 || bottom[i] + t.vertical.position > height || column < 0 ||
                         right[i] + t.horizontal.position > width;
        t.cut += cut ? 1 : 0;
        heights[i] = bottom[i] - top[i];
    }
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                         heights.end());
        t.inkHeight = heights[heights.size() / 2];
    }
    return t;
}

// Orders two trials: an acceptable one beats one that is not, between two acceptable ones the
// larger size wins, and between two others the one with fewer cuts. Equal trials are not better,
// so the one already held stays.
bool better(const Trial& a, const Trial& b, double budget) {
    if (a.acceptable(budget) != b.acceptable(budget)) {
        return a.acceptable(budget);
    }
    if (a.acceptable(budget)) {
        return a.size.pixelsPerEm > b.size.pixelsPerEm;
    }
    return a.clipped() < b.clipped();
}

// A scalable face: from the em box's size, grow while the sample fits, else shrink until it does.
std::optional<Trial> searchScalable(FitSource& source, const FaceMetrics& metrics, const Codes& sample,
                                    const Codes* all, Room room, int maxPpem, std::string& emBoxSource,
                                    int startPpem = 0) {
    const EmBox box = ideographicBox(metrics);
    emBoxSource = box.source;
    // startPpem is the size a coarser pass settled on; without one the em box gives the start.
    // Both are held to maxPpem.
    int ppem =
        std::min(startPpem > 0 ? startPpem : startPixelsPerEm(room.height, metrics.unitsPerEm, box), maxPpem);
    auto chosen = tryPixelsPerEm(source, ppem, sample, room);
    if (!chosen) {
        return std::nullopt;
    }
    // The floor is relative to this call's own start: from 20 the search goes no lower than 15.
    const int floorPpem = std::max(1, ppem * 3 / 4);
    if (chosen->acceptable(kSampleBudget)) {
        // From a size a subset of this sample already chose, growing is what that subset refused.
        while (startPpem <= 0 && ppem < maxPpem) {
            // Growth stops at the first size that is refused, so larger sizes beyond it are not
            // looked at. chosen and ppem advance together and describe the same size.
            const auto bigger = tryPixelsPerEm(source, ppem + 1, sample, room);
            if (!bigger || !bigger->acceptable(kSampleBudget)) {
                break;
            }
            chosen = bigger;
            ++ppem;
        }
    } else {
        // A glyph that sticks out at every size must not shrink all the others: not below three
        // quarters of the em box's size, and then the size that cuts fewest.
        Trial best = *chosen;
        int bestPpem = ppem;
        // Stops at the first size that is acceptable, which better then puts ahead of all earlier
        // ones. If none is, best holds the fewest cuts, and on a tie the larger size, because
        // sizes are visited downwards.
        while (ppem > floorPpem && !chosen->acceptable(kSampleBudget)) {
            chosen = tryPixelsPerEm(source, --ppem, sample, room);
            if (!chosen) {
                break;
            }
            if (better(*chosen, best, kSampleBudget)) {
                best = *chosen;
                bestPpem = ppem;
            }
        }
        chosen = best;
        ppem = bestPpem;
    }
    // Without a full list the sample's verdict stands, as the coarse pass and FitCheck::Sample
    // want it.
    if (all == nullptr) {
        return chosen;
    }
    // The sample saw an eighth of the ideographs: all of them decide.
    auto final = tryPixelsPerEm(source, ppem, *all, room);
    if (!final) {
        return std::nullopt;
    }
    Trial best = *final;
    // If the sample chose 16, at most 15, 14 and 13 are tried after it. The loop tests best rather
    // than the latest trial, so it ends as soon as an acceptable size is held, and a smaller size
    // that cuts just as many does not replace a larger one.
    for (int step = 0; step < kFinalSteps && !best.acceptable(kFinalBudget) && ppem > 1; ++step) {
        final = tryPixelsPerEm(source, --ppem, *all, room);
        if (!final) {
            break;
        }
        if (final->acceptable(kFinalBudget) || final->clipped() < best.clipped()) {
            best = *final;
        }
    }
    return best;
}

// A face of strikes only: the largest strike no taller than the cell that fits, else the one that cuts
// fewest; without any strike that small, the nearest.
std::optional<Trial> searchStrikes(FitSource& source, const Codes& all, Room room, int maxPpem) {
    const int height = room.height;
    std::optional<Trial> best;
    // Going down from the room's height, the first acceptable strike is also the largest, so the
    // loop can stop there.
    for (int ppem = std::min(height, maxPpem); ppem >= 1; --ppem) {
        const auto size = source.size(ppem);
        // The source may answer with a different size from the one asked for. Skipping those
        // answers tries a strike only under its own size and keeps taller ones out of this loop.
        if (!size || size->pixelsPerEm != ppem) {
            continue;
        }
        const auto t = tryPixelsPerEm(source, ppem, all, room);
        if (t && (!best || better(*t, *best, kFinalBudget))) {
            best = t;
        }
        if (best && best->acceptable(kFinalBudget)) {
            break;
        }
    }
    if (!best) {
        // Reached when the loop measured no strike. The size the source gives for the room's
        // height is taken even if its glyphs are cut; fits then tells the caller.
        const auto nearest = source.size(height);
        if (!nearest) {
            return std::nullopt;
        }
        best = tryPixelsPerEm(source, nearest->pixelsPerEm, all, room);
    }
    return best;
}

// Lets the search measure through a Rasteriser. It holds the rasteriser by reference, so the
// rasteriser has to outlive it, and it keeps its own copy of the LOGFONTW, whose height it changes
// for each size.
class RasteriserFitSource : public FitSource {
public:
    RasteriserFitSource(Rasteriser& rasteriser, const LogFontW& logFont, int cellHeight,
                        std::optional<FontChoice> font = std::nullopt)
        : m_rasteriser(rasteriser), m_logFont(logFont), m_font(std::move(font)) {
        // A negative lfHeight asks for a character height rather than a cell height, and 0 would
        // mean a default size, hence the minimum of 1. This height serves metrics(), which runs
        // before any size() call.
        m_logFont.lfHeight = -std::max(1, cellHeight);
    }
    std::optional<FaceMetrics> metrics() override {
        if (!select()) {
            return std::nullopt;
        }
        return m_rasteriser.faceMetrics(m_logFont);
    }
    std::optional<Size> size(int pixelsPerEm) override {
        m_logFont.lfHeight = -pixelsPerEm;
        if (!select()) {
            return std::nullopt;
        }
        const FontSizing* sizing = m_rasteriser.currentSizing();
        if (sizing == nullptr || sizing->pixelHeight <= 0) {
            return std::nullopt;
        }
        // Reports the height the rasteriser really selected, not the one requested; searchStrikes
        // compares the two.
        return Size{sizing->pixelHeight, sizing->ascent, sizing->strike};
    }
    // Measures at the height the last size() call left in m_logFont, so sizes cannot be
    // interleaved.
    GlyphInk ink(char32_t code) override { return m_rasteriser.glyphInk(code, m_logFont); }

private:
    // Selects the given face when there is one, so the fit measures that very file; otherwise the
    // rasteriser gets the LOGFONTW alone.
    bool select() {
        return m_font ? m_rasteriser.selectFont(m_logFont, *m_font).ok()
                      : m_rasteriser.selectFont(m_logFont).ok();
    }

    Rasteriser& m_rasteriser;
    LogFontW m_logFont;
    std::optional<FontChoice> m_font;
};

} // namespace

// Finds the offset for one axis by trying them all, which costs positions times glyphs. The first
// references entries of lo and hi have to be the reference glyphs. Empty input returns a default
// placement.
AxisPlacement placeAxis(std::span<const int> lo, std::span<const int> hi, std::size_t references,
                        int length) {
    const std::size_t count = std::min(lo.size(), hi.size());
    if (count == 0) {
        return AxisPlacement{};
    }
    // Twice the median ink centre, so that centring needs no fractions.
    std::vector<int> centres(count);
    for (std::size_t i = 0; i < count; ++i) {
        centres[i] = lo[i] + hi[i];
    }
    std::nth_element(centres.begin(), centres.begin() + static_cast<std::ptrdiff_t>(count / 2),
                     centres.end());
    const int medianCentre2 = centres[count / 2];
    const int minLo = *std::min_element(lo.begin(), lo.begin() + static_cast<std::ptrdiff_t>(count));
    const int maxHi = *std::max_element(hi.begin(), hi.begin() + static_cast<std::ptrdiff_t>(count));

    AxisPlacement best{0, 0, true};
    bool haveBest = false;
    int bestDistance = 0;
    // Runs from all ink lying before the first dot to all ink lying past the last one, so every
    // offset that shows any ink is covered.
    for (int position = -maxHi; position <= length - minLo; ++position) {
        AxisPlacement p{position, 0, false};
        for (std::size_t i = 0; i < count; ++i) {
            if (lo[i] + position < 0 || hi[i] + position > length) {
                ++p.clipped;
                p.referenceCut = p.referenceCut || i < references;
            }
        }
        const int distance = std::abs(medianCentre2 + 2 * position - length);
        // Sparing the references comes first, then the fewest cuts, then the centre. For ink 0 to
        // 15 in a length of 16, positions 0 and 1 both cut nothing and both are half a dot off
        // centre; the strict comparison keeps the earlier one, 0.
        const bool wins = !haveBest                             ? true
                          : p.referenceCut != best.referenceCut ? !p.referenceCut
                          : p.clipped != best.clipped           ? p.clipped < best.clipped
                                                                : distance < bestDistance;
        if (wins) {
            best = p;
            bestDistance = distance;
            haveBest = true;
        }
    }
    return best;
}

// The size at which the em box is as tall as the cell, rounded down: height 16, 1000 units per em
// and a box of 920 units give 16000 / 920 = 17. Without usable metrics the cell height itself is
// the start.
int startPixelsPerEm(int cellHeight, int unitsPerEm, const EmBox& box) {
    if (cellHeight <= 0 || unitsPerEm <= 0 || box.height() <= 0) {
        return std::max(1, cellHeight);
    }
    // The product is formed in 64 bits because a large cell times the units per em could overflow
    // an int.
    const std::int64_t ppem = static_cast<std::int64_t>(cellHeight) * unitsPerEm / box.height();
    return static_cast<int>(std::clamp<std::int64_t>(ppem, 1, kMaxFitPixelsPerEm));
}

// Runs the whole fit against any source. Failing to open the font or to find ink is an error, but
// a fit that cuts too much is still returned, with fits false.
Result<FitResult> fitGlyphs(FitSource& source, int width, int height, const FitSettings& settings) {
    if (width <= 0 || height <= 0) {
        return makeError(ErrorKind::Refused, "字形宽度和高度须大于 0 才能适配字形");
    }
    const auto metrics = source.metrics();
    if (!metrics) {
        return makeError(ErrorKind::FileError, "无法打开字体, 不能适配字形");
    }
    const Codes all = fitCodes(metrics->hasIdeographs, 1);
    // The room starts at 0 on both axes, so the gap is left at the far end: a width of 16 with a
    // gap of 1 places ink in 0 to 15. A negative gap counts as 0.
    const Room room{std::max(1, width - std::max(0, settings.gap)),
                    std::max(1, height - std::max(0, settings.gap))};
    const int maxPpem = settings.maxPixelsPerEm > 0 ? std::min(settings.maxPixelsPerEm, kMaxFitPixelsPerEm)
                                                    : kMaxFitPixelsPerEm;
    FitResult result;
    result.gap = std::max(0, settings.gap);
    std::optional<Trial> trial;
    if (metrics->scalable) {
        // A face without ideographs is always checked in full, as sampling would not shorten its
        // list.
        const bool sampleOnly = settings.check == FitCheck::Sample && metrics->hasIdeographs;
        const auto step = static_cast<char32_t>(std::max(1, settings.sampleStep));
        // A quarter of the sample finds the size first, so that the whole sample mostly confirms it.
        int start = 0;
        if (metrics->hasIdeographs) {
            std::string ignored;
            // With a sampleStep of 8 this looks at every 32nd ideograph, all of which the full
            // sample contains, so the next search need not try to grow. If nothing comes back,
            // start stays 0 and that search begins at the em box.
            if (const auto coarse = searchScalable(source, *metrics, fitCodes(true, step * 4), nullptr, room,
                                                   maxPpem, ignored)) {
                start = coarse->size.pixelsPerEm;
            }
        }
        trial = searchScalable(source, *metrics, fitCodes(metrics->hasIdeographs, step),
                               sampleOnly ? nullptr : &all, room, maxPpem, result.emBoxSource, start);
        result.sampled = sampleOnly;
        result.sampleStep = sampleOnly ? static_cast<int>(step) : 1;
    } else {
        result.emBoxSource = "strike";
        trial = searchStrikes(source, all, room, maxPpem);
    }
    if (!trial || trial->glyphs == 0) {
        return makeError(ErrorKind::FileError, "字体没有可用于适配的字形");
    }
    result.pixelsPerEm = trial->size.pixelsPerEm;
    result.lfHeight = -trial->size.pixelsPerEm;
    result.strike = trial->size.strike;
    result.xOffset = trial->horizontal.position;
    // The ascent is taken off only vertically: position 13 with an ascent of 14 gives a yOffset of
    // -1.
    result.yOffset = trial->vertical.position - trial->size.ascent;
    result.checked = trial->glyphs;
    result.clipped = trial->clipped();
    // A sampled result is held to the stricter sample budget, since no full check followed it.
    result.fits = trial->acceptable(result.sampled ? kSampleBudget : kFinalBudget);
    result.inkHeight = trial->inkHeight;
    result.textClipped = trial->textCut;
    return result;
}

Result<FitResult> fitGlyphs(const GlyphParams& params, const FitSettings& settings) {
    Rasteriser rasteriser;
    RasteriserFitSource source(rasteriser, params.logFont, params.height);
    return fitGlyphs(source, params.width, params.height, settings);
}

// As above, but measures the given face instead of having one resolved from params.logFont.
Result<FitResult> fitGlyphs(const GlyphParams& params, const FontChoice& font, const FitSettings& settings) {
    Rasteriser rasteriser;
    RasteriserFitSource source(rasteriser, params.logFont, params.height, font);
    return fitGlyphs(source, params.width, params.height, settings);
}

// The final check's share turned into a whole number of ideographs, rounded down: a range of
// 20,900 codes would allow 20.
std::uint64_t fitIdeographBudget() {
    return static_cast<std::uint64_t>(kFinalBudget * (kLastIdeograph - kFirstIdeograph + 1));
}

// True only if the fit is acceptable and its share of cut glyphs is strictly smaller. A fit
// cutting 3 of 1000 against 10 of 2000 rendered compares 3 * 2000 = 6000 with 10 * 1000 = 10000
// and wins.
bool fitCutsFewer(const FitResult& fit, std::uint64_t cut, std::uint64_t rendered) {
    if (!fit.fits || fit.checked <= 0 || rendered == 0) {
        return false;
    }
    // fit.clipped / fit.checked < cut / rendered, without fractions.
    return static_cast<std::uint64_t>(fit.clipped) * rendered < cut * static_cast<std::uint64_t>(fit.checked);
}

// Judges a finished rendering by its ideographs alone; cut letters or punctuation do not make a
// fit fail.
bool fitHolds(const ClipCounts& counts) {
    return counts.ideographs <= fitIdeographBudget();
}

// Works on a copy and leaves the caller's parameters alone. The offsets were found for this one
// height, so height and offsets have to be set together.
GlyphParams applyFit(GlyphParams params, const FitResult& fit) {
    params.logFont.lfHeight = fit.lfHeight;
    params.logFont.lfClipPrecision = kClipAtGlyphEdges;
    params.xOffset = fit.xOffset;
    params.yOffset = fit.yOffset;
    return params;
}

std::string groupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

namespace {

// "ASCII 与标点 7 个: g j p q y （ ）", at most kNamedText of them named.
std::string describeTextCut(const ClipCounts& counts, TextNames names) {
    constexpr std::size_t kNamedText = 20;
    if (counts.text.empty()) {
        return "";
    }
    if (names == TextNames::Counted) {
        return "ASCII 与标点 " + groupedNumber(counts.text.size()) + " 个";
    }
    std::vector<char16_t> cut = counts.text;
    // Sorts a copy by code, so the names come out in the same order however the glyphs were
    // rendered.
    std::sort(cut.begin(), cut.end());
    std::string text = "ASCII 与标点 " + groupedNumber(cut.size()) + " 个:";
    for (std::size_t i = 0; i < cut.size() && i < kNamedText; ++i) {
        text += " " + utf16ToUtf8(std::u16string(1, cut[i]));
    }
    return text + (counts.text.size() > kNamedText ? " …" : "");
}

} // namespace

// The text characters go inside the brackets, so that the line still ends with the ideographs' count.
std::string describeClipping(const ClipCounts& counts, TextNames names) {
    if (counts.glyphs == 0) {
        return "没有字形被裁切";
    }
    // The extra clause is dropped when all cut glyphs are ideographs, as it would only repeat the
    // total.
    const std::string ideographs = counts.ideographs == counts.glyphs
                                       ? ""
                                       : ", 其中表意文字 " + groupedNumber(counts.ideographs) + " 个";
    const std::pair<const char*, std::uint64_t> sides[] = {
        {"顶部", counts.top}, {"底部", counts.bottom}, {"左侧", counts.left}, {"右侧", counts.right}};
    const auto cutSides =
        std::count_if(std::begin(sides), std::end(sides), [](const auto& s) { return s.second != 0; });
    // With a single side affected the side goes into the sentence itself and needs no count of its
    // own.
    if (cutSides == 1) {
        const auto side =
            std::find_if(std::begin(sides), std::end(sides), [](const auto& s) { return s.second != 0; });
        const std::string named = describeTextCut(counts, names);
        return groupedNumber(counts.glyphs) + " 个字形" + side->first + "被裁切" +
               (named.empty() ? "" : " (" + named + ")") + ideographs;
    }
    std::string text = groupedNumber(counts.glyphs) + " 个字形被裁切 (";
    bool first = true;
    for (const auto& [name, count] : sides) {
        if (count == 0) {
            continue;
        }
        text += (first ? "" : ", ") + std::string(name) + " " + groupedNumber(count);
        first = false;
    }
    const std::string named = describeTextCut(counts, names);
    return text + (named.empty() ? "" : "; " + named) + ")" + ideographs;
}

// Renders printable ASCII and every sixteenth ideograph to estimate clipping without a full run.
// The counts are those of the sample and are not scaled up to the whole font.
ClipSample sampleClipping(Rasteriser& rasteriser, const GlyphParams& params) {
    constexpr char16_t kIdeographStep = 16;
    ClipSample sample;
    const auto look = [&](char16_t code) {
        unsigned sides = 0;
        (void)rasteriser.renderGlyph(code, params, &sides);
        sample.counts.add(sides, code);
        ++sample.glyphs;
    };
    for (char16_t code = 0x21; code <= 0x7E; ++code) {
        look(code);
    }
    // The counter is 32 bits wide so that adding the step cannot wrap round near 0xFFFF.
    for (char32_t code = kFirstIdeograph; code <= kLastIdeograph; code += kIdeographStep) {
        look(static_cast<char16_t>(code));
    }
    return sample;
}

std::string describeClipSample(const ClipSample& sample, TextNames names) {
    return "抽样 " + groupedNumber(sample.glyphs) + " 个字形: " + describeClipping(sample.counts, names);
}

// Spells out as options the same four settings applyFit writes; the two have to stay in step.
std::string fitOptions(const FitResult& fit) {
    return "--font-height " + std::to_string(fit.lfHeight) + " --offset " + std::to_string(fit.xOffset) +
           "," + std::to_string(fit.yOffset) + " --clip edges";
}

std::string describeFit(const FitResult& fit) {
    return "字符高度 " + std::to_string(fit.pixelsPerEm) + " px, 偏移 " + std::to_string(fit.xOffset) + "," +
           std::to_string(fit.yOffset) + (fit.strike ? ", 点阵字形" : "") + ", 墨迹高度 " +
           std::to_string(fit.inkHeight) + " 行" +
           (fit.gap > 0 ? ", 间隙 " + std::to_string(fit.gap) + " 点" : "") + " (" + fitOptions(fit) + ")";
}

} // namespace quillet

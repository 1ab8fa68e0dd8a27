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
// How many sizes below the ideographs' own the search draws its sample at to keep the text whole.
constexpr int kTextTrials = 4;

struct Codes {
    std::vector<char32_t> codes;
    std::size_t references = 0;
    // The ASCII and punctuation mixed text shows beside the ideographs: kept whole where the placement
    // can, never a reason to change the size.
    std::vector<char32_t> text;
};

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
            if (code < 0x7F || code > 0xA0) {
                c.codes.push_back(code);
            }
        }
        c.references = std::size(kReferenceLatin);
    }
    return c;
}

// How a trial places the glyphs: for the ideographs (the text characters kept whole where that cuts no
// more of them), or with every text character whole and the ideographs within a row of the centre.
enum class TextRule { Nudge, Whole };

struct Trial {
    FitSource::Size size;
    AxisPlacement vertical;
    AxisPlacement horizontal;
    int glyphs = 0;
    int cut = 0;       // glyphs cut on either axis, each counted once
    int inkHeight = 0; // median ink rows
    int textCut = 0;   // text characters cut
    std::u16string textCutCodes;
    TextRule rule = TextRule::Nudge;
    bool placed = true; // TextRule::Whole found a position on both axes

    int clipped() const { return cut; }
    bool acceptable(double budget) const {
        return placed && glyphs > 0 && !vertical.referenceCut && !horizontal.referenceCut &&
               clipped() <= budget * glyphs;
    }
};

// Twice the median ink centre along an axis, so that centring needs no fractions.
int medianCentre2(std::span<const int> lo, std::span<const int> hi) {
    std::vector<int> centres(lo.size());
    for (std::size_t i = 0; i < lo.size(); ++i) {
        centres[i] = lo[i] + hi[i];
    }
    std::nth_element(centres.begin(), centres.begin() + static_cast<std::ptrdiff_t>(centres.size() / 2),
                     centres.end());
    return centres[centres.size() / 2];
}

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
    const int reach = std::max(distance(chosen.position), 2);
    bool ignored = false;
    int bestText = cutCount(textLo, textHi, chosen.position, length, 0, ignored);
    AxisPlacement best = chosen;
    for (int position = chosen.position - reach; position <= chosen.position + reach; ++position) {
        if (position == chosen.position || distance(position) > reach) {
            continue;
        }
        bool referenceCut = false;
        const int cut = cutCount(lo, hi, position, length, references, referenceCut);
        if (referenceCut || cut > chosen.clipped) {
            continue;
        }
        const int text = cutCount(textLo, textHi, position, length, 0, ignored);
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

// The position along one axis that keeps every text character and reference glyph whole (their ink within
// [from, to] of positions) and the median glyph within a row of the centre, cutting the fewest of the
// others, nearest the centre on a tie; nullopt when no position does.
std::optional<AxisPlacement> placeTextWhole(std::span<const int> lo, std::span<const int> hi, int from,
                                            int to, int length) {
    if (lo.empty() || from > to) {
        return std::nullopt;
    }
    const int centre2 = medianCentre2(lo, hi);
    std::optional<AxisPlacement> best;
    int bestDistance = 0;
    for (int position = from; position <= to; ++position) {
        const int distance = std::abs(centre2 + 2 * position - length);
        if (distance > 2) {
            continue;
        }
        bool ignored = false;
        const int cut = cutCount(lo, hi, position, length, 0, ignored);
        if (!best || cut < best->clipped || (cut == best->clipped && distance < bestDistance)) {
            best = AxisPlacement{position, cut, false};
            bestDistance = distance;
        }
    }
    return best;
}

// The room the fit places ink in: the cell less the gap, at least one dot.
struct Room {
    int width = 0;
    int height = 0;
};

struct Inks {
    std::vector<int> top, bottom, left, right;
    void add(const GlyphInk& ink) {
        top.push_back(ink.top);
        bottom.push_back(ink.bottom);
        left.push_back(ink.left);
        right.push_back(ink.right);
    }
    std::size_t size() const { return top.size(); }
};

// The positions along an axis that keep every glyph of `inks` whole: [from, to], empty when from > to.
struct Span {
    int from = 0;
    int to = -1;
};
Span wholeSpan(std::span<const int> lo, std::span<const int> hi, int length) {
    if (lo.empty()) {
        return Span{-kMaxFitPixelsPerEm * 4, kMaxFitPixelsPerEm * 4};
    }
    return Span{-*std::min_element(lo.begin(), lo.end()), length - *std::max_element(hi.begin(), hi.end())};
}

// `keep`: the positions of a trial at the same size on fewer glyphs, kept as they are (a final check).
std::optional<Trial> tryPixelsPerEm(FitSource& source, int pixelsPerEm, const Codes& codes, Room room,
                                    TextRule rule = TextRule::Nudge, const Trial* keep = nullptr) {
    const int width = room.width;
    const int height = room.height;
    const auto size = source.size(pixelsPerEm);
    if (!size) {
        return std::nullopt;
    }
    Trial t;
    t.size = *size;
    t.rule = rule;
    Inks glyphs;
    glyphs.top.reserve(codes.codes.size());
    glyphs.bottom.reserve(codes.codes.size());
    glyphs.left.reserve(codes.codes.size());
    glyphs.right.reserve(codes.codes.size());
    Inks text;
    std::u16string textCodes;
    for (const char32_t code : codes.text) {
        const GlyphInk ink = source.ink(code);
        if (!ink.empty) {
            text.add(ink);
            textCodes.push_back(static_cast<char16_t>(code));
        }
    }
    std::size_t references = 0;
    for (std::size_t i = 0; i < codes.references; ++i) {
        const GlyphInk ink = source.ink(codes.codes[i]);
        if (!ink.empty) {
            glyphs.add(ink);
            ++references;
        }
    }
    // Kept whole: the text and the reference glyphs together must fit, before the sample is drawn.
    Span vertical;
    Span horizontal;
    if (rule == TextRule::Whole) {
        Inks kept = text;
        for (std::size_t i = 0; i < references; ++i) {
            kept.add(GlyphInk{glyphs.left[i], glyphs.top[i], glyphs.right[i], glyphs.bottom[i], false});
        }
        vertical = wholeSpan(kept.top, kept.bottom, height);
        horizontal = wholeSpan(kept.left, kept.right, width);
        if (vertical.from > vertical.to || horizontal.from > horizontal.to) {
            t.placed = false;
            return t;
        }
    }
    for (std::size_t i = codes.references; i < codes.codes.size(); ++i) {
        const GlyphInk ink = source.ink(codes.codes[i]);
        if (!ink.empty) {
            glyphs.add(ink);
        }
    }
    t.glyphs = static_cast<int>(glyphs.size());
    if (keep != nullptr) {
        t.vertical = keep->vertical;
        t.horizontal = keep->horizontal;
        bool cutV = false;
        bool cutH = false;
        t.vertical.clipped =
            cutCount(glyphs.top, glyphs.bottom, t.vertical.position, height, references, cutV);
        t.horizontal.clipped =
            cutCount(glyphs.left, glyphs.right, t.horizontal.position, width, references, cutH);
        t.vertical.referenceCut = cutV;
        t.horizontal.referenceCut = cutH;
    } else if (rule == TextRule::Whole) {
        const auto v = placeTextWhole(glyphs.top, glyphs.bottom, vertical.from, vertical.to, height);
        const auto h = placeTextWhole(glyphs.left, glyphs.right, horizontal.from, horizontal.to, width);
        if (!v || !h) {
            t.placed = false;
            return t;
        }
        t.vertical = *v;
        t.horizontal = *h;
    } else {
        t.vertical = placeAxis(glyphs.top, glyphs.bottom, references, height);
        t.horizontal = placeAxis(glyphs.left, glyphs.right, references, width);
        if (text.size() > 0) {
            t.vertical =
                keepText(glyphs.top, glyphs.bottom, references, text.top, text.bottom, height, t.vertical);
            t.horizontal =
                keepText(glyphs.left, glyphs.right, references, text.left, text.right, width, t.horizontal);
        }
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.top[i] + t.vertical.position < 0 || text.bottom[i] + t.vertical.position > height ||
            text.left[i] + t.horizontal.position < 0 || text.right[i] + t.horizontal.position > width) {
            ++t.textCut;
            t.textCutCodes.push_back(textCodes[i]);
        }
    }
    std::vector<int> heights(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const bool cut =
            glyphs.top[i] + t.vertical.position < 0 || glyphs.bottom[i] + t.vertical.position > height ||
            glyphs.left[i] + t.horizontal.position < 0 || glyphs.right[i] + t.horizontal.position > width;
        t.cut += cut ? 1 : 0;
        heights[i] = glyphs.bottom[i] - glyphs.top[i];
    }
    if (!heights.empty()) {
        std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                         heights.end());
        t.inkHeight = heights[heights.size() / 2];
    }
    return t;
}

bool better(const Trial& a, const Trial& b, double budget) {
    if (a.acceptable(budget) != b.acceptable(budget)) {
        return a.acceptable(budget);
    }
    if (a.acceptable(budget)) {
        return a.size.pixelsPerEm > b.size.pixelsPerEm;
    }
    return a.clipped() < b.clipped();
}

// Where the ideographs' placement cuts a text character: the largest size from `fromPpem` down at which a
// placement keeps every text character whole with the ideographs within `budget` and a row of the centre.
// Sizes whose text and reference glyphs cannot fit the room together are passed over without drawing the
// sample, and the sample is drawn at most kTextTrials times. `exactSizes`: only sizes the face draws
// exactly (a face of strikes).
std::optional<Trial> searchTextWhole(FitSource& source, const Codes& codes, Room room, int fromPpem,
                                     double budget, bool exactSizes) {
    int trials = 0;
    for (int ppem = fromPpem; ppem >= 1 && trials < kTextTrials; --ppem) {
        if (exactSizes) {
            const auto size = source.size(ppem);
            if (!size || size->pixelsPerEm != ppem) {
                continue;
            }
        }
        const auto t = tryPixelsPerEm(source, ppem, codes, room, TextRule::Whole);
        if (!t) {
            continue;
        }
        trials += t->glyphs > 0 ? 1 : 0;
        if (t->acceptable(budget)) {
            return t;
        }
    }
    return std::nullopt;
}

// A scalable face: from the em box's size, grow while the sample fits, else shrink until it does.
std::optional<Trial> searchScalable(FitSource& source, const FaceMetrics& metrics, const Codes& sample,
                                    const Codes* all, Room room, int maxPpem, std::string& emBoxSource,
                                    int startPpem = 0, int* ideographPpem = nullptr,
                                    TextRule startRule = TextRule::Nudge) {
    const EmBox box = ideographicBox(metrics);
    emBoxSource = box.source;
    int ppem =
        std::min(startPpem > 0 ? startPpem : startPixelsPerEm(room.height, metrics.unitsPerEm, box), maxPpem);
    const int firstPpem = ppem;
    // Where the coarser sample kept the text whole at this size, that placement is tried first.
    std::optional<Trial> chosen;
    if (startRule == TextRule::Whole) {
        chosen = tryPixelsPerEm(source, ppem, sample, room, TextRule::Whole);
        if (!chosen || !chosen->acceptable(kSampleBudget)) {
            chosen.reset();
        }
    }
    const bool keptWhole = chosen.has_value();
    if (!chosen) {
        chosen = tryPixelsPerEm(source, ppem, sample, room);
    }
    if (!chosen) {
        return std::nullopt;
    }
    const int floorPpem = std::max(1, ppem * 3 / 4);
    if (keptWhole) {
        // Nothing to grow into (the coarser sample refused the larger sizes) or shrink from.
    } else if (chosen->acceptable(kSampleBudget)) {
        // From a size a subset of this sample already chose, growing is what that subset refused.
        while (startPpem <= 0 && ppem < maxPpem) {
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
    // The ideographs' own size: the coarse search's, unless this finer sample had to shrink below it.
    if (ideographPpem != nullptr && (*ideographPpem <= 0 || ppem < firstPpem)) {
        *ideographPpem = ppem;
    }
    if (chosen->textCut > 0 && chosen->acceptable(kSampleBudget)) {
        if (auto whole = searchTextWhole(source, sample, room, ppem, kSampleBudget, false)) {
            chosen = whole;
            ppem = whole->size.pixelsPerEm;
        }
    }
    if (all == nullptr) {
        return chosen;
    }
    // The sample saw an eighth of the ideographs: all of them decide.
    // The sample's placement stands when every ideograph bears it out, so that a fit checked here and one
    // whose run checks it (FitCheck::Sample) agree.
    const TextRule rule = chosen->rule;
    const int searchedPpem = ppem;
    auto final = tryPixelsPerEm(source, ppem, *all, room, rule, &*chosen);
    if (final && !final->acceptable(kFinalBudget)) {
        final = tryPixelsPerEm(source, ppem, *all, room, rule);
    }
    if (!final) {
        return std::nullopt;
    }
    Trial best = *final;
    for (int step = 0; step < kFinalSteps && !best.acceptable(kFinalBudget) && ppem > 1; ++step) {
        final = tryPixelsPerEm(source, --ppem, *all, room, rule);
        if (!final || !final->placed) {
            continue;
        }
        if (final->acceptable(kFinalBudget) || !best.placed || final->clipped() < best.clipped()) {
            best = *final;
        }
    }
    // Every ideograph asked for a smaller size than the sample: that one is theirs.
    if (ideographPpem != nullptr && rule == TextRule::Nudge && best.size.pixelsPerEm < searchedPpem) {
        *ideographPpem = std::min(*ideographPpem, best.size.pixelsPerEm);
    }
    return best;
}

// A face of strikes only: the largest strike no taller than the cell that fits, else the one that cuts
// fewest; without any strike that small, the nearest.
std::optional<Trial> searchStrikes(FitSource& source, const Codes& all, Room room, int maxPpem,
                                   int& ideographPpem) {
    const int height = room.height;
    std::optional<Trial> best;
    for (int ppem = std::min(height, maxPpem); ppem >= 1; --ppem) {
        const auto size = source.size(ppem);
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
    ideographPpem = best ? best->size.pixelsPerEm : 0;
    if (best && best->textCut > 0 && best->acceptable(kFinalBudget)) {
        if (auto whole = searchTextWhole(source, all, room, best->size.pixelsPerEm, kFinalBudget, true)) {
            best = whole;
        }
    }
    if (!best) {
        const auto nearest = source.size(height);
        if (!nearest) {
            return std::nullopt;
        }
        best = tryPixelsPerEm(source, nearest->pixelsPerEm, all, room);
    }
    return best;
}

class RasteriserFitSource : public FitSource {
public:
    RasteriserFitSource(Rasteriser& rasteriser, const LogFontW& logFont, int cellHeight,
                        std::optional<FontChoice> font = std::nullopt)
        : m_rasteriser(rasteriser), m_logFont(logFont), m_font(std::move(font)) {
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
        return Size{sizing->pixelHeight, sizing->ascent, sizing->strike};
    }
    GlyphInk ink(char32_t code) override { return m_rasteriser.glyphInk(code, m_logFont); }

private:
    bool select() {
        return m_font ? m_rasteriser.selectFont(m_logFont, *m_font).ok()
                      : m_rasteriser.selectFont(m_logFont).ok();
    }

    Rasteriser& m_rasteriser;
    LogFontW m_logFont;
    std::optional<FontChoice> m_font;
};

} // namespace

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
    for (int position = -maxHi; position <= length - minLo; ++position) {
        AxisPlacement p{position, 0, false};
        for (std::size_t i = 0; i < count; ++i) {
            if (lo[i] + position < 0 || hi[i] + position > length) {
                ++p.clipped;
                p.referenceCut = p.referenceCut || i < references;
            }
        }
        const int distance = std::abs(medianCentre2 + 2 * position - length);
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

int startPixelsPerEm(int cellHeight, int unitsPerEm, const EmBox& box) {
    if (cellHeight <= 0 || unitsPerEm <= 0 || box.height() <= 0) {
        return std::max(1, cellHeight);
    }
    const std::int64_t ppem = static_cast<std::int64_t>(cellHeight) * unitsPerEm / box.height();
    return static_cast<int>(std::clamp<std::int64_t>(ppem, 1, kMaxFitPixelsPerEm));
}

Result<FitResult> fitGlyphs(FitSource& source, int width, int height, const FitSettings& settings) {
    if (width <= 0 || height <= 0) {
        return makeError(ErrorKind::Refused, "字形宽度和高度须大于 0 才能适配字形");
    }
    const auto metrics = source.metrics();
    if (!metrics) {
        return makeError(ErrorKind::FileError, "无法打开字体, 不能适配字形");
    }
    const Codes all = fitCodes(metrics->hasIdeographs, 1);
    const Room room{std::max(1, width - std::max(0, settings.gap)),
                    std::max(1, height - std::max(0, settings.gap))};
    const int maxPpem = settings.maxPixelsPerEm > 0 ? std::min(settings.maxPixelsPerEm, kMaxFitPixelsPerEm)
                                                    : kMaxFitPixelsPerEm;
    FitResult result;
    result.gap = std::max(0, settings.gap);
    std::optional<Trial> trial;
    // A pixel font drawn in outlines is fitted like a face of strikes: only the sizes it draws whole.
    if (metrics->scalable && (metrics->pixelGrid == 0 || metrics->pixelGrid > room.height)) {
        const bool sampleOnly = settings.check == FitCheck::Sample && metrics->hasIdeographs;
        const auto step = static_cast<char32_t>(std::max(1, settings.sampleStep));
        // A quarter of the sample finds the size first, so that the whole sample mostly confirms it.
        int start = 0;
        int ideographPpem = 0;
        TextRule startRule = TextRule::Nudge;
        if (metrics->hasIdeographs) {
            std::string ignored;
            if (const auto coarse = searchScalable(source, *metrics, fitCodes(true, step * 4), nullptr, room,
                                                   maxPpem, ignored, 0, &ideographPpem)) {
                start = coarse->size.pixelsPerEm;
                startRule = coarse->rule;
            }
        }
        trial = searchScalable(source, *metrics, fitCodes(metrics->hasIdeographs, step),
                               sampleOnly ? nullptr : &all, room, maxPpem, result.emBoxSource, start,
                               &ideographPpem, startRule);
        result.ideographPixelsPerEm = ideographPpem;
        result.sampled = sampleOnly;
        result.sampleStep = sampleOnly ? static_cast<int>(step) : 1;
    } else {
        result.emBoxSource = metrics->scalable ? "pixel grid" : "strike";
        trial = searchStrikes(source, all, room, maxPpem, result.ideographPixelsPerEm);
    }
    if (!trial || trial->glyphs == 0) {
        return makeError(ErrorKind::FileError, "字体没有可用于适配的字形");
    }
    result.pixelsPerEm = trial->size.pixelsPerEm;
    result.lfHeight = -trial->size.pixelsPerEm;
    result.strike = trial->size.strike;
    result.xOffset = trial->horizontal.position;
    result.yOffset = trial->vertical.position - trial->size.ascent;
    result.checked = trial->glyphs;
    result.clipped = trial->clipped();
    result.fits = trial->acceptable(result.sampled ? kSampleBudget : kFinalBudget);
    result.inkHeight = trial->inkHeight;
    result.textClipped = trial->textCut;
    result.textCut = trial->textCutCodes;
    if (result.ideographPixelsPerEm <= 0 || result.ideographPixelsPerEm < result.pixelsPerEm) {
        result.ideographPixelsPerEm = result.pixelsPerEm;
    }
    return result;
}

namespace {

Result<FitResult> fitWithRasteriser(const GlyphParams& params, const FitSettings& settings,
                                    std::optional<FontChoice> font) {
    Rasteriser rasteriser;
    if (settings.keepDrawn) {
        rasteriser.keepDrawnGlyphs();
    }
    RasteriserFitSource source(rasteriser, params.logFont, params.height, std::move(font));
    auto fit = fitGlyphs(source, params.width, params.height, settings);
    if (fit && settings.keepDrawn) {
        fit->drawn = rasteriser.keptGlyphs(applyFit(params, *fit).logFont);
    }
    return fit;
}

} // namespace

Result<FitResult> fitGlyphs(const GlyphParams& params, const FitSettings& settings) {
    return fitWithRasteriser(params, settings, std::nullopt);
}

Result<FitResult> fitGlyphs(const GlyphParams& params, const FontChoice& font, const FitSettings& settings) {
    return fitWithRasteriser(params, settings, font);
}

std::uint64_t fitIdeographBudget() {
    return static_cast<std::uint64_t>(kFinalBudget * (kLastIdeograph - kFirstIdeograph + 1));
}

bool fitCutsFewer(const FitResult& fit, std::uint64_t cut, std::uint64_t rendered) {
    if (!fit.fits || fit.checked <= 0 || rendered == 0) {
        return false;
    }
    // fit.clipped / fit.checked < cut / rendered, without fractions.
    return static_cast<std::uint64_t>(fit.clipped) * rendered < cut * static_cast<std::uint64_t>(fit.checked);
}

bool ideographCutsWithinGoal(std::uint64_t cut, std::uint64_t rendered) {
    return static_cast<double>(cut) <= kFinalBudget * static_cast<double>(rendered);
}

bool fitHolds(const ClipCounts& counts) {
    return ideographCutsWithinGoal(counts.ideographs, kLastIdeograph - kFirstIdeograph + 1);
}

GlyphParams applyFit(GlyphParams params, const FitResult& fit) {
    params.logFont.lfHeight = fit.lfHeight;
    params.logFont.lfClipPrecision = kClipAtGlyphEdges;
    params.xOffset = fit.xOffset;
    params.yOffset = fit.yOffset;
    return params;
}

std::string groupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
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
    const std::string ideographs = counts.ideographs == counts.glyphs
                                       ? ""
                                       : ", 其中表意文字 " + groupedNumber(counts.ideographs) + " 个";
    const std::pair<const char*, std::uint64_t> sides[] = {
        {"顶部", counts.top}, {"底部", counts.bottom}, {"左侧", counts.left}, {"右侧", counts.right}};
    const auto cutSides =
        std::count_if(std::begin(sides), std::end(sides), [](const auto& s) { return s.second != 0; });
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
    for (char32_t code = kFirstIdeograph; code <= kLastIdeograph; code += kIdeographStep) {
        look(static_cast<char16_t>(code));
    }
    return sample;
}

std::string describeClipSample(const ClipSample& sample, TextNames names) {
    return "抽样 " + groupedNumber(sample.glyphs) + " 个字形: " + describeClipping(sample.counts, names);
}

std::string fitOptions(const FitResult& fit) {
    return "--font-height " + std::to_string(fit.lfHeight) + " --offset " + std::to_string(fit.xOffset) +
           "," + std::to_string(fit.yOffset) + " --clip edges";
}

std::string describeFit(const FitResult& fit) {
    // Smaller than the ideographs need, so that the text keeps its ink; or the text no placement keeps.
    std::string text;
    if (fit.ideographPixelsPerEm > fit.pixelsPerEm) {
        text = ", 为保留 ASCII 与标点比表意文字所需的 " + std::to_string(fit.ideographPixelsPerEm) +
               " px 小 " + std::to_string(fit.ideographPixelsPerEm - fit.pixelsPerEm) + " px";
    } else if (!fit.textCut.empty()) {
        ClipCounts cut;
        for (const char16_t code : fit.textCut) {
            cut.add(kClipTop, code);
        }
        text = ", 找不到同时保留它们的大小与位置, 裁切 " + describeTextCut(cut, TextNames::Listed);
    }
    return "字符高度 " + std::to_string(fit.pixelsPerEm) + " px" + text + ", 偏移 " +
           std::to_string(fit.xOffset) + "," + std::to_string(fit.yOffset) +
           (fit.strike ? ", 点阵字形" : "") + ", 墨迹高度 " + std::to_string(fit.inkHeight) + " 行" +
           (fit.gap > 0 ? ", 间隙 " + std::to_string(fit.gap) + " 点" : "") + " (" + fitOptions(fit) + ")";
}

} // namespace quillet

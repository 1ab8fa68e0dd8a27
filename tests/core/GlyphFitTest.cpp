#include "GlyphFit.h"
#include "FontMetrics.h"
#include "Rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace quillet {
namespace {

// ---- The fit's arithmetic on a synthetic font: design boxes in font units, rounded to whole pixels the
// way a hinter snaps them. No real font is involved.

struct DesignBox {
    int left, bottom, right, top; // font units, y up
};

int roundedPixels(int units, int ppem, int unitsPerEm) {
    return static_cast<int>(std::lround(static_cast<double>(units) * ppem / unitsPerEm));
}

class SyntheticFont : public FitSource {
public:
    FaceMetrics metrics_;
    DesignBox typical{60, -70, 940, 830};
    std::map<char32_t, DesignBox> special;
    std::vector<int> strikes; // a face of strikes only: their pixels per em
    std::map<int, GlyphInk> strikeInk;
    std::map<char32_t, GlyphInk> fixedInk; // the same pixels at every size
    int ppem = 0;

    std::optional<FaceMetrics> metrics() override { return metrics_; }
    std::optional<Size> size(int pixelsPerEm) override {
        if (!strikes.empty()) {
            int best = strikes.front();
            for (int s : strikes) {
                best = std::abs(s - pixelsPerEm) < std::abs(best - pixelsPerEm) ? s : best;
            }
            ppem = best;
            return Size{best, strikeInk[best].top * -1, true};
        }
        ppem = pixelsPerEm;
        return Size{ppem, roundedPixels(metrics_.winAscent, ppem, metrics_.unitsPerEm), false};
    }
    GlyphInk ink(char32_t code) override {
        if (!strikes.empty()) {
            return strikeInk[ppem];
        }
        if (const auto fixed = fixedInk.find(code); fixed != fixedInk.end()) {
            return fixed->second;
        }
        const auto it = special.find(code);
        const DesignBox b = it != special.end() ? it->second : typical;
        const int em = metrics_.unitsPerEm;
        return GlyphInk{roundedPixels(b.left, ppem, em), -roundedPixels(b.top, ppem, em),
                        roundedPixels(b.right, ppem, em), -roundedPixels(b.bottom, ppem, em), false};
    }
};

// Noto Sans CJK's numbers: 1000 units, a tall Windows cell (1160 + 288) and the ideographic em box
// from BASE, −120..880.
SyntheticFont notoLike() {
    SyntheticFont font;
    font.metrics_.unitsPerEm = 1000;
    font.metrics_.winAscent = 1160;
    font.metrics_.winDescent = 288;
    font.metrics_.typoAscender = 880;
    font.metrics_.typoDescender = -120;
    font.metrics_.baseIdeographic = EmBox{880, -120, "BASE"};
    font.metrics_.hasIdeographs = true;
    for (char32_t c : {U'國', U'圖', U'囗', U'鬱'}) {
        font.special[c] = DesignBox{0, -120, 1000, 880};
    }
    return font;
}

// A face of strikes only, 12, 13 and 16 px.
SyntheticFont strikesOnly() {
    SyntheticFont font;
    font.metrics_.scalable = false;
    font.metrics_.hasIdeographs = true;
    font.strikes = {12, 13, 16};
    font.strikeInk[12] = GlyphInk{0, -11, 12, 1, false};
    font.strikeInk[13] = GlyphInk{0, -11, 13, 2, false};
    font.strikeInk[16] = GlyphInk{0, -14, 16, 2, false};
    return font;
}

TEST(GlyphFitTest, SizeAndPlacementOfSyntheticFonts) {
    struct Case {
        const char* name;
        SyntheticFont font;
        int width, height;
        std::int32_t lfHeight, xOffset, yOffset;
        int clipped;
    };
    // An em box that is the Windows cell: the plain sizing already fits, offsets stay 0.
    SyntheticFont plain;
    plain.metrics_ = FaceMetrics{1000, 800, 200, 800, -200, 800, -200, std::nullopt, true, true};
    plain.typical = DesignBox{0, -200, 1000, 800};
    // One glyph taller than the em at every size: it is cut, the rest keep their size.
    SyntheticFont outlier = notoLike();
    outlier.special[0x4E00 + 8 * 5] = DesignBox{0, -120, 1000, 1500};
    // An eighth of the ideographs, none of them in the sample, is taller than the em: the final check
    // over all of them steps the size down.
    SyntheticFont unseen = notoLike();
    for (char32_t c = 0x4E03; c <= 0x9FFF; c += 8) {
        unseen.special[c] = DesignBox{0, -120, 1000, 950};
    }
    // A face of strikes only, 12/13/16 px: the largest strike that fits, centred in a bigger cell.
    SyntheticFont strikes = strikesOnly();

    const Case cases[] = {
        {"plain 20", plain, 20, 20, -20, 0, 0, 0},
        // Base line 14 rows down, the Windows ascent 19 (1160 × 16 / 1000): yOffset −5.
        {"Noto-like 16", notoLike(), 16, 16, -16, 0, -5, 0},
        {"Noto-like 24", notoLike(), 24, 24, -24, 0, -7, 0},
        {"outlier", outlier, 16, 16, -16, 0, -5, 1},
        {"unseen tall glyphs", unseen, 16, 16, -15, 0, -3, 0},
        {"strikes 14", strikes, 14, 14, -13, 0, 0, 0},
        {"strikes 24", strikes, 24, 24, -16, 4, 4, 0},
    };
    for (const Case& c : cases) {
        SyntheticFont font = c.font;
        const auto fit = fitGlyphs(font, c.width, c.height);
        ASSERT_TRUE(fit.ok()) << c.name;
        EXPECT_EQ(fit->lfHeight, c.lfHeight) << c.name;
        EXPECT_EQ(fit->xOffset, c.xOffset) << c.name;
        EXPECT_EQ(fit->yOffset, c.yOffset) << c.name;
        EXPECT_EQ(fit->clipped, c.clipped) << c.name;
        EXPECT_TRUE(fit->fits) << c.name;
    }
    SyntheticFont font = notoLike();
    EXPECT_FALSE(fitGlyphs(font, 0, 16).ok());
}

// What the fit reports about itself: a glyph cut on both axes counts once; a face that cannot fit the
// cell says so with the best it found; a gap keeps the right and bottom free; the sample-only search
// leaves what the sample cannot see to the run's own count.
TEST(GlyphFitTest, FitReportsWhatItCuts) {
    // One glyph wider and taller than the em at every size.
    SyntheticFont both = notoLike();
    both.special[0x4E00 + 8 * 5] = DesignBox{-600, -120, 1600, 1500};
    const auto fit = fitGlyphs(both, 16, 16);
    ASSERT_TRUE(fit.ok());
    EXPECT_EQ(fit->clipped, 1);
    EXPECT_TRUE(fit->fits);

    // Strikes of 12, 13 and 16 px in a 10 × 10 cell: nothing fits; the nearest strike is the best.
    SyntheticFont strikes = strikesOnly();
    const auto tooSmall = fitGlyphs(strikes, 10, 10);
    ASSERT_TRUE(tooSmall.ok());
    EXPECT_FALSE(tooSmall->fits);
    EXPECT_EQ(tooSmall->pixelsPerEm, 12);
    EXPECT_GT(tooSmall->clipped, 20000);

    // A gap of 2 in 16 × 16: the glyphs fit 14 × 14 at the cell's top left.
    SyntheticFont gapped = notoLike();
    const auto withGap = fitGlyphs(gapped, 16, 16, FitSettings{2, FitCheck::All, 0});
    ASSERT_TRUE(withGap.ok());
    EXPECT_TRUE(withGap->fits);
    EXPECT_EQ(withGap->lfHeight, -14);
    EXPECT_EQ(withGap->gap, 2);
    EXPECT_LE(withGap->inkHeight, 14);
    ASSERT_TRUE(gapped.size(withGap->pixelsPerEm));
    const GlyphInk dense = gapped.ink(U'國');
    const int ascent = roundedPixels(gapped.metrics_.winAscent, withGap->pixelsPerEm, 1000);
    EXPECT_GE(dense.top + ascent + withGap->yOffset, 0);
    EXPECT_LE(dense.bottom + ascent + withGap->yOffset, 14);
    EXPECT_LE(dense.right + withGap->xOffset, 14);

    // Tall glyphs the sample never sees (國, a reference glyph, keeps its em box): the sample-only search
    // keeps the size, the full check steps down, and so does a search capped below it.
    SyntheticFont unseen = notoLike();
    for (char32_t c = 0x4E03; c <= 0x9FFF; c += 8) {
        if (c != U'國') {
            unseen.special[c] = DesignBox{0, -120, 1000, 950};
        }
    }
    SyntheticFont unseenAll = unseen;
    const auto full = fitGlyphs(unseenAll, 16, 16);
    ASSERT_TRUE(full.ok());
    EXPECT_EQ(full->lfHeight, -15);
    const auto sampled = fitGlyphs(unseen, 16, 16, FitSettings{0, FitCheck::Sample, 0});
    ASSERT_TRUE(sampled.ok());
    EXPECT_TRUE(sampled->sampled);
    EXPECT_EQ(sampled->lfHeight, -16);
    const auto capped = fitGlyphs(unseen, 16, 16, FitSettings{0, FitCheck::Sample, 15});
    ASSERT_TRUE(capped.ok());
    EXPECT_EQ(capped->lfHeight, -15);
}

// Mixed text: with rows to spare, the placement moves by a row so that a deep descender keeps its ink;
// without, the size goes down to the largest at which a placement keeps it whole with the ideographs
// within the goal and a row of the centre; where no size does, the ideographs keep theirs and the fit
// names what it cuts.
TEST(GlyphFitTest, PlacementKeepsTextWhereItCan) {
    SyntheticFont plain = notoLike();
    SyntheticFont deep = notoLike();
    deep.special[U'g'] = DesignBox{0, -200, 500, 500};
    // 14 px in 15 rows: a row to spare, above the ideographs when they are centred.
    const FitSettings at14{0, FitCheck::All, 14};
    const auto centred = fitGlyphs(plain, 15, 15, at14);
    const auto moved = fitGlyphs(deep, 15, 15, at14);
    ASSERT_TRUE(centred.ok() && moved.ok());
    EXPECT_EQ(centred->textClipped, 0);
    EXPECT_EQ(moved->textClipped, 0);
    EXPECT_EQ(moved->lfHeight, -14);
    EXPECT_EQ(moved->yOffset, centred->yOffset - 1);
    EXPECT_EQ(moved->clipped, centred->clipped);
    EXPECT_EQ(moved->ideographPixelsPerEm, 14);

    // 16 px fills the 16 rows: at 15 px the ideographs (13 rows above the base line, 2 below) and g (3
    // below) take 16 rows together, and the ideographs sit half a row off the centre.
    for (const FitCheck check : {FitCheck::All, FitCheck::Sample}) {
        SyntheticFont full = deep;
        const auto smaller = fitGlyphs(full, 16, 16, FitSettings{0, check, 0});
        ASSERT_TRUE(smaller.ok());
        EXPECT_EQ(smaller->lfHeight, -15);
        EXPECT_EQ(smaller->yOffset, 13 - 17); // the base line 13 rows down, the ascent 17 rows
        EXPECT_EQ(smaller->textClipped, 0);
        EXPECT_TRUE(smaller->fits);
        EXPECT_EQ(smaller->ideographPixelsPerEm, 16);
        EXPECT_NE(describeFit(*smaller).find("比表意文字所需的 16 px 小 1 px"), std::string::npos)
            << describeFit(*smaller);
    }

    // A bar drawn 20 rows tall at every size has no place in 16 rows: the ideographs keep 16 px and the
    // bar and g are named as cut (g has room only below the ideographs' own placement).
    SyntheticFont bar = deep;
    bar.fixedInk[U'|'] = GlyphInk{0, -16, 1, 4, false};
    const auto kept = fitGlyphs(bar, 16, 16);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept->lfHeight, -16);
    EXPECT_EQ(kept->yOffset, -5);
    EXPECT_TRUE(kept->fits);
    EXPECT_EQ(kept->textCut, u"g|");
    EXPECT_EQ(kept->textClipped, 2);
    EXPECT_NE(describeFit(*kept).find("找不到同时保留它们的大小与位置, 裁切 ASCII 与标点 2 个: g |"),
              std::string::npos)
        << describeFit(*kept);
}

// The run's exact count against the goal, and whether the fit would cut a smaller share.
TEST(GlyphFitTest, RunCountsDecideTheGoalAndTheSuggestion) {
    ClipCounts counts;
    counts.ideographs = fitIdeographBudget();
    EXPECT_EQ(fitIdeographBudget(), 20u);
    EXPECT_TRUE(fitHolds(counts));
    counts.ideographs += 1;
    EXPECT_FALSE(fitHolds(counts));

    struct Case {
        int checked, clipped;
        bool fits;
        std::uint64_t cut, rendered;
        bool fewer;
    };
    const Case cases[] = {
        {650, 0, true, 1, 20992, true},   {650, 0, false, 1, 20992, false}, // the fit misses its own goal
        {650, 1, true, 9, 20992, false},                                    // 1/650 is more than 9/20992
        {650, 1, true, 100, 20992, true}, {650, 0, true, 0, 20992, false},  // nothing to avoid
        {650, 0, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        FitResult fit;
        fit.checked = c.checked;
        fit.clipped = c.clipped;
        fit.fits = c.fits;
        EXPECT_EQ(fitCutsFewer(fit, c.cut, c.rendered), c.fewer) << c.clipped << " " << c.cut;
    }
}

TEST(GlyphFitTest, PlaceAxisCentresAndCutsFewest) {
    struct Case {
        std::vector<int> lo, hi;
        std::size_t references;
        int length;
        AxisPlacement expected;
    };
    const Case cases[] = {
        {{0}, {10}, 1, 10, {0, 0, false}},
        // 10 rows in 12: one free row above and below, so the base line sits 9 rows down.
        {{-8}, {2}, 1, 12, {9, 0, false}},
        // Too tall for the cell wherever it goes: cut, and centred.
        {{0}, {12}, 1, 10, {-1, 1, true}},
        // The outlier is cut, not the reference.
        {{0, -5}, {10, 10}, 1, 10, {0, 1, false}},
        // Medians, not extremes, decide the centre.
        {{0, 0, 0, -2}, {8, 8, 8, 8}, 0, 12, {2, 0, false}},
    };
    for (const Case& c : cases) {
        const AxisPlacement p = placeAxis(c.lo, c.hi, c.references, c.length);
        EXPECT_EQ(p.position, c.expected.position) << c.length;
        EXPECT_EQ(p.clipped, c.expected.clipped) << c.length;
        EXPECT_EQ(p.referenceCut, c.expected.referenceCut) << c.length;
    }
}

TEST(GlyphFitTest, EmBoxAndStartingSize) {
    FaceMetrics m{1000, 1160, 288, 880, -120, 1160, -288, std::nullopt, true, true};
    EXPECT_EQ(ideographicBox(m).source, "OS/2 typo");
    m.baseIdeographic = EmBox{834, -74, "BASE"};
    EXPECT_EQ(ideographicBox(m).source, "BASE");
    // Typographic metrics far from one em, or a face without ideographs: the Windows cell.
    FaceMetrics latin{2048, 1901, 483, 1556, -492, 1901, -483, std::nullopt, false, true};
    EXPECT_EQ(ideographicBox(latin).top, 1901);
    EXPECT_EQ(ideographicBox(latin).bottom, -483);

    EXPECT_EQ(startPixelsPerEm(16, 1000, EmBox{880, -120, ""}), 16);
    EXPECT_EQ(startPixelsPerEm(16, 1024, EmBox{917, -155, ""}), 15);
    EXPECT_EQ(startPixelsPerEm(16, 1000, EmBox{0, 0, ""}), 16);
    EXPECT_EQ(startPixelsPerEm(64, 1000, EmBox{1, 0, ""}), 1024);
}

TEST(GlyphFitTest, ClippingIsDescribedBySide) {
    const std::pair<ClipCounts, const char*> cases[] = {
        {{}, "没有字形被裁切"},
        {{20915, 0, 20915, 0, 0, 20915, {}}, "20,915 个字形底部被裁切"},
        {{3, 1, 0, 0, 2, 0, {}}, "3 个字形被裁切 (顶部 1, 右侧 2), 其中表意文字 0 个"},
        {{1234567, 0, 0, 1234567, 0, 1234, {}}, "1,234,567 个字形左侧被裁切, 其中表意文字 1,234 个"},
    };
    for (const auto& [counts, text] : cases) {
        EXPECT_EQ(describeClipping(counts), text);
    }
    ClipCounts counts;
    counts.add(kClipTop | kClipRight, U'國');
    counts.add(0, U'字');
    counts.add(kClipRight, U'A');
    EXPECT_EQ(counts, (ClipCounts{2, 1, 0, 0, 2, 1, {u'A'}}));
    // The text characters cut are named, in code order, twenty at most.
    ClipCounts text;
    for (const char16_t c : std::u16string_view(u"（yjg）")) {
        text.add(kClipBottom, c);
    }
    text.add(kClipBottom, U'字');
    EXPECT_EQ(describeClipping(text),
              "6 个字形底部被裁切 (ASCII 与标点 5 个: g j y （ ）), 其中表意文字 1 个");
    // Where the room is short (the window's line) they are only counted.
    EXPECT_EQ(describeClipping(text, TextNames::Counted),
              "6 个字形底部被裁切 (ASCII 与标点 5 个), 其中表意文字 1 个");
    ClipCounts many;
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        many.add(kClipTop, c);
    }
    EXPECT_EQ(describeClipping(many), "26 个字形顶部被裁切 (ASCII 与标点 26 个: a b c d e f g h i j k l m n "
                                      "o p q r s t …), 其中表意文字 0 个");
    many.add(kClipBottom, U'國');
    EXPECT_EQ(describeClipping(many),
              "27 个字形被裁切 (顶部 26, 底部 1; ASCII 与标点 26 个: a b c d e f g h i j k l m n o p "
              "q r s t …), 其中表意文字 1 个");
}

// ---- The BASE reader on bytes made here.

std::vector<std::uint8_t> baseTable(bool withTop) {
    std::vector<std::uint8_t> b;
    auto u16 = [&](int v) {
        b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const int tags = withTop ? 2 : 1;
    u16(1), u16(0), u16(8), u16(0); // version, horizontal axis at 8, no vertical
    u16(4), u16(4 + 2 + 4 * tags);  // axis: tag list, script list
    u16(tags), tag("ideo");         // tag list
    if (withTop) {
        tag("idtp");
    }
    u16(1), tag("hani"), u16(8);          // script list: one script, its table 8 on
    u16(6), u16(0), u16(0);               // script: base values 6 on
    u16(0), u16(tags), u16(4 + 2 * tags); // base values: coordinates follow
    if (withTop) {
        u16(4 + 2 * tags + 4);
    }
    u16(1), u16(static_cast<std::uint16_t>(-120)); // format 1
    if (withTop) {
        u16(1), u16(880);
    }
    return b;
}

TEST(GlyphFitTest, BaseTableIsReadWithinItsBytes) {
    const auto full = baseTable(true);
    const auto box = readBaseIdeographicBox(full, 1000);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->top, 880);
    EXPECT_EQ(box->bottom, -120);
    const auto noTop = readBaseIdeographicBox(baseTable(false), 1000);
    ASSERT_TRUE(noTop.has_value());
    EXPECT_EQ(noTop->top, 880) << "one em above ideo";
    // Every cut and every scrambled byte is read safely and gives nothing or a box with height.
    for (std::size_t length = 0; length < full.size(); ++length) {
        const auto cut = readBaseIdeographicBox(std::span(full).first(length), 1000);
        EXPECT_TRUE(!cut || cut->height() > 0) << length;
    }
    EXPECT_FALSE(readBaseIdeographicBox(std::span(full).first(40), 1000).has_value());
    for (std::size_t at = 0; at < full.size(); ++at) {
        for (std::uint8_t value : {std::uint8_t{0}, std::uint8_t{0xFF}}) {
            auto scrambled = full;
            scrambled[at] = value;
            const auto read = readBaseIdeographicBox(scrambled, 1000);
            EXPECT_TRUE(!read || read->height() > 0) << at;
        }
    }
}

// ---- The fit and the clipping count on the fonts the setup installs.

GlyphParams fontParams(std::u16string_view family, int size) {
    GlyphParams params;
    params.setSize(size, size);
    params.logFont.lfHeight = size;
    params.logFont.setFaceName(family);
    return params;
}

// One case per mode: a scalable face with embedded strikes, a plain outline face, a face without
// ideographs (fitted on its Latin letters). The fitted parameters, rendered as a library renders them,
// cut at most 0.1 % of the glyphs the fit checked and leave the dense reference glyph its full height.
TEST(GlyphFitTest, FitOnInstalledFontsLeavesGlyphsWhole) {
    struct Case {
        std::u16string_view family;
        int size;
        char32_t first, last;
        char16_t dense;
        int minimumInkRows;
    };
    const Case cases[] = {
        {u"AR PL UMing CN", 16, 0x4E00, 0x9FFF, u'國', 13},
        {u"WenQuanYi Zen Hei", 24, 0x4E00, 0x9FFF, u'國', 19}, // 21 px: its j and | need 2 px less
        {u"DejaVu Sans", 16, 0x21, 0x7E, u'H', 10},
    };
    for (const Case& c : cases) {
        const GlyphParams plain = fontParams(c.family, c.size);
        const auto fit = fitGlyphs(plain);
        ASSERT_TRUE(fit.ok()) << fit.error().message;
        const GlyphParams params = applyFit(plain, *fit);
        EXPECT_EQ(params.logFont.lfHeight, -fit->pixelsPerEm);
        EXPECT_EQ(params.logFont.lfClipPrecision, kClipAtGlyphEdges);
        EXPECT_TRUE(fit->fits) << describeFit(*fit);

        Rasteriser rasteriser;
        ClipCounts counts;
        int glyphs = 0;
        for (char32_t code = c.first; code <= c.last; ++code) {
            unsigned sides = 0;
            (void)rasteriser.renderGlyph(static_cast<char16_t>(code), params, &sides);
            counts.add(sides);
            ++glyphs;
        }
        EXPECT_LE(counts.glyphs * 1000, static_cast<std::uint64_t>(glyphs)) << describeClipping(counts);
        EXPECT_LE(counts.glyphs, static_cast<std::uint64_t>(fit->clipped));
        const GlyphBitmap dense = rasteriser.renderGlyph(c.dense, params);
        int top = dense.height();
        int bottom = -1;
        for (int y = 0; y < dense.height(); ++y) {
            for (int x = 0; x < dense.width(); ++x) {
                if (dense.dot(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_GE(bottom - top + 1, c.minimumInkRows) << describeFit(*fit);
    }
}

// The count is exact: the glyph drawn into a larger scratch glyph, far from its edges, shows every dot
// of ink, and the dots that fall outside the real glyph's clip rectangle name the sides reported.
TEST(GlyphFitTest, ClippedSidesMatchTheInkOutsideTheClip) {
    struct Case {
        int x, y;
        std::uint8_t clipPrecision;
    };
    const Case cases[] = {{0, 0, 0}, {0, 9, 0}, {9, 0, 0},   {-6, 0, 0}, {0, -7, 0},
                          {5, 5, 0}, {5, 5, 1}, {-3, -3, 1}, {12, -9, 1}};
    constexpr int kMargin = 40;
    Rasteriser rasteriser;
    Rasteriser scratchRasteriser;
    for (const std::u16string_view family : {u"AR PL UMing CN", u"WenQuanYi Zen Hei", u"DejaVu Sans"}) {
        for (const Case& c : cases) {
            GlyphParams params = fontParams(family, 20);
            params.logFont.lfHeight = -20;
            params.xOffset = c.x;
            params.yOffset = c.y;
            params.logFont.lfClipPrecision = c.clipPrecision;
            GlyphParams scratch = params;
            scratch.setSize(20 + 2 * kMargin, 20 + 2 * kMargin);
            scratch.xOffset = c.x + kMargin;
            scratch.yOffset = c.y + kMargin;
            scratch.logFont.lfClipPrecision = kClipAtGlyphEdges;
            const int clipLeft = c.clipPrecision == kClipAtGlyphEdges ? 0 : std::max(0, c.x);
            const int clipTop = c.clipPrecision == kClipAtGlyphEdges ? 0 : std::max(0, c.y);
            for (const char16_t code : std::u16string_view(u"國gj|Åy字W龜")) {
                unsigned sides = 0;
                (void)rasteriser.renderGlyph(code, params, &sides);
                const GlyphBitmap whole = scratchRasteriser.renderGlyph(code, scratch);
                unsigned expected = 0;
                for (int y = 0; y < whole.height(); ++y) {
                    for (int x = 0; x < whole.width(); ++x) {
                        if (!whole.dot(x, y)) {
                            continue;
                        }
                        const int gx = x - kMargin;
                        const int gy = y - kMargin;
                        expected |= gy < clipTop ? unsigned{kClipTop} : 0u;
                        expected |= gy >= 20 ? unsigned{kClipBottom} : 0u;
                        expected |= gx < clipLeft ? unsigned{kClipLeft} : 0u;
                        expected |= gx >= 20 ? unsigned{kClipRight} : 0u;
                    }
                }
                EXPECT_EQ(sides, expected) << static_cast<int>(code) << " at " << c.x << "," << c.y;
            }
        }
    }
}

// Strikes: UMing's 15-pixel strike is placed by its own ascent (one row below the outline's), its
// blank strike glyphs for ⅰ..ⅹ at 11 pixels come from the outline.
TEST(GlyphFitTest, StrikesUseTheirOwnAscentAndFallBackToTheOutline) {
    Rasteriser rasteriser;
    GlyphParams params = fontParams(u"AR PL UMing CN", 16);
    params.logFont.lfHeight = -15;
    ASSERT_TRUE(rasteriser.selectFont(params.logFont).ok());
    EXPECT_TRUE(rasteriser.currentSizing()->strike);
    EXPECT_EQ(rasteriser.currentSizing()->ascent, 14);
    params.logFont.lfHeight = -11;
    for (char16_t code = 0x2170; code <= 0x2179; ++code) {
        const GlyphBitmap glyph = rasteriser.renderGlyph(code, params);
        bool ink = false;
        for (int y = 0; y < glyph.height() && !ink; ++y) {
            for (int x = 0; x < glyph.width() && !ink; ++x) {
                ink = glyph.dot(x, y);
            }
        }
        EXPECT_TRUE(ink) << static_cast<int>(code);
    }
}

// The window's live line looks at every 16th ideograph and the ASCII characters: what it counts is what
// the whole range loses, to within the sampling.
TEST(ClipSampleTest, SampleTellsWhatTheWholeRangeLoses) {
    GlyphParams params = fontParams(u"WenQuanYi Zen Hei", 16);
    params.logFont.lfHeight = -16; // 16 pixels per em in a 16-pixel cell: the bottoms are cut
    Rasteriser rasteriser;
    const ClipSample sample = sampleClipping(rasteriser, params);
    EXPECT_EQ(sample.glyphs, 94u + 1312u);
    ClipCounts whole;
    for (char32_t code = 0x4E00; code <= 0x9FFF; ++code) {
        unsigned sides = 0;
        (void)rasteriser.renderGlyph(static_cast<char16_t>(code), params, &sides);
        whole.add(sides, code);
    }
    ASSERT_GT(whole.ideographs, 1000u) << describeClipping(whole);
    const double estimate = static_cast<double>(sample.counts.ideographs) * 16.0;
    EXPECT_NEAR(estimate / static_cast<double>(whole.ideographs), 1.0, 0.1);
    EXPECT_EQ(describeClipSample(sample).rfind("抽样 1,406 个字形: ", 0), 0u) << describeClipSample(sample);
}

} // namespace
} // namespace quillet

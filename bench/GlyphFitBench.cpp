// The glyph fit's quality on the reference fonts (scripts/install-reference-fonts.sh installs them):
// for every one installed and cells of 12, 16, 24 and 32 dots, the ideographs U+4E00..U+9FFF the cell
// cuts (in all and per side), the median ideograph's ink height as a share of the cell, the median rows
// its ink centre sits off the cell's centre (+: below), and the time — with the window's plain sizing
// (lfHeight = cell height, offsets 0) and with the fit. Prints a Markdown table.
//
// Then the cost of the clipping count: every code unit rendered on one thread with and without it (thread CPU
// time), best of five alternating runs, for a case where almost no glyph crosses the clip and one where
// nearly every glyph does. Last, the cost of the window's sampled clipping line.

#include "GlyphFit.h"
#include "LibraryFile.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

namespace {

using namespace quillet;
using Clock = std::chrono::steady_clock;

struct Quality {
    ClipCounts clipped;
    ClipCounts text; // printable ASCII and the common full-width punctuation
    double inkShare = 0;
    double offCentre = 0;
    double seconds = 0;
    int glyphs = 0;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The first and last rows of a glyph with ink; last −1 for a blank glyph.
std::pair<int, int> inkRows(const GlyphBitmap& glyph) {
    int top = glyph.height();
    int bottom = -1;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (glyph.dot(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                break;
            }
        }
    }
    return {top, bottom};
}

Quality measure(const GlyphParams& params) {
    Quality q;
    Rasteriser rasteriser;
    std::vector<double> shares;
    std::vector<double> offsets;
    for (char32_t code = 0x4E00; code <= 0x9FFF; ++code) {
        unsigned sides = 0;
        const GlyphBitmap glyph = rasteriser.renderGlyph(static_cast<char16_t>(code), params, &sides);
        q.clipped.add(sides, code);
        const auto [top, bottom] = inkRows(glyph);
        if (bottom < 0) {
            continue;
        }
        ++q.glyphs;
        shares.push_back(static_cast<double>(bottom - top + 1) / glyph.height());
        offsets.push_back((top + bottom + 1) / 2.0 - glyph.height() / 2.0);
    }
    for (char32_t code = 0x21; code <= 0xFFFF; ++code) {
        if (isTextCharacter(code)) {
            unsigned sides = 0;
            (void)rasteriser.renderGlyph(static_cast<char16_t>(code), params, &sides);
            q.text.add(sides, code);
        }
    }
    q.inkShare = median(shares);
    q.offCentre = median(offsets);
    return q;
}

std::string cell(const GlyphParams& p, const Quality& q) {
    char text[200];
    std::snprintf(
        text, sizeof text, "%d %d,%d → **%llu** (%.2f%%, %llu/%llu/%llu/%llu), %.0f%%, %+.1f, %.2f s",
        p.logFont.lfHeight, p.xOffset, p.yOffset, static_cast<unsigned long long>(q.clipped.glyphs),
        q.glyphs > 0 ? 100.0 * static_cast<double>(q.clipped.glyphs) / q.glyphs : 0.0,
        static_cast<unsigned long long>(q.clipped.top), static_cast<unsigned long long>(q.clipped.bottom),
        static_cast<unsigned long long>(q.clipped.left), static_cast<unsigned long long>(q.clipped.right),
        100 * q.inkShare, q.offCentre, q.seconds);
    std::string named =
        q.text.text.empty() ? ", text 0" : ", text " + std::to_string(q.text.text.size()) + ":";
    for (const char16_t c : q.text.text) {
        named += " " + utf16ToUtf8(std::u16string(1, c));
    }
    return text + named;
}

bool installed(const char16_t* family) {
    LogFontW logFont;
    logFont.setFaceName(family);
    logFont.lfHeight = -16;
    const auto choice = mapFontForSize(logFont, 16);
    return choice.ok() && choice->match == FontMatch::Exact;
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double renderAll(const GlyphParams& params, bool count) {
    Rasteriser rasteriser;
    (void)rasteriser.selectFont(params.logFont);
    // CPU time of this thread: other work on a shared machine inflates the wall clock, not this.
    const double start = threadCpuSeconds();
    unsigned sides = 0;
    std::size_t ink = 0;
    for (std::uint32_t code = 0; code <= 0xFFFF; ++code) {
        ink += rasteriser.renderGlyph(static_cast<char16_t>(code), params, count ? &sides : nullptr).isBlank()
                   ? 0
                   : 1;
    }
    const double seconds = threadCpuSeconds() - start;
    return ink > 0 ? seconds : seconds;
}

// The ideographs of a library written by `generate`: the median ink rows and the median rows the ink's
// centre sits off the cell's centre (+: below), as "rows off" (bench/fit-reference-table.sh).
int libraryStats(const char* path) {
    auto reader = LibraryReader::open(path);
    if (!reader) {
        std::fprintf(stderr, "%s\n", reader.error().message.c_str());
        return 1;
    }
    std::vector<std::uint16_t> codes;
    for (std::uint32_t code = 0x4E00; code <= 0x9FFF; ++code) {
        codes.push_back(static_cast<std::uint16_t>(code));
    }
    std::vector<double> heights;
    std::vector<double> offsets;
    const auto read = reader->forEach(codes, [&](std::uint16_t, const GlyphBitmap& glyph) {
        const auto [top, bottom] = inkRows(glyph);
        if (bottom >= 0) {
            heights.push_back(bottom - top + 1);
            offsets.push_back((top + bottom + 1) / 2.0 - glyph.height() / 2.0);
        }
    });
    if (!read) {
        std::fprintf(stderr, "%s\n", read.error().message.c_str());
        return 1;
    }
    std::printf("%.0f %+.1f\n", median(heights), median(offsets));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--library") {
        return libraryStats(argv[2]);
    }
    const bool costOnly = argc > 1 && std::string(argv[1]) == "--cost";
    // --fit-only: the fit's column alone, with the sizes' ink heights in rows (the closing table).
    const bool fitOnly = argc > 1 && std::string(argv[1]) == "--fit-only";
    const char16_t* families[] = {u"AR PL UMing CN", u"WenQuanYi Zen Hei",      u"Noto Sans CJK SC",
                                  u"AR PL UKai CN",  u"WenQuanYi Micro Hei",    u"WenQuanYi Bitmap Song",
                                  u"Unifont",        u"WenQuanYi Zen Hei Sharp"};
    std::printf(
        "| font | cell | plain: lfH x,y → clipped (share, T/B/L/R), ink h, rows off, time | fit: the same, "
        "time incl. the fit |\n|---|---|---|---|\n");
    for (const char16_t* family : costOnly ? std::span<const char16_t* const>() : std::span(families)) {
        if (!installed(family)) {
            std::printf("| %s | – | not installed | |\n", utf16ToUtf8(family).c_str());
            continue;
        }
        for (int size : {12, 16, 24, 32}) {
            GlyphParams plain;
            plain.setSize(size, size);
            plain.logFont.setFaceName(family);
            plain.logFont.lfHeight = size;
            auto start = Clock::now();
            Quality before;
            if (!fitOnly) {
                before = measure(plain);
            }
            before.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            start = Clock::now();
            const auto fit = fitGlyphs(plain);
            if (!fit) {
                std::printf("| %s | %d | %s | fit failed: %s |\n", utf16ToUtf8(family).c_str(), size,
                            cell(plain, before).c_str(), fit.error().message.c_str());
                continue;
            }
            const GlyphParams fitted = applyFit(plain, *fit);
            Quality after = measure(fitted);
            after.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("| %s | %d | %s | %s, ink %.0f rows |\n", utf16ToUtf8(family).c_str(), size,
                        fitOnly ? "" : cell(plain, before).c_str(), cell(fitted, after).c_str(),
                        after.inkShare * size);
            std::fflush(stdout);
        }
    }

    std::printf("\nClipping count, all 65,536 code units on one thread, thread CPU time (best of 5):\n\n"
                "| case | without | with | change |\n|---|---|---|---|\n");
    struct Case {
        const char* name;
        const char16_t* family;
        int size;
        std::int32_t lfHeight;
    };
    for (const Case& c :
         {Case{"UMing 24 × 24, lfHeight 21 (few cross)", u"AR PL UMing CN", 24, 21},
          Case{"Zen Hei 16 × 16, lfHeight 21 (nearly all cross)", u"WenQuanYi Zen Hei", 16, 21}}) {
        GlyphParams params;
        params.setSize(c.size, c.size);
        params.logFont.setFaceName(c.family);
        params.logFont.lfHeight = c.lfHeight;
        double without = 1e9;
        double with = 1e9;
        for (int run = 0; run < 5; ++run) {
            without = std::min(without, renderAll(params, false));
            with = std::min(with, renderAll(params, true));
        }
        std::printf("| %s | %.3f s | %.3f s | %+.1f %% |\n", c.name, without, with,
                    100 * (with - without) / without);
    }

    // The window's live clipping line samples 1,406 glyphs each time the parameters settle.
    std::printf("\nThe window's clipping line (sampleClipping), median of 9, wall time:\n\n"
                "| font | cell | time |\n|---|---|---|\n");
    for (const char16_t* family : {u"AR PL UMing CN", u"WenQuanYi Zen Hei"}) {
        for (int size : {16, 64}) {
            GlyphParams params;
            params.setSize(size, size);
            params.logFont.setFaceName(family);
            params.logFont.lfHeight = size;
            Rasteriser rasteriser;
            std::vector<double> times;
            for (int run = 0; run < 9; ++run) {
                const auto start = Clock::now();
                (void)sampleClipping(rasteriser, params);
                times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
            }
            std::printf("| %s | %d × %d | %.1f ms |\n", utf16ToUtf8(family).c_str(), size, size,
                        1000 * median(times));
        }
    }
    return 0;
}

#include "CliRun.h"
#include "Commands.h"
#include "LibraryFile.h"
#include "Rasteriser.h"
#include "TestFiles.h"
#include "TestFonts.h"

#include <gtest/gtest.h>

#include "FileIo.h"
#include "FitReport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quillet::cli {
namespace {

// `render` says how many glyphs the cell cut and what the fit would choose instead; with --fit it says
// what the fit chose.
TEST(FitCommandTest, RenderReportsClippingAndTheFit) {
    const RunResult cut =
        run({"render", "--font", "WenQuanYi Zen Hei", "--size", "16x16", "--font-height", "21", "國"});
    ASSERT_EQ(cut.status, kExitOk) << cut.err;
    EXPECT_NE(cut.err.find("1 个字形"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("裁切"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("使用 --fit 可避免"), std::string::npos) << cut.err;

    // The suggestion counts glyphs: never more cut than it looked at.
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(cut.err, counts, std::regex("([0-9,]+) 个字形中 ([0-9,]+) 个被裁切")))
        << cut.err;
    const auto number = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ','), text.end());
        return std::stoul(text);
    };
    EXPECT_LE(number(counts[2]), number(counts[1])) << cut.err;

    const RunResult fitted = run({"render", "--font", "WenQuanYi Zen Hei", "--size", "16x16", "--fit", "國"});
    ASSERT_EQ(fitted.status, kExitOk) << fitted.err;
    EXPECT_NE(fitted.err.find("适配: 字符高度"), std::string::npos) << fitted.err;
    EXPECT_NE(fitted.err.find("没有字形被裁切"), std::string::npos) << fitted.err;
    EXPECT_EQ(fitted.err.find("使用 --fit"), std::string::npos) << fitted.err;
}

// A library made with --fit records the fit's height, offsets and clipping rule in its header: the
// rasteriser given the header's parameters gives back every record, and `render --fit` the same glyphs.
TEST(FitCommandTest, FittedLibraryRendersAgainFromItsHeader) {
    test::TempDir dir;
    const auto path = dir / "fit.bin";
    const RunResult made =
        run({"generate", "--font", "WenQuanYi Zen Hei", "--size", "12x12", "--fit", "-o", path.string()});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    EXPECT_NE(made.out.find("适配: 字符高度"), std::string::npos) << made.out;
    EXPECT_NE(made.out.find("裁切"), std::string::npos) << made.out;
    const auto header = readLibraryHeader(path);
    ASSERT_TRUE(header.ok());
    EXPECT_LT(header->params.logFont.lfHeight, 0);
    EXPECT_EQ(header->params.logFont.lfClipPrecision, kClipAtGlyphEdges);

    Rasteriser rasteriser;
    const std::u16string text = u"國圖龜鬱gjAÅ字";
    std::string expected;
    for (const char16_t code : text) {
        const auto record = readGlyph(path, *header, code);
        ASSERT_TRUE(record.ok());
        EXPECT_EQ(rasteriser.renderGlyph(code, header->params), record->glyph) << static_cast<int>(code);
        expected += (expected.empty() ? "" : "\n") + asText(record->glyph);
    }
    const RunResult rendered =
        run({"render", "--font", "WenQuanYi Zen Hei", "--size", "12x12", "--fit", "國圖龜鬱gjAÅ字"});
    ASSERT_EQ(rendered.status, kExitOk) << rendered.err;
    EXPECT_EQ(rendered.out, expected);

    const RunResult info = run({"info", path.string()});
    EXPECT_NE(info.out.find("在字形边缘"), std::string::npos) << info.out;
}

// Without a height option the cell height is the glyph's height (offsets at the width keep it quick).
TEST(FitCommandTest, SizeSetsTheCellHeight) {
    test::TempDir dir;
    const RunResult made =
        run({"generate", "--size", "16x12", "--offset", "16,0", "-o", (dir / "a.bin").string()});
    ASSERT_EQ(made.status, kExitOk) << made.err;
    const auto header = readLibraryHeader(dir / "a.bin");
    ASSERT_TRUE(header.ok());
    EXPECT_EQ(header->params.logFont.lfHeight, 12);
    EXPECT_EQ(header->params.logFont.lfClipPrecision, 0);
    EXPECT_NE(made.out.find("没有字形被裁切"), std::string::npos) << made.out;
}

// The options the fit prints make the same library again, byte for byte, for fonts of each kind the
// setup installs (a Latin face without ideographs, a Song face with embedded strikes, a Hei face).
TEST(FitCommandTest, PrintedFitOptionsReproduceTheLibrary) {
    test::TempDir dir;
    const std::pair<const char*, const char*> cases[] = {
        {"DejaVu Sans", "16x16"}, {"AR PL UMing CN", "14x14"}, {"WenQuanYi Zen Hei", "12x12"}};
    for (const auto& [font, size] : cases) {
        const auto fitted = dir / "fitted.bin";
        const RunResult made =
            run({"generate", "--font", font, "--size", size, "--fit", "-o", fitted.string()});
        ASSERT_EQ(made.status, kExitOk) << made.err;
        const std::size_t open = made.out.find("(--font-height ");
        ASSERT_NE(open, std::string::npos) << made.out;
        const std::size_t close = made.out.find(')', open);
        std::istringstream words(made.out.substr(open + 1, close - open - 1));
        std::vector<std::string> args{"generate", "--font", font, "--size", size};
        for (std::string word; words >> word;) {
            args.push_back(word);
        }
        const auto again = dir / "again.bin";
        args.insert(args.end(), {"-o", again.string()});
        const RunResult remade = run(args);
        ASSERT_EQ(remade.status, kExitOk) << remade.err;
        const auto a = readWholeFile(fitted, 1u << 24);
        const auto b = readWholeFile(again, 1u << 24);
        ASSERT_TRUE(a.ok() && b.ok());
        EXPECT_TRUE(*a == *b) << font << " " << made.out;
    }
}

// --gap keeps dots free on the right and at the bottom, and the fit's line says so with the ink height.
TEST(FitCommandTest, GapKeepsTheRightAndBottomFree) {
    const RunResult r = run(
        {"render", "--font", "WenQuanYi Zen Hei", "--size", "16x16", "--fit", "--gap", "2", "國圖龜鬱中田"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("间隙 2 点"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("墨迹高度 "), std::string::npos) << r.err;
    std::istringstream rows(r.out);
    int row = 0;
    for (std::string line; std::getline(rows, line);) {
        if (line.empty()) {
            row = 0;
            continue;
        }
        ASSERT_EQ(line.size(), 16u) << r.out;
        EXPECT_EQ(line.substr(14), "..") << r.out;
        if (row >= 14) {
            EXPECT_EQ(line, std::string(16, '.')) << r.out;
        }
        ++row;
    }
}

// A fit that cannot meet its goal says "无法适配" with the best it found; one that does, "适配:".
TEST(FitCommandTest, FailureToFitIsReported) {
    GlyphParams params;
    params.setSize(10, 10);
    FitResult fit;
    fit.pixelsPerEm = 12;
    fit.lfHeight = -12;
    fit.checked = 20992;
    fit.clipped = 20913;
    fit.fits = false;
    const std::string failed = fitLine(fit, params, true);
    EXPECT_EQ(failed.rfind("无法适配 10x10: 最接近的是 字符高度 12 px", 0), 0u) << failed;
    EXPECT_NE(failed.find("检查的 20,992 个字形中 20,913 个被裁切"), std::string::npos) << failed;
    fit.fits = true;
    EXPECT_EQ(fitLine(fit, params, true).rfind("适配: ", 0), 0u);
    const std::string run = fitLine(fit, params, false, 30);
    EXPECT_EQ(run.rfind("无法适配", 0), 0u) << run;
    EXPECT_NE(run.find("表意文字 30 个被裁切"), std::string::npos) << run;
}

// A run within the fit's own goal (at most 0.1 % of the ideographs it drew cut) is not pointed at the
// fit, whose sample could not show it does better, and the search is not even made; past the goal the
// suggestion is printed when the fit cuts a smaller share.
TEST(FitCommandTest, SuggestsTheFitOnlyPastItsGoal) {
    GlyphParams params;
    params.setSize(24, 24);
    struct Case {
        std::uint64_t cut, rendered;
        bool searched;
    };
    const Case cases[] = {
        {1, 20992, false}, {20, 20992, false}, {21, 20992, true}, {1, 1, true}, {0, 0, false},
    };
    for (const Case& c : cases) {
        ClipCounts counts;
        counts.ideographs = c.cut;
        counts.glyphs = c.cut;
        counts.left = c.cut;
        bool searched = false;
        std::ostringstream report;
        reportClipping(counts, c.rendered, params, false, report, [&searched]() -> Result<FitResult> {
            searched = true;
            FitResult fit;
            fit.lfHeight = -22;
            fit.pixelsPerEm = 22;
            fit.checked = 650;
            fit.sampled = true;
            fit.fits = true;
            return fit;
        });
        EXPECT_EQ(searched, c.searched) << c.cut << " of " << c.rendered;
        EXPECT_EQ(report.str().find("使用 --fit 可避免") != std::string::npos, c.searched)
            << c.cut << " of " << c.rendered << ": " << report.str();
    }
}

// The fit is suggested only where ideographs were cut: a Latin letter cut alone gets the count only.
TEST(FitCommandTest, SuggestsTheFitOnlyForCutIdeographs) {
    const RunResult latin =
        run({"render", "--font", "DejaVu Sans", "--size", "8x6", "--font-height", "12", "gjpqy"});
    ASSERT_EQ(latin.status, kExitOk) << latin.err;
    EXPECT_NE(latin.err.find("被裁切"), std::string::npos) << latin.err;
    EXPECT_EQ(latin.err.find("没有字形被裁切"), std::string::npos) << latin.err;
    EXPECT_EQ(latin.err.find("使用 --fit"), std::string::npos) << latin.err;
}

// A strike far from the cell is warned about on the default path (a cell height) as on the character
// height's, with the nearest strike and the fit as the remedy; a strike close to the cell is not.
TEST(FitCommandTest, StrikeFarFromTheCellIsWarnedAbout) {
    test::TempDir dir;
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    { std::ofstream("s.bdf") << test::kTinyStrikeBdf; }
    struct Case {
        std::vector<std::string> options;
        bool warned;
    };
    const Case cases[] = {
        {{"--size", "24x24"}, true},
        {{"--size", "12x12", "--font-height", "-12"}, true},  // centred, but only two thirds of the height
        {{"--size", "20x20", "--font-height", "-20"}, false}, // enlarged twice and centred
        {{"--size", "24x24", "--font-height", "-24"}, false}, // the strike enlarged three times
        {{"--size", "9x9"}, false},
        {{"--size", "8x8", "--font-height", "-8"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"render", "--font", "./s.bdf"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("A");
        const RunResult r = run(args);
        EXPECT_EQ(r.status, kExitOk) << r.err;
        EXPECT_EQ(r.err.find("警告: 字体没有接近") != std::string::npos, c.warned) << r.err;
        if (c.warned) {
            EXPECT_NE(r.err.find("最接近的 8 px 点阵; --fit"), std::string::npos) << r.err;
        }
    }
    std::filesystem::current_path(start);
}

// A pixel font asked for between its sizes is not resampled into uneven strokes: the largest whole
// multiple of a strike that fits the height, centred in it, and the report says so.
TEST(FitCommandTest, PixelFontBetweenStrikesIsEnlargedWholeAndCentred) {
    test::TempDir dir;
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    { std::ofstream("s.bdf") << test::kTinyStrikeBdf; }
    const RunResult r = run({"render", "--font", "./s.bdf", "--size", "20x20", "--font-height", "-20", "A"});
    std::filesystem::current_path(start);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("点阵 8 px 放大 2 倍 (16 px), 居中于 20 px"), std::string::npos) << r.err;
    // The strike's A (rows 18 24 42 7E 42 42 42 00, its top at the ascent) with every dot 2 × 2, moved
    // two columns right and two rows down.
    const char* const strike[] = {"00011000", "00100100", "01000010", "01111110",
                                  "01000010", "01000010", "01000010", "00000000"};
    std::string expected;
    for (int y = 0; y < 20; ++y) {
        std::string row(20, '.');
        const int sy = (y - 2) / 2;
        for (int x = 2; x < 18 && y >= 2 && y < 18; ++x) {
            row[static_cast<std::size_t>(x)] = strike[sy][(x - 2) / 2] == '1' ? '#' : '.';
        }
        expected += row + "\n";
    }
    EXPECT_EQ(r.out, expected);
}

// A pixel font drawn in outlines (Unifont, when installed) between multiples of its grid: the multiple
// below, centred, said so; the fit picks a whole multiple and centres it by its offsets.
TEST(FitCommandTest, OutlinePixelFontIsDrawnAtWholeMultiples) {
    Rasteriser rasteriser;
    LogFontW logFont;
    logFont.setFaceName(u"Unifont");
    logFont.lfHeight = -16;
    const auto choice = mapFontForSize(logFont, 16);
    if (!choice.ok() || choice->match != FontMatch::Exact) {
        GTEST_SKIP() << "Unifont is not installed";
    }
    const RunResult between =
        run({"render", "--font", "Unifont", "--size", "20x20", "--font-height", "-20", "中"});
    ASSERT_EQ(between.status, kExitOk) << between.err;
    EXPECT_NE(between.err.find("像素字体 (16 px 网格) 按 16 px 绘制, 居中于 20 px"), std::string::npos)
        << between.err;
    const RunResult whole =
        run({"render", "--font", "Unifont", "--size", "16x16", "--font-height", "-16", "中"});
    ASSERT_EQ(whole.status, kExitOk) << whole.err;
    EXPECT_EQ(whole.err.find("像素字体"), std::string::npos) << whole.err;
    // The 20-pixel glyph is the 16-pixel one moved two columns right and two rows down.
    std::istringstream small(whole.out);
    std::string expected = std::string(20, '.') + "\n" + std::string(20, '.') + "\n";
    for (std::string row; std::getline(small, row);) {
        expected += ".." + row + "..\n";
    }
    expected += std::string(20, '.') + "\n" + std::string(20, '.') + "\n";
    EXPECT_EQ(between.out, expected);

    const RunResult fitted = run({"render", "--font", "Unifont", "--size", "24x24", "--fit", "中"});
    ASSERT_EQ(fitted.status, kExitOk) << fitted.err;
    EXPECT_NE(fitted.err.find("适配: 字符高度 16 px"), std::string::npos) << fitted.err;
}

// A glyph the cell cuts on two sides is one glyph in the count, with both sides named.
TEST(FitCommandTest, GlyphCutOnTwoSidesCountsOnce) {
    const RunResult r = run({"render", "--font", "WenQuanYi Zen Hei", "--size", "8x8", "--font-height", "-16",
                             "--offset", "0,0", "國"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find("1 个字形被裁切 (底部 1, 右侧 1)"), std::string::npos) << r.err;
}

// --clip on render as on generate: edges shows the ink left of the pen that offset clips at the offset
// (DejaVu Sans's j hooks left of its pen), and each matches the rasteriser with that clipping rule.
TEST(FitCommandTest, RenderClipsAsAsked) {
    std::string rows[2];
    int i = 0;
    for (const char* clip : {"offset", "edges"}) {
        const RunResult r = run({"render", "--font", "DejaVu Sans", "--size", "32x32", "--font-height", "-32",
                                 "--offset", "6,-8", "--clip", clip, "j"});
        ASSERT_EQ(r.status, kExitOk) << r.err;
        GlyphParams params;
        params.setSize(32, 32);
        params.logFont.setFaceName(u"DejaVu Sans");
        params.logFont.lfHeight = -32;
        params.xOffset = 6;
        params.yOffset = -8;
        params.logFont.lfClipPrecision = i == 0 ? 0 : kClipAtGlyphEdges;
        Rasteriser rasteriser;
        EXPECT_EQ(r.out, asText(rasteriser.renderGlyph(u'j', params))) << clip;
        rows[i++] = r.out;
    }
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_GT(std::count(rows[1].begin(), rows[1].end(), '#'),
              std::count(rows[0].begin(), rows[0].end(), '#'));
}

// A face that cannot fit the cell (an 8-pixel strike in 6 × 6) says so with the best it found, from
// render and from generate, and still writes what it found.
TEST(FitCommandTest, FaceThatCannotFitSaysSo) {
    test::TempDir dir;
    const std::filesystem::path start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    { std::ofstream("s.bdf") << test::kTinyStrikeBdf; }
    const RunResult rendered = run({"render", "--font", "./s.bdf", "--size", "6x6", "--fit", "A"});
    EXPECT_EQ(rendered.status, kExitOk) << rendered.err;
    EXPECT_NE(rendered.err.find("无法适配 6x6: 最接近的是 字符高度 8 px"), std::string::npos) << rendered.err;
    EXPECT_EQ(rendered.err.find("适配: "), std::string::npos) << rendered.err;
    const RunResult made = run({"generate", "--font", "./s.bdf", "--size", "6x6", "--fit", "-o", "t.bin"});
    EXPECT_EQ(made.status, kExitOk) << made.err;
    EXPECT_NE(made.out.find("无法适配 6x6: 最接近的是 字符高度 8 px"), std::string::npos) << made.out;
    EXPECT_TRUE(std::filesystem::exists("t.bin"));
    std::filesystem::current_path(start);
}

} // namespace
} // namespace quillet::cli

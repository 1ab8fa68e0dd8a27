#include "CliRun.h"
#include "Commands.h"
#include "LibraryFile.h"
#include "Rasteriser.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace quillet::cli

/*
 * Checks what render prints for a text without writing a library: drawings on standard output, the
 * name of the font face on standard error. The reference comes from calling the Rasteriser
 * directly with the same parameters.
 */
#include "CliRun.h"
#include "Commands.h"
#include "Rasteriser.h"

#include <gtest/gtest.h>

#include <sstream>

// fontconfig allocates a few bytes when it initialises and never frees them, whoever calls it; the
// leak checker of the sanitizer build is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its unmangled name, hence the extern "C" above; a "leak:"
    // line drops leaks whose stack matches the pattern.
    return "leak:libfontconfig.so\n";
}

namespace quillet::cli {
namespace {

// No options are passed, so the match also pins the defaults to the values set here. A blank line
// separates the two glyphs.
TEST(RenderCommandTest, PrintsEachCodeUnitAsTheLibraryWouldHoldIt) {
    GlyphParams params;
    params.setSize(24, 24);
    params.logFont.lfHeight = 21;
    params.logFont.setFaceName(u"宋体");
    Rasteriser rasteriser;
    const std::string expected =
        asText(rasteriser.renderGlyph(u'字', params)) + "\n" + asText(rasteriser.renderGlyph(u'A', params));

    RunResult result = run({"render", "字A"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_NE(result.out.find('#'), std::string::npos);
    EXPECT_NE(result.err.find("AR PL UMing CN"), std::string::npos);
}

// An offset equal to the width pushes the glyphs out of the cell, so the expected dots depend on
// no font.
TEST(RenderCommandTest, SizeAndOffsetsShapeTheRows) {
    RunResult result = run({"render", "--size", "8x3", "--offset", "8,0", "ab"});
    ASSERT_EQ(result.status, kExitOk) << result.err;
    EXPECT_EQ(result.out, "........\n........\n........\n\n........\n........\n........\n");
}

TEST(RenderCommandTest, UsageErrors) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"render"},
                                               {"render", "a", "b"},
                                               {"render", "--size", "65x1", "a"},
                                               {"render", "--jobs", "2", "a"}}) {
        RunResult result = run(args);
        EXPECT_EQ(result.status, kExitUsage) << args.back();
        EXPECT_TRUE(result.out.empty());
    }
}

} // namespace
} // namespace quillet::cli

#include "FontMapper.h"
#include "Rasteriser.h"

#include <gtest/gtest.h>

// fontconfig allocates a few bytes when it initialises and never frees them, whoever calls it; the
// leak checker of the sanitizer build is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace quillet {
namespace {

LogFontW logFont(std::u16string_view face) {
    LogFontW font;
    font.lfHeight = 21;
    font.setFaceName(face);
    return font;
}

TEST(MapFontTest, WindowsNamesAndInstalledFamilies) {
    struct Case {
        std::u16string_view face;
        const char* family;
        FontMatch match;
    };
    // Debian's Song face stands in for the Song and FangSong names, the Hei face for the Hei names; 楷体
    // gets the Kai face where fonts-arphic-ukai is installed and falls back to the Song face elsewhere.
    auto kai = mapFont(logFont(u"AR PL UKai CN"));
    const bool kaiInstalled = kai.ok() && kai->match == FontMatch::Exact;
    const Case cases[] = {
        {u"宋体", "AR PL UMing CN", FontMatch::Substitute},
        {u"SimSun", "AR PL UMing CN", FontMatch::Substitute},
        {u"nsimsun", "AR PL UMing CN", FontMatch::Substitute},
        {u"仿宋", "AR PL UMing CN", FontMatch::Substitute},
        {u"黑体", "WenQuanYi Zen Hei", FontMatch::Substitute},
        {u"Microsoft YaHei", "WenQuanYi Zen Hei", FontMatch::Substitute},
        {u"楷体", kaiInstalled ? "AR PL UKai CN" : "AR PL UMing CN", FontMatch::Substitute},
        {u"DejaVu Sans", "DejaVu Sans", FontMatch::Exact},
        {u"文泉驿正黑", "文泉驿正黑", FontMatch::Exact},
    };
    for (const Case& c : cases) {
        auto choice = mapFont(logFont(c.face));
        ASSERT_TRUE(choice.ok()) << c.family;
        EXPECT_EQ(choice->family, c.family);
        EXPECT_EQ(choice->match, c.match) << c.family;
        EXPECT_TRUE(std::filesystem::exists(choice->file)) << choice->file;
    }
    auto song = mapFont(logFont(u"宋体"));
    ASSERT_TRUE(song.ok());
    EXPECT_EQ(song->file.filename(), "uming.ttc");
    EXPECT_EQ(song->faceIndex, 0);
}

TEST(MapFontTest, BoldAndItalicPickTheStyledFileOfAFamily) {
    LogFontW font = logFont(u"DejaVu Sans");
    font.lfWeight = 700;
    font.lfItalic = 1;
    auto choice = mapFont(font);
    ASSERT_TRUE(choice.ok());
    EXPECT_EQ(choice->file.filename(), "DejaVuSans-BoldOblique.ttf");
}

// The names fontconfig lists the face by first: the family also where the face was asked for under
// another of its names, and the style within it.
TEST(MapFontTest, ChoiceIsListedUnderItsFirstNames) {
    LogFontW bold = logFont(u"DejaVu Sans");
    bold.lfWeight = 700;
    const struct {
        LogFontW font;
        const char* family;
        const char* style;
    } cases[] = {
        {logFont(u"DejaVu Sans"), "DejaVu Sans", "Book"},
        {bold, "DejaVu Sans", "Bold"},
        {logFont(u"文泉驿正黑"), "WenQuanYi Zen Hei", "Regular"},
    };
    for (const auto& c : cases) {
        auto choice = mapFont(c.font);
        ASSERT_TRUE(choice.ok());
        const FaceNames names = listedFaceNames(*choice);
        EXPECT_EQ(names.family, c.family) << choice->file;
        EXPECT_EQ(names.style, c.style) << choice->file;
    }
    const FaceNames none =
        listedFaceNames(FontChoice{"/nonexistent/font.ttf", 0, "Missing", FontMatch::Exact});
    EXPECT_EQ(none.family, "");
    EXPECT_EQ(none.style, "");
}

// A name nobody has installed still ends on a face that can draw Chinese, not on a Latin default.
TEST(MapFontTest, UnknownAndEmptyNamesFallBackToAChineseFace) {
    for (std::u16string_view face : {std::u16string_view(u"No Such Face 123"), std::u16string_view()}) {
        auto choice = mapFont(logFont(face));
        ASSERT_TRUE(choice.ok());
        EXPECT_EQ(choice->match, FontMatch::Fallback);
        Rasteriser rasteriser;
        GlyphParams params;
        params.setSize(24, 24);
        params.logFont = logFont(face);
        EXPECT_FALSE(rasteriser.renderGlyph(u'字', params).isBlank()) << choice->family;
    }
}

TEST(MapFontTest, DescriptionNamesFamilyFileAndIndex) {
    FontChoice choice{"/usr/share/fonts/a.ttc", 2, "Some Face", FontMatch::Exact};
    EXPECT_EQ(describeFontChoice(choice), "Some Face (/usr/share/fonts/a.ttc, 字体索引 2)");
}

} // namespace
} // namespace quillet

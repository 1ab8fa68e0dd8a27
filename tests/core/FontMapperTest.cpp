#include "FontMapper.h"
#include "Rasteriser.h"
#include "TestFonts.h"
#include "Utf.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// fontconfig allocates a few bytes when it initialises and never frees them, whoever calls it; the
// leak checker of the sanitizer build is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace quillet {
namespace {

namespace fs = std::filesystem;

// The setup installs fonts-dejavu-core, fonts-arphic-uming and fonts-wqy-zenhei; every other font may or
// may not be there, so expectations that depend on one ask fontconfig first.
constexpr const char* kSong = "AR PL UMing CN";
constexpr const char* kZenHei = "WenQuanYi Zen Hei";
constexpr const char* kZenHeiSharp = "WenQuanYi Zen Hei Sharp";

LogFontW logFont(std::u16string_view face) {
    LogFontW font;
    font.lfHeight = 21;
    font.setFaceName(face);
    return font;
}

LogFontW logFont(const std::string& face) {
    return logFont(utf8ToUtf16(face));
}

// Whether fontconfig lists a face of the family (under any of its names), asked without our mapper.
bool installed(const char* family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    const bool found = set != nullptr && set->nfont > 0;
    FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

const char* firstInstalled(std::initializer_list<const char*> families) {
    for (const char* family : families) {
        if (installed(family)) {
            return family;
        }
    }
    return "";
}

// Whether any installed family is a FangSong face, which then stands in for 仿宋 before the Song face.
bool fangSongInstalled() {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = false;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int j = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, j, &name) == FcResultMatch; ++j) {
            std::string folded;
            for (const char c : std::string(reinterpret_cast<const char*>(name))) {
                if (c != ' ') {
                    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
            }
            found = found || folded.find("fangsong") != std::string::npos ||
                    folded.find("仿宋") != std::string::npos;
        }
    }
    FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

struct Case {
    std::string face;
    std::string family; // empty: the case does not apply on this machine
    FontMatch match;
    int pixelSize = 0;
    int strikePixels = 0;
};

void expectChoices(std::span<const Case> cases) {
    for (const Case& c : cases) {
        if (c.family.empty()) {
            continue;
        }
        SCOPED_TRACE(c.face + " at " + std::to_string(c.pixelSize) + " px");
        auto choice = mapFont(logFont(c.face), c.pixelSize);
        ASSERT_TRUE(choice.ok());
        EXPECT_EQ(choice->family, c.family);
        EXPECT_EQ(choice->match, c.match);
        EXPECT_EQ(choice->strikePixels, c.strikePixels);
        EXPECT_TRUE(fs::exists(choice->file)) << choice->file;
        // The command line's strict lookup agrees wherever the name is known.
        auto strict = mapFontStrictly(logFont(c.face), c.pixelSize);
        ASSERT_TRUE(strict.ok()) << strict.error().message;
        EXPECT_EQ(*strict, *choice);
    }
}

// The strike a face of strikes only draws a character height from: the nearest within a pixel, else the
// largest whole multiple of a strike that does not pass the height, else the nearest.
TEST(PickStrikeTest, NearestElseLargestWholeMultiple) {
    struct Case {
        std::vector<int> strikes;
        int pixelSize;
        StrikePick expected;
    };
    const Case cases[] = {
        {{12, 13, 16}, 14, {13, 1}}, // within a pixel
        {{12, 13, 16}, 15, {16, 1}},
        {{8}, 24, {8, 3}},       // an exact multiple
        {{8}, 20, {8, 2}},       // between multiples: 16, centred by the rasteriser
        {{12, 13}, 20, {13, 1}}, // no multiple fits: the largest strike below
        {{16}, 12, {16, 1}},     // every strike larger: the nearest
        {{10, 12}, 30, {10, 3}}, // 30 = 3 × 10 beats 24 = 2 × 12
        {{10, 15}, 30, {15, 2}}, // the larger strike on a tie
        {{}, 16, {0, 1}},
    };
    for (const Case& c : cases) {
        const StrikePick pick = pickStrike(c.strikes, c.pixelSize);
        EXPECT_EQ(pick.pixels, c.expected.pixels) << c.pixelSize;
        EXPECT_EQ(pick.scale, c.expected.scale) << c.pixelSize;
    }
}

TEST(MapFontTest, WindowsNamesAndInstalledFamilies) {
    // Debian's Song face stands in for the Song names and, without a FangSong face, for the FangSong
    // ones; 楷体 gets a Kai face where one is installed; YaHei a modern sans, Zen Hei at the least.
    const std::string song = firstInstalled({kSong, "AR PL SungtiL GB", "Noto Serif CJK SC"});
    const std::string kai = firstInstalled({"AR PL UKai CN", "AR PL KaitiM GB", kSong});
    const std::string yaHei =
        firstInstalled({"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC", kZenHei});
    const std::string fangSong = fangSongInstalled() ? "" : song;
    const Case cases[] = {
        {"宋体", song, FontMatch::Table},
        {"SimSun", song, FontMatch::Table},
        {"nsimsun", song, FontMatch::Table},
        {"新宋体", song, FontMatch::Table},
        {"STSong", song, FontMatch::Table},
        {"华文宋体", song, FontMatch::Table},
        {"仿宋", fangSong, FontMatch::Table},
        {"STFangsong", fangSong, FontMatch::Table},
        {"黑体", kZenHei, FontMatch::Table},
        {"SimHei", kZenHei, FontMatch::Table},
        {"微软雅黑", yaHei, FontMatch::Table},
        {"Microsoft YaHei", yaHei, FontMatch::Table},
        {"楷体", kai, FontMatch::Table},
        {"STKaiti", kai, FontMatch::Table},
        {"华文楷体", kai, FontMatch::Table},
        {"DejaVu Sans", "DejaVu Sans", FontMatch::Exact},
        {"dejavusans", "DejaVu Sans", FontMatch::Exact},
        {"文泉驿正黑", "文泉驿正黑", FontMatch::Exact},
        {kZenHeiSharp, kZenHeiSharp, FontMatch::Exact},
    };
    expectChoices(cases);
    auto songChoice = mapFont(logFont(u"宋体"));
    ASSERT_TRUE(songChoice.ok());
    EXPECT_EQ(songChoice->file.filename(), "uming.ttc");
    EXPECT_EQ(songChoice->faceIndex, 0);
}

// fontconfig's own configuration names stand-ins for some faces: UMing for the old ShanHeiSun name
// (fonts-arphic-uming's aliases), the metric-compatible Liberation fonts for the Windows Latin faces.
// Those come before our table and before any fallback.
TEST(MapFontTest, FontconfigsStrongSubstitutes) {
    auto shanHeiSun = mapFontStrictly(logFont(u"AR PL ShanHeiSun Uni"));
    ASSERT_TRUE(shanHeiSun.ok()) << shanHeiSun.error().message;
    EXPECT_EQ(shanHeiSun->match, FontMatch::FontconfigSubstitute);
    EXPECT_EQ(shanHeiSun->family.rfind("AR PL UMing", 0), 0u) << shanHeiSun->family;
}

TEST(MapFontTest, LiberationStandsInForTheWindowsLatinFaces) {
    if (!installed("Liberation Sans")) {
        GTEST_SKIP() << "Liberation fonts are not installed";
    }
    const Case cases[] = {
        {"Arial", "Liberation Sans", FontMatch::FontconfigSubstitute},
        {"Times New Roman", installed("Liberation Serif") ? "Liberation Serif" : "",
         FontMatch::FontconfigSubstitute},
        {"Courier New", installed("Liberation Mono") ? "Liberation Mono" : "",
         FontMatch::FontconfigSubstitute},
    };
    expectChoices(cases);
}

// At the sizes where a face of the family has a bitmap strike, that face is chosen: 黑体 gets Zen Hei
// Sharp's hand-made 12–16 px strikes and the Zen Hei outline above them; UMing has its own strikes.
TEST(MapFontTest, BitmapStrikesAtTheAskedSize) {
    const Case cases[] = {
        {"黑体", kZenHei, FontMatch::Table, 0, 0},          {"黑体", kZenHeiSharp, FontMatch::Table, 12, 12},
        {"SimHei", kZenHeiSharp, FontMatch::Table, 16, 16}, {"黑体", kZenHei, FontMatch::Table, 24, 0},
        {"宋体", kSong, FontMatch::Table, 16, 16},          {"宋体", kSong, FontMatch::Table, 24, 0},
        {kZenHei, kZenHei, FontMatch::Exact, 16, 0},
    };
    expectChoices(cases);
    auto sharp = mapFont(logFont(u"黑体"), 16);
    ASSERT_TRUE(sharp.ok());
    EXPECT_EQ(sharp->file.filename(), "wqy-zenhei.ttc");
    EXPECT_TRUE(sharp->scalable);
}

// A family of bitmap-only files, one per size: the file with the strike of the size, else the nearest.
TEST(MapFontTest, BitmapOnlyFamilyGivesTheFileOfTheSize) {
    if (!installed("WenQuanYi Bitmap Song")) {
        GTEST_SKIP() << "no family of bitmap-only files installed";
    }
    // Far from every strike, a strike that divides the size is enlarged: 24 = 2 × 12, 32 = 2 × 16;
    // 20 has no such strike and gets the nearest.
    const struct {
        int asked;
        int strike;
        int scale;
    } bitmapSizes[] = {{12, 12, 1}, {13, 13, 1}, {16, 16, 1}, {17, 16, 1},
                       {20, 16, 1}, {24, 12, 2}, {32, 16, 2}};
    for (const auto& [asked, strike, scale] : bitmapSizes) {
        auto choice = mapFont(logFont(u"WenQuanYi Bitmap Song"), asked);
        ASSERT_TRUE(choice.ok());
        EXPECT_FALSE(choice->scalable);
        EXPECT_EQ(choice->strikePixels, strike) << asked;
        EXPECT_EQ(choice->scale, scale) << asked;
    }
}

// A scratch folder with a short path: a font file's path must fit the face name's 31 units.
class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qfmXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        if (m_dir.string().size() > 20) {
            GTEST_SKIP() << "the temporary folder's path is too long for a face name: " << m_dir;
        }
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path m_dir;
};

// Two glyphs, 'A' and a blank space, 8 pixels per em.
constexpr const char* kBdf = test::kTinyStrikeBdf;

TEST_F(FontFileTest, AFontFileIsUsedAsItIs) {
    const fs::path bdf = m_dir / "t.bdf";
    std::ofstream(bdf) << kBdf;
    auto choice = mapFontStrictly(logFont(bdf.string()), 8);
    ASSERT_TRUE(choice.ok()) << choice.error().message;
    EXPECT_EQ(choice->match, FontMatch::File);
    EXPECT_EQ(choice->file, bdf);
    EXPECT_EQ(choice->family, "Tiny Test");
    EXPECT_FALSE(choice->scalable);
    EXPECT_EQ(choice->strikePixels, 8);

    // The window's lookup takes the file too, and the rasteriser draws from it.
    Rasteriser rasteriser;
    GlyphParams params;
    params.setSize(8, 8);
    params.logFont = logFont(bdf.string());
    params.logFont.lfHeight = -8;
    auto selected = rasteriser.selectFont(params.logFont);
    ASSERT_TRUE(selected.ok()) << selected.error().message;
    EXPECT_EQ(selected->match, FontMatch::File);
    EXPECT_FALSE(rasteriser.renderGlyph(u'A', params).isBlank());

    // "path:index" picks a face of a collection; a face the file does not have, or a file that is not a
    // font, is an error naming the file rather than some other font.
    fs::create_symlink("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", m_dir / "z.ttc");
    auto sharp = mapFontStrictly(logFont((m_dir / "z.ttc:2").string()), 13);
    ASSERT_TRUE(sharp.ok()) << sharp.error().message;
    EXPECT_EQ(sharp->match, FontMatch::File);
    EXPECT_EQ(sharp->faceIndex, 2);
    EXPECT_EQ(sharp->family, kZenHeiSharp);
    EXPECT_EQ(sharp->strikePixels, 13);

    std::ofstream(m_dir / "x.ttf") << "not a font";
    for (const std::string& bad : {(m_dir / "z.ttc:9").string(), (m_dir / "x.ttf").string()}) {
        for (auto* map : {&mapFont, &mapFontStrictly}) {
            auto refused = map(logFont(bad), 0);
            ASSERT_FALSE(refused.ok()) << bad;
            EXPECT_EQ(refused.error().kind, ErrorKind::FileError);
            EXPECT_NE(refused.error().message.find("无法打开字体文件 " + m_dir.string()), std::string::npos)
                << refused.error().message;
        }
    }
}

// A name that points at something that cannot be a font file, or at a file with an index that is no
// index, is told as such by the command line's lookup instead of "找不到字体"; the window's lookup falls
// back to a face by name as for any unknown name.
TEST_F(FontFileTest, WhatIsWrongWithAFontFileNameIsSaid) {
    std::ofstream(m_dir / "f") << "x";
    fs::create_directory(m_dir / "d.ttf");
    ASSERT_EQ(::mkfifo((m_dir / "p.ttf").c_str(), 0644), 0);
    const std::string f = (m_dir / "f").string();
    struct Case {
        std::string face;
        std::string told;
    };
    const Case cases[] = {
        {f + ":99999999999", "字体文件 " + f + " 的字体索引 \"99999999999\" 无效"},
        {f + ":-1", "的字体索引 \"-1\" 无效"},
        {f + ":", "的字体索引 \"\" 无效"},
        {f + ":1x", "的字体索引 \"1x\" 无效"},
        {(m_dir / "d.ttf").string(), "字体文件 " + (m_dir / "d.ttf").string() + " 是一个文件夹"},
        {(m_dir / "d.ttf").string() + ":0", "是一个文件夹"},
        {(m_dir / "p.ttf").string(), "字体文件 " + (m_dir / "p.ttf").string() + " 不是普通文件"},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.face.size(), kFaceNameUnits) << c.face;
        auto refused = mapFontStrictly(logFont(c.face));
        ASSERT_FALSE(refused.ok()) << c.face;
        EXPECT_NE(refused.error().message.find(c.told), std::string::npos) << refused.error().message;
        EXPECT_EQ(refused.error().message.find("找不到字体"), std::string::npos) << refused.error().message;
        EXPECT_TRUE(mapFont(logFont(c.face)).ok()) << c.face;
    }

    // An index beyond the faces of a collection names how many there are.
    fs::create_symlink("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", m_dir / "z.ttc");
    auto beyond = mapFontStrictly(logFont((m_dir / "z.ttc:9").string()));
    ASSERT_FALSE(beyond.ok());
    EXPECT_NE(beyond.error().message.find("(字体索引 9): 文件中只有 "), std::string::npos)
        << beyond.error().message;
}

// FreeType that lacks memory says so, or, where it could neither map nor read a file that is there to
// read, only that it could not open the stream: both are memory, not the file.
TEST_F(FontFileTest, MemoryIsToldAsMemory) {
    constexpr int kOutOfMemory = 0x40;      // FT_Err_Out_Of_Memory
    constexpr int kCannotOpenStream = 0x51; // FT_Err_Cannot_Open_Stream
    constexpr int kUnknownFormat = 0x02;    // FT_Err_Unknown_File_Format
    std::ofstream(m_dir / "f.ttf") << "not a font";
    const fs::path file = m_dir / "f.ttf";
    EXPECT_EQ(fontFileError(file, 0, kOutOfMemory).message,
              "内存不足，无法打开字体文件 " + file.string() + " (字体索引 0)");
    EXPECT_EQ(fontFileError(file, 0, kCannotOpenStream).message.find("内存不足"), 0u);
    EXPECT_EQ(fontFileError(m_dir / "missing.ttf", 0, kCannotOpenStream).message.find("无法打开字体文件"),
              0u);
    EXPECT_EQ(fontFileError(file, 0, kUnknownFormat).message,
              "无法打开字体文件 " + file.string() + " (字体索引 0)");
}

// A bitmap font asked for a multiple of its only size draws every dot as a square: 'A' at 24 pixels per
// em is the 8-pixel 'A' three times enlarged, placed by the enlarged ascent; at 12 (no multiple, and more
// than a pixel off) it stays the 8-pixel strike.
TEST_F(FontFileTest, AStrikeFarFromTheSizeIsEnlargedByAWholeFactor) {
    const fs::path bdf = m_dir / "t.bdf";
    std::ofstream(bdf) << kBdf;
    GlyphParams small;
    small.setSize(8, 8);
    small.logFont = logFont(bdf.string());
    small.logFont.lfHeight = -8;
    GlyphParams large = small;
    large.setSize(24, 24);
    large.logFont.lfHeight = -24;

    auto choice = mapFont(large.logFont, 24);
    ASSERT_TRUE(choice.ok()) << choice.error().message;
    EXPECT_EQ(choice->strikePixels, 8);
    EXPECT_EQ(choice->scale, 3);
    Rasteriser rasteriser;
    const GlyphBitmap original = rasteriser.renderGlyph(u'A', small);
    ASSERT_FALSE(original.isBlank());
    const GlyphBitmap enlarged = rasteriser.renderGlyph(u'A', large);
    ASSERT_NE(rasteriser.currentSizing(), nullptr);
    EXPECT_EQ(rasteriser.currentSizing()->scale, 3);
    EXPECT_EQ(rasteriser.currentSizing()->pixelHeight, 24);
    EXPECT_EQ(rasteriser.currentSizing()->ascent, 21);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            ASSERT_EQ(enlarged.dot(x, y), original.dot(x / 3, y / 3)) << x << "," << y;
        }
    }
    const GlyphInk ink = rasteriser.glyphInk(U'A', large.logFont);
    EXPECT_EQ(ink.bottom - ink.top, 3 * 7);

    auto twelve = mapFont(logFont(bdf.string()), 12);
    ASSERT_TRUE(twelve.ok());
    EXPECT_EQ(twelve->strikePixels, 8);
    EXPECT_EQ(twelve->scale, 1);
}

// On the command line a name that matches nothing is an error that lists what the user may have meant:
// names containing the typed one or contained in it first, then the nearest, Chinese names compared
// character by character.
TEST(MapFontTest, StrictLookupRefusesUnknownNamesWithCloseOnes) {
    const struct {
        std::u16string_view face;
        const char* listed;
    } cases[] = {
        {u"Sim Sun typo", "SimSun"}, {u"WenQuanYi Zen Hie", kZenHei},
        {u"zen hei", kZenHei},       {u"宋休", "宋体"},
        {u"uming", kSong},
    };
    for (const auto& c : cases) {
        auto refused = mapFontStrictly(logFont(c.face));
        ASSERT_FALSE(refused.ok()) << c.listed;
        EXPECT_EQ(refused.error().kind, ErrorKind::Invalid);
        const std::string& message = refused.error().message;
        EXPECT_NE(message.find("找不到字体"), std::string::npos) << message;
        EXPECT_NE(message.find("相近的字体: "), std::string::npos) << message;
        EXPECT_NE(message.find(c.listed), std::string::npos) << message;
    }
    auto typo = mapFontStrictly(logFont(u"Sim Sun typo"));
    EXPECT_NE(typo.error().message.find("\"Sim Sun typo\"; 相近的字体: SimSun"), std::string::npos)
        << typo.error().message;

    auto empty = mapFontStrictly(logFont(u""));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().message, "没有给出字体名称");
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

// In the window a name nobody has installed still ends on a face that can draw Chinese, not on a Latin
// default.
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

TEST(MapFontTest, DescriptionNamesFamilyFileIndexRouteAndStrike) {
    const struct {
        FontChoice choice;
        const char* text;
    } cases[] = {
        {{"/usr/share/fonts/a.ttc", 2, "Some Face", FontMatch::Exact},
         "Some Face (/usr/share/fonts/a.ttc, 字体索引 2)"},
        {{"/f/a.ttc", 2, "Sharp", FontMatch::Table, 16},
         "Sharp (/f/a.ttc, 字体索引 2, 替代 Windows 字体, 点阵 16 px)"},
        {{"/f/b.ttf", 0, "Sans", FontMatch::FontconfigSubstitute},
         "Sans (/f/b.ttf, 字体索引 0, fontconfig 指定的替代字体)"},
        {{"/f/c.ttf", 0, "Any", FontMatch::Fallback},
         "Any (/f/c.ttf, 字体索引 0, 未找到所选字体, 改用中文后备字体)"},
        {{"/f/d.pcf", 0, "Bitmap", FontMatch::File, 12, false},
         "Bitmap (/f/d.pcf, 字体索引 0, 字体文件, 点阵 12 px)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeFontChoice(c.choice), c.text);
    }
}

} // namespace
} // namespace quillet

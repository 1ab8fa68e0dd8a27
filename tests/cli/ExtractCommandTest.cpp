#include "CliRun.h"
#include "Commands.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillet::cli {
namespace {

using Bytes = std::vector<std::uint8_t>;

RunResult runExtract(std::vector<std::string> args) {
    args.insert(args.begin(), "extract");
    return run(args);
}

// An 8 × 8 library whose record of code c holds the byte c & 0xFF eight times.
class ExtractCommandTest : public ::testing::Test {
protected:
    void SetUp() override { test::writeBytes(dir / "lib.bin", test::makePatternedLibrary(8, 8)); }

    std::string lib() const { return (dir / "lib.bin").string(); }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    test::TempDir dir;
};

std::string block(const std::string& comment, const std::string& item) {
    std::string text = comment + "\r\n";
    for (int i = 0; i < 8; ++i) {
        text += item + "\r\n";
    }
    return text;
}

TEST_F(ExtractCommandTest, PrintsTheArrayText) {
    RunResult r = runExtract({lib(), "--text", "啊A啊A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, block("//554a    啊", "0x4a,") + block("//0041    A", "0x41,"));
    EXPECT_EQ(r.err, "");
}

// The text file is taken as it stands: its line break is a character like any other.
TEST_F(ExtractCommandTest, TextFileLineBreaksAreCharacters) {
    test::writeBytes(dir / "in.txt", {'a', 'b', '\n', 'a'});
    RunResult r = runExtract({lib(), "--text-file", path("in.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              block("//0061    a", "0x61,") + block("//0062    b", "0x62,") + block("//000a    \n", "0x0a,"));
}

// What an output will lack is said on standard error, and the files are still written: blank glyphs of
// characters that are no space (U+4E00 and U+0100 hold 0x00 here; U+3000 is a space) for every output,
// control characters left out of the C table, a prefix that makes reserved names.
TEST_F(ExtractCommandTest, WarnsOfWhatTheOutputsLack) {
    RunResult r = runExtract({lib(), "--text", "A一\x01\xC4\x80\xE3\x80\x80", "--txt", path("a.txt")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "警告: 2 个字符没有字形: U+0100, U+4E00\n");
    r = runExtract({lib(), "--text", "A\x01", "--c", path("a.c"), "--c-name", "_font"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "警告: C 名称前缀 _font 生成的名字属于 C 库的保留名\n"
                     "C 文件不收控制字符和代理项, 略去 1 个: U+0001\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "a.h"));
}

TEST_F(ExtractCommandTest, WritesBothFilesAndSaysSo) {
    RunResult r = runExtract(
        {lib(), "--source", "ascii", "--txt", path("a.txt"), "--bin", path("a.bin"), "--index", "unicode"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "保存成功! " + path("a.txt") + "\n保存成功! " + path("a.bin") + "\n");
    EXPECT_EQ(test::readBytes(dir / "a.txt").size(), 126u * 69 * 2);
    const Bytes bin = test::readBytes(dir / "a.bin");
    ASSERT_EQ(bin.size(), 20u + 126 * 2 + 126 * 8);
    EXPECT_EQ(Bytes(bin.begin(), bin.begin() + 4), (Bytes{'P', 'A', 'U', 'N'}));
    EXPECT_EQ(bin[16], 126);

    r = runExtract({lib(), "--source", "GB2312", "--bin", path("gb.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::readBytes(dir / "gb.bin").size(), 8178u * 8); // no index by default
}

TEST_F(ExtractCommandTest, FailuresPrintTheirMessage) {
    test::writeBytes(dir / "nu.bin", {'N', 'U'});
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{path("nu.bin"), "--text", "A"}, "字库文件读取失败，请检查是否本软件生成的标准字库!\n"},
        {{lib(), "--text", ""}, "请输入需要转换的字符!\n"},
    };
    for (const auto& [args, message] : cases) {
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message);
    }
    // File errors name the file.
    const std::pair<std::vector<std::string>, std::string> fileCases[] = {
        {{path("none.bin"), "--text", "A"}, "none.bin"},
        {{lib(), "--text-file", path("none.txt")}, "none.txt"},
        {{lib(), "--text", "A", "--txt", path("no/a.txt")}, "no/a.txt"},
    };
    for (const auto& [args, name] : fileCases) {
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ExtractCommandTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {lib()},
        {lib(), "--text", "A", "--source", "ascii"},
        {lib(), "--source", "big5"},
        {lib(), "--text", "A", "--index", "unicode"},
        {lib(), "--text", "A", "--bin", path("a.bin"), "--index", "utf8"},
        {lib(), lib(), "--text", "A"},
        {lib(), "--text", "A", "--scan", "diagonal"},
        {lib(), "--text", "A", "--bit-order", "middle"},
        {lib(), "--text", "A", "--c-name", "x"},
        {lib(), "--text", "A", "--c-drawings"},
        {lib(), "--text", "A", "--txt", path("a.txt"), "--sorted"},
        {lib(), "--text", "A", "--c", path("a.c"), "--c-name", "1x"},
        {lib(), "--text", "A", "--invert", "yes"},
        {lib(), "--text", "A", "--lvgl-name", "f"},
        {lib(), "--text", "A", "--lvgl-bin", path("a.bin"), "--lvgl-version", "9"},
        {lib(), "--text", "A", "--lvgl", path("a.c"), "--lvgl-version", "7"},
        {lib(), "--text", "A", "--lvgl", path("a.c"), "--lvgl-name", "my-font"},
        {lib(), "--text", "A", "--lvgl-bin", path("a.bin"), "--default-char", "A"},
        {lib(), "--text", "A", "--txt", path("a.txt"), "--advance", "ink"},
        {lib(), "--text", "A", "--lvgl", path("a.c"), "--advance", "wide"},
    };
    for (const auto& args : cases) {
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_NE(r.err.find("用法: quillet extract"), std::string::npos);
    }
    EXPECT_EQ(dir.entries().size(), 1u);
}

// Every output takes the layout; the bit order follows the scan unless given; C and a sorted BIN go in
// code order.
TEST_F(ExtractCommandTest, LayoutsAndCOutput) {
    struct Case {
        std::vector<std::string> options;
        std::string firstLine; // the first line of A's block (record bytes 0x41)
    };
    // Record bytes 0x41 (0100 0001): ink at x = 1 and x = 7 of every row.
    const Case cases[] = {
        {{}, "0x41,"},
        {{"--bit-order", "lsb"}, "0x82,"},
        {{"--invert"}, "0xbe,"},
        {{"--scan", "columns"}, "0x00,"},
        {{"--scan", "columns", "--bit-order", "msb", "--invert"}, "0xff,"},
        {{"--scan", "pages"}, "0x00,0xff,0x00,0x00,0x00,0x00,0x00,0xff,"},
        {{"--scan", "PAGES", "--bit-order", "MSB"}, "0x00,0xff,0x00,0x00,0x00,0x00,0x00,0xff,"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {lib(), "--text", "A"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find("\r\n", 13)), "//0041    A\r\n" + c.firstLine)
            << testing::PrintToString(c.options);
    }

    RunResult r = runExtract({lib(), "--text", "BA", "--scan", "pages", "--c", path("font-8.c"), "--bin",
                              path("a.bin"), "--index", "unicode", "--sorted"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "保存成功! " + path("a.bin") + "\n保存成功! " + path("font-8.c") + "\n");
    const Bytes bin = test::readBytes(dir / "a.bin");
    ASSERT_EQ(bin.size(), 20u + 4 + 16);
    EXPECT_EQ(Bytes(bin.begin() + 20, bin.begin() + 24), (Bytes{0x41, 0, 0x42, 0}));
    const Bytes header = test::readBytes(dir / "font-8.h");
    const std::string h(header.begin(), header.end());
    EXPECT_NE(h.find("#define FONT_8_GLYPH_BYTES 8\n"), std::string::npos);
    // The base line from the header's font, or by the rule (7/8 of the cell) where it is not installed.
    const std::size_t at = h.find("#define FONT_8_BASELINE ");
    ASSERT_NE(at, std::string::npos);
    const int baseline = std::stoi(h.substr(at + 24));
    EXPECT_GE(baseline, 0);
    EXPECT_LE(baseline, 8);
    EXPECT_NE(h.find("#define FONT_8_ASCENT " + std::to_string(baseline) + "\n"), std::string::npos);
    EXPECT_NE(h.find("#define FONT_8_DESCENT " + std::to_string(8 - baseline) + "\n"), std::string::npos);
    EXPECT_NE(h.find("#define font_8_GLYPH_BYTES FONT_8_GLYPH_BYTES\n"), std::string::npos);
    EXPECT_NE(h.find("const uint8_t *font_8_glyph(uint32_t code);"), std::string::npos);
    const Bytes source = test::readBytes(dir / "font-8.c");
    EXPECT_NE(std::string(source.begin(), source.end()).find("0x0041, 0x0042,"), std::string::npos);
}

// The LVGL font in C and in LVGL's binary format, written with the others and committed with them; the
// name comes from the C file's name unless given, the advance from --advance.
TEST_F(ExtractCommandTest, LvglFonts) {
    RunResult r = runExtract({lib(), "--text", "BA\x01", "--lvgl", path("ui-font.c"), "--lvgl-bin",
                              path("ui.bin"), "--advance", "ink", "--gap", "2", "--default-char", "A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "保存成功! " + path("ui-font.c") + "\n保存成功! " + path("ui.bin") + "\n");
    EXPECT_NE(r.err.find("LVGL 字体不收控制字符和代理项, 略去 1 个: U+0001"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("LVGL 二进制字体没有默认字形的位置"), std::string::npos) << r.err;
    const Bytes source = test::readBytes(dir / "ui-font.c");
    const std::string c(source.begin(), source.end());
    EXPECT_NE(c.find("const lv_font_t ui_font = {"), std::string::npos);
    EXPECT_NE(c.find("Advance: ink (gap 2)"), std::string::npos);
    EXPECT_NE(c.find("ui_font_get_glyph_dsc"), std::string::npos);
    const Bytes bin = test::readBytes(dir / "ui.bin");
    ASSERT_GT(bin.size(), 48u);
    EXPECT_EQ(std::string(bin.begin() + 4, bin.begin() + 8), "head");

    r = runExtract(
        {lib(), "--text", "A", "--lvgl", path("x.c"), "--lvgl-name", "big", "--lvgl-version", "8"});
    EXPECT_EQ(r.status, 0) << r.err;
    const Bytes x = test::readBytes(dir / "x.c");
    const std::string xc(x.begin(), x.end());
    EXPECT_NE(xc.find("const lv_font_t big = {"), std::string::npos);
    EXPECT_NE(xc.find("Written for LVGL 8"), std::string::npos);
    // Without --advance, narrow characters take half the cell.
    EXPECT_NE(xc.find("Advance: half"), std::string::npos);

    // One output the same file as another: nothing is written.
    r = runExtract({lib(), "--text", "A", "--lvgl", path("same.c"), "--c", path("same.c")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("是同一个文件"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "same.c"));
}

} // namespace
} // namespace quillet::cli

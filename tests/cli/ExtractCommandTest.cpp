#include "CliRun.h"
#include "Commands.h"
#include "FormatTesting.h"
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
    EXPECT_EQ(r.err, "C 文件不收控制字符和代理项, 略去 1 个: U+0001\n"
                     "警告: C 名称前缀 _font 生成的名字属于 C 库的保留名\n");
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
// name comes from the C file's name unless given, the advance from --advance. --default-char goes to the
// outputs that have a default glyph (the binary font has none).
TEST_F(ExtractCommandTest, LvglFonts) {
    RunResult r = runExtract({lib(), "--text", "BA\x01", "--lvgl", path("ui-font.c"), "--lvgl-bin",
                              path("ui.bin"), "--advance", "ink", "--gap", "2", "--default-char", "A"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "保存成功! " + path("ui-font.c") + "\n保存成功! " + path("ui.bin") + "\n");
    EXPECT_NE(r.err.find("LVGL 字体不收控制字符和代理项, 略去 1 个: U+0001"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("LVGL 二进制字体不收控制字符和代理项, 略去 1 个: U+0001"), std::string::npos)
        << r.err;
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
    // Without --advance, narrow characters take half the cell where their ink fits it.
    EXPECT_NE(xc.find("Advance: auto"), std::string::npos);

    // One output the same file as another: nothing is written.
    r = runExtract({lib(), "--text", "A", "--lvgl", path("same.c"), "--c", path("same.c")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("是同一个文件"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "same.c"));
}

// Every output of the formats table writes through `extract`, all in one run, each reported in the
// order of the table.
TEST_F(ExtractCommandTest, EveryOutputOfTheTableWritesInOneRun) {
    struct Output {
        std::string option;
        std::string file;
        std::string marker; // what the file holds at `at`
        std::size_t at;
    };
    const Output outputs[] = {
        {"--txt", "a.txt", std::string("/\0/\0", 4), 0},
        {"--bin", "a.bin", std::string(8, 'A'), 0},
        {"--c", "all.c", "const uint8_t *all_glyph(uint32_t code)", std::string::npos},
        {"--lvgl", "lv.c", "const lv_font_t lv = {", std::string::npos},
        {"--lvgl-bin", "lv.bin", "head", 4},
        {"--u8g2", "u8.c", "const uint8_t u8[", std::string::npos},
        {"--bdf", "a.bdf", "STARTFONT 2.1\n", 0},
    };
    ASSERT_EQ(std::size(outputs), outputFormats().size());
    std::vector<std::string> args = {lib(), "--text", "AB"};
    std::string said;
    for (const OutputFormat* format : outputFormats()) {
        const auto output = std::find_if(std::begin(outputs), std::end(outputs),
                                         [&](const Output& o) { return o.option == format->row().option; });
        ASSERT_NE(output, std::end(outputs)) << format->row().option;
        args.insert(args.end(), {output->option, path(output->file)});
        said += "保存成功! " + path(output->file) + "\n";
    }
    RunResult r = runExtract(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, said);
    for (const Output& output : outputs) {
        const Bytes bytes = test::readBytes(dir / output.file);
        const std::string text(bytes.begin(), bytes.end());
        if (output.at == std::string::npos) {
            EXPECT_NE(text.find(output.marker), std::string::npos) << output.option;
        } else {
            EXPECT_EQ(text.substr(output.at, output.marker.size()), output.marker) << output.option;
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "all.h"));
}

// The help is made from the table: every output with its line and the options it takes, every option.
TEST_F(ExtractCommandTest, HelpListsEveryRowOfTheTable) {
    RunResult r = runExtract({"--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const OutputFormat* format : outputFormats()) {
        const FormatRow& row = format->row();
        const std::size_t at = r.out.find("\n    " + std::string(row.option) + " FILE");
        ASSERT_NE(at, std::string::npos) << row.option << "\n" << r.out;
        const std::string entry = r.out.substr(at, r.out.find("\n    --", at + 1) - at);
        EXPECT_NE(entry.find(std::string(row.help)), std::string::npos) << row.option;
        for (std::string_view word : row.options) {
            EXPECT_NE(entry.find(" " + std::string(word)), std::string::npos) << row.option << " " << word;
        }
    }
    for (const FormatOption& option : formatOptions()) {
        EXPECT_NE(r.out.find("\n    " + std::string(option.word)), std::string::npos) << option.word;
    }
}

// A C name that would not compile is refused before anything is written; one made from a file name is
// made a name that compiles.
TEST_F(ExtractCommandTest, CNamesThatWouldNotCompile) {
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--u8g2", "a.c", "--u8g2-name", "static"}, "--u8g2-name 是 C 的关键字, 不能作名字: static"},
        {{"--lvgl", "a.c", "--lvgl-name", "int"}, "--lvgl-name 是 C 的关键字, 不能作名字: int"},
        {{"--lvgl", "a.c", "--lvgl-name", "_Bool"}, "--lvgl-name 是 C 的关键字, 不能作名字: _Bool"},
        {{"--u8g2", "a.c", "--u8g2-name", "class"}, "--u8g2-name 是 C 的关键字, 不能作名字: class"},
        {{"--u8g2", "a.c", "--u8g2-name", "1st"}, "--u8g2-name 应为 C 标识符: 1st"},
        {{"--lvgl", "a.c", "--lvgl-name", "my-font"}, "--lvgl-name 应为 C 标识符: my-font"},
    };
    for (const auto& [options, message] : refused) {
        std::vector<std::string> args = {lib(), "--text", "A", options[0], path(options[1])};
        args.insert(args.end(), options.begin() + 2, options.end());
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
    EXPECT_EQ(dir.entries().size(), 1u);

    const std::pair<std::string, std::string> named[] = {
        {"--lvgl", "const lv_font_t static_font = {"},
        {"--u8g2", "const uint8_t static_font["},
        {"--c", "const uint8_t *static_font_glyph(uint32_t code)"},
    };
    for (const auto& [option, declaration] : named) {
        RunResult r = runExtract({lib(), "--text", "A", option, path("static.c")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(test::readWholeText(dir / "static.c").find(declaration), std::string::npos) << option;
    }
}

// Two outputs of one run that define the same external C symbol would not link together: refused before
// anything is written, whether the names were given or made from the file names.
TEST_F(ExtractCommandTest, SymbolsThatCollideBetweenOutputs) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--c", "cc.c", "--u8g2", "uu.c", "--u8g2-name", "cc_glyph"},
         "--c 和 --u8g2 都定义了 C 名字 cc_glyph"},
        {{"--c", "font.c", "--lvgl", "font_codes.c"}, "--c 和 --lvgl 都定义了 C 名字 font_codes"},
        {{"--lvgl", "a.c", "--u8g2", "b.c", "--lvgl-name", "f", "--u8g2-name", "f"},
         "--lvgl 和 --u8g2 都定义了 C 名字 f,"},
        {{"--lvgl", "ui.c", "--u8g2", "ui-2.c", "--u8g2-name", "ui"}, "--lvgl 和 --u8g2 都定义了 C 名字 ui,"},
    };
    for (const auto& [options, message] : cases) {
        std::vector<std::string> args = {lib(), "--text", "A"};
        for (std::size_t i = 0; i < options.size(); i += 2) {
            const bool file = findFormat(options[i]) != nullptr;
            args.insert(args.end(), {options[i], file ? path(options[i + 1]) : options[i + 1]});
        }
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.entries().size(), 1u) << message;
    }
}

// An option that no output asked for takes is a usage error naming the option and the outputs; values
// are words in any letter case.
TEST_F(ExtractCommandTest, OptionsMustBeTakenByAnOutputAskedFor) {
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--lvgl", "a.c", "--invert"}, "--invert 不用于 --lvgl (只用于 --txt、--bin、--c)"},
        {{"--u8g2", "a.c", "--scan", "columns"}, "--scan 不用于 --u8g2 (只用于 --txt、--bin、--c)"},
        {{"--u8g2", "a.c", "--bit-order", "lsb"}, "--bit-order 不用于 --u8g2 (只用于 --txt、--bin、--c)"},
        {{"--lvgl", "a.c", "--u8g2", "b.c", "--invert"},
         "--invert 不用于 --lvgl、--u8g2 (只用于 --txt、--bin、--c)"},
        {{"--lvgl-bin", "a.bin", "--default-char", "A"},
         "--default-char 不用于 --lvgl-bin (只用于 --c、--lvgl、--bdf)"},
        {{"--bdf", "a.bdf", "--sorted"}, "--sorted 不用于 --bdf (只用于 --bin、--c)"},
        {{"--txt", "a.txt", "--advance", "ink"},
         "--advance 不用于 --txt (只用于 --c、--lvgl、--lvgl-bin、--u8g2、--bdf)"},
        {{"--c", "a.c", "--gap", "2"}, "--gap 只用于 --advance ink 或 auto (--c 的字宽为 cell)"},
        {{"--bdf", "a.bdf", "--advance", "HALF", "--gap", "1"},
         "--gap 只用于 --advance ink 或 auto (--bdf 的字宽为 half)"},
        {{"--lvgl", "a.c", "--advance", "cell", "--gap", "1"},
         "--gap 只用于 --advance ink 或 auto (--lvgl 的字宽为 cell)"},
    };
    for (const auto& [options, message] : refused) {
        std::vector<std::string> args = {lib(), "--text", "A"};
        for (const std::string& option : options) {
            args.push_back(option.ends_with(".c") || option.ends_with(".bin") || option.ends_with(".bdf") ||
                                   option.ends_with(".txt")
                               ? path(option)
                               : option);
        }
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 2) << message;
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("用法: quillet extract"), std::string::npos);
    }
    EXPECT_EQ(dir.entries().size(), 1u);

    const std::vector<std::string> accepted[] = {
        {"--lvgl", "a.c", "--advance", "INK"},
        {"--u8g2", "a.c", "--advance", "Auto", "--gap", "0"},
        {"--c", "a.c", "--scan", "PAGES", "--bit-order", "Lsb", "--c-index", "GB2312"},
        {"--lvgl", "a.c", "--u8g2", "b.c", "--advance", "ink", "--gap", "2"},
        {"--bin", "a.bin", "--index", "Unicode"},
    };
    for (const auto& options : accepted) {
        std::vector<std::string> args = {lib(), "--text", "A"};
        for (const std::string& option : options) {
            args.push_back(option.find('.') != std::string::npos ? path(option) : option);
        }
        RunResult r = runExtract(args);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(options) << r.err;
    }
}

} // namespace
} // namespace quillet::cli

/*
 * Tests the command line in two layers: the argument and number parsers are called directly on
 * vectors and strings held in memory, and the info command is then run whole through run() on
 * small files in a temporary folder. The parsers hand back either a value or an error, and the
 * tests read the error's message and kind as well as its presence. In the command tests the exit
 * status carries the verdict: 0 for success, 1 for a file that is refused, 2 for wrong usage.
 */
#include "Arguments.h"
#include "CliRun.h"
#include "Commands.h"
#include "LibraryHeader.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <sstream>

namespace quillet::cli {
namespace {

// The table has no repeatable option, so a second --size is an error under it; the test of
// repeated options brings its own table.
const OptionSpec kSpecs[] = {{"--size", OptionKind::Value}, {"--bold", OptionKind::Flag}};

TEST(ParseArgumentsTest, OptionsFlagsAndPositionals) {
    // A lone "-" is an ordinary argument. The first "--" is dropped and ends the options, so the
    // last "--size" is a positional and not a second option lacking its value.
    std::vector<std::string> args = {"a", "--size", "17x20", "--bold", "-", "--", "--size"};
    auto parsed = parseArguments(args, kSpecs);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->positional, (std::vector<std::string>{"a", "-", "--size"}));
    EXPECT_EQ(parsed->value("--size"), "17x20");
    EXPECT_TRUE(parsed->has("--bold"));
}

TEST(ParseArgumentsTest, UsageErrorsNameTheOption) {
    // In order: an unknown option, a value option with nothing after it, a value option given
    // twice, and a flag that is handed a value.
    const std::vector<std::vector<std::string>> bad = {
        {"--nope"}, {"--size"}, {"--size", "1", "--size", "2"}, {"--bold=1"}};
    for (const auto& args : bad) {
        auto parsed = parseArguments(args, kSpecs);
        ASSERT_FALSE(parsed.ok()) << args[0];
        // The name is cut at '=', so "--bold=1" is looked up as "--bold"; without a '=' find gives
        // npos and substr keeps the whole word.
        EXPECT_NE(parsed.error().message.find(args[0].substr(0, args[0].find('='))), std::string::npos);
    }
    auto inlineValue = parseArguments(std::vector<std::string>{"--size=8x8"}, kSpecs);
    ASSERT_TRUE(inlineValue.ok());
    EXPECT_EQ(inlineValue->value("--size"), "8x8");
}

TEST(ParseArgumentsTest, RepeatedOptionsKeepTheirPlaceAmongThePositionals) {
    const OptionSpec specs[] = {{"--code", OptionKind::Repeated}, {"--size", OptionKind::Value}};
    std::vector<std::string> args = {"--code", "1", "lib", "--code=2", "a", "b", "--code", "3"};
    auto parsed = parseArguments(args, specs);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    EXPECT_EQ(parsed->positional, (std::vector<std::string>{"lib", "a", "b"}));
    const std::vector<RepeatedValue> codes = parsed->all("--code");
    ASSERT_EQ(codes.size(), 3u);
    // The position is the number of positionals seen before the option: none before "1", lib
    // before "2", and lib, a and b before "3".
    EXPECT_EQ(codes[0].value, "1");
    EXPECT_EQ(codes[0].position, 0u);
    EXPECT_EQ(codes[1].value, "2");
    EXPECT_EQ(codes[1].position, 1u);
    EXPECT_EQ(codes[2].value, "3");
    EXPECT_EQ(codes[2].position, 3u);
    EXPECT_TRUE(parsed->has("--code"));
    EXPECT_TRUE(parsed->all("--size").empty());
    // A value option stays refused when repeated, and a repeated one still needs its value.
    EXPECT_FALSE(parseArguments(std::vector<std::string>{"--size", "1", "--size", "2"}, specs).ok());
    auto missing = parseArguments(std::vector<std::string>{"--code"}, specs);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::Usage);
}

TEST(ParseArgumentsTest, PositionalCountsNameTheFirstOneTooMany) {
    auto parsed = parseArguments(std::vector<std::string>{"a", "--", "b", "c"}, kSpecs);
    ASSERT_TRUE(parsed.ok());
    // The "--" is not counted, which leaves a, b and c. Three fit 1..3; with a maximum of 1 the
    // first one over is b; with a minimum of 4 the caller's own text becomes the message.
    EXPECT_TRUE(expectPositional(*parsed, 1, 3, "需要").ok());
    EXPECT_EQ(expectPositional(*parsed, 1, 1, "需要").error().message, "多余的参数 b");
    EXPECT_EQ(expectPositional(*parsed, 4, 4, "需要四个").error().message, "需要四个");
    EXPECT_EQ(expectPositional(*parsed, 4, 4, "需要四个").error().kind, ErrorKind::Usage);
}

TEST(ParseNumbersTest, IntegersAndPairs) {
    // The lower bound itself is accepted, and -7 is just below it.
    EXPECT_EQ(parseInteger("-6", -6, 99), -6);
    EXPECT_EQ(parseInteger("+7", 0, 9), 7);
    EXPECT_FALSE(parseInteger("-7", -6, 99));
    EXPECT_FALSE(parseInteger("1a", 0, 99));
    EXPECT_FALSE(parseInteger("", 0, 99));
    EXPECT_EQ(parseIntPair("17x20", "x×X", 0, 64), std::make_pair(17, 20));
    // The separators are alternatives, matched as whole characters: "×" takes more than one byte
    // in UTF-8.
    EXPECT_EQ(parseIntPair("17×20", "x×X", 0, 64), std::make_pair(17, 20));
    EXPECT_EQ(parseIntPair("-6,-6", ",", -6, 99), std::make_pair(-6, -6));
    EXPECT_FALSE(parseIntPair("65x1", "x", 0, 64));
    EXPECT_FALSE(parseIntPair("x1", "x", 0, 64));
}

TEST(InfoCommandTest, PrintsTheHeaderAndWarnsAboutLength) {
    test::TempDir dir;
    GlyphParams p;
    p.setSize(16, 16);
    p.logFont.lfHeight = 21;
    p.logFont.setFaceName(u"宋体");
    HeaderBytes h = makeLibraryHeader(p);
    // Only the header is written, with no glyph records, so info succeeds but warns. The full
    // length it prints is 140 + 65536 * 32 = 2097292, a 16 x 16 glyph taking 16 rows of 2 bytes.
    test::writeBytes(dir / "lib.bin", std::vector<std::uint8_t>(h.begin(), h.end()));
    RunResult r = run({"info", (dir / "lib.bin").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("宋体"), std::string::npos);
    EXPECT_NE(r.out.find("16 × 16"), std::string::npos);
    EXPECT_NE(r.out.find("2097292"), std::string::npos);
    EXPECT_NE(r.err.find("警告"), std::string::npos);
}

TEST(InfoCommandTest, RefusedFileAndUsage) {
    test::TempDir dir;
    // A library begins with 'U', 'N'; here the two are swapped and nothing follows.
    test::writeBytes(dir / "x.bin", {'N', 'U'});
    RunResult refused = run({"info", (dir / "x.bin").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "字库文件读取失败，请检查是否本软件生成的标准字库!\n");
    EXPECT_EQ(run({"info"}).status, 2);
    EXPECT_EQ(run({"info", "a", "b"}).status, 2);
    EXPECT_EQ(run({"bogus"}).status, 2);
    // An empty command line is no usage error, unlike an unknown command.
    EXPECT_EQ(run({}).status, 0);
}

} // namespace
} // namespace quillet::cli

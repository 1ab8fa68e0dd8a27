// `quillet diff`: exit 0 for equal libraries and nothing said, 1 with the header fields and the codes
// that differ (and the drawings of the first few), 2 for anything it cannot compare.

#include "CliRun.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// One row of the comparison table. The test builds library a, copies it to b, lets changeB edit
// the copy, writes both and runs `quillet diff` on them with the options appended. The exit status
// must match, each text in told must occur in standard output, and no text in notTold may. A row
// with status 0 leaves told empty, because the test then wants no output whatever.
struct DiffCase {
    const char* name;
    std::function<void(TestLibrary&)> changeB;
    std::vector<std::string> options;
    int status;
    std::vector<std::string> told; // each part of the output
    std::vector<std::string> notTold;
};

void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

class DiffCommandTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffCommandTest, ReportsWhatDiffers) {
    const DiffCase& c = GetParam();
    TempDir dir;
    TestLibrary a(8, 8, fillWithPattern);
    // b starts as a copy, so what changeB does is the only possible source of a reported
    // difference.
    TestLibrary b = a;
    c.changeB(b);
    a.write(dir / "a.bin");
    b.write(dir / "b.bin");
    std::vector<std::string> args = {"diff", (dir / "a.bin").string(), (dir / "b.bin").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const cli::RunResult r = cli::run(args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string& part : c.told) {
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    }
    for (const std::string& part : c.notTold) {
        EXPECT_EQ(r.out.find(part), std::string::npos) << part << "\n" << r.out;
    }
    if (c.status == 0) {
        EXPECT_EQ(r.out, "");
    }
}

// XOR flips the chosen bits, so the result differs from the library's record whatever the pattern
// put there. The library itself is not changed: the caller has to store the result in b.records.
std::vector<std::uint8_t> recordWith(const TestLibrary& library, char16_t code, std::size_t byte,
                                     std::uint8_t bits) {
    std::vector<std::uint8_t> record = library.record(code);
    record[byte] ^= bits;
    return record;
}

// U+0041's top-left dot flipped: "#" against "." (or the other way round) in the first drawing row.
const std::vector<DiffCase> kCases = {
    {"equal", [](TestLibrary&) {}, {}, 0, {}, {}},
    {"one-record",
     [](TestLibrary& b) { b.records[u'A'] = recordWith(b, u'A', 0, 0x80); },
     {},
     1,
     {"1 个字形不同: U+0041\n", "U+0041 A\n"},
     {"文件头不同"}},
    {"a-run-and-a-single",
     [](TestLibrary& b) {
         // Byte 3 is the fourth row of an 8 × 8 glyph and 0x10 its fourth dot. The three
         // neighbouring codes must be joined as U+0041-U+0043 while U+5B57 stands alone, and as
         // the fourth glyph it is not drawn without --all.
         for (char16_t code : {u'A', u'B', u'C', u'字'}) {
             b.records[code] = recordWith(b, code, 3, 0x10);
         }
     },
     {},
     1,
     {"4 个字形不同: U+0041-U+0043, U+5B57\n", "U+0041 A", "U+0042 B", "U+0043 C", "--all 画出全部"},
     {"U+5B57 字\n"}},
    {"all-drawings",
     [](TestLibrary& b) {
         for (char16_t code : {u'A', u'B', u'C', u'字'}) {
             b.records[code] = recordWith(b, code, 3, 0x10);
         }
     },
     {"--all"},
     1,
     {"U+5B57 字\n"},
     {"--all 画出全部"}},
    {"outside-the-range",
     [](TestLibrary& b) { b.records[u'字'] = recordWith(b, u'字', 0, 0x01); },
     {"--range", "0000-00FF"},
     0,
     {},
     {}},
    {"header-only",
     [](TestLibrary& b) { b.faceName = u"黑体"; },
     {},
     1,
     {"文件头不同:\n  字体名称: 宋体 ≠ 黑体\n", "字形相同"},
     {"个字形不同"}},
    {"truncated",
     [](TestLibrary& b) { b.truncateTo = kHeaderSize + 0x100 * 8; },
     {"--range", "0000-00FF"},
     1,
     {"文件长度: 524428 ≠ 2188"},
     {"个字形不同"}},
    {"other-geometry",
     [](TestLibrary& b) {
         // 16 × 8 with each row's left byte as in a: the overlapping 8 × 8 cell is equal except for U+0041.
         const TestLibrary a = b;
         b.width = 16;
         // a is captured by value because it is local to this lambda, while b keeps fill and uses
         // it later, when the library is written.
         b.fill = [a](char16_t code, std::span<std::uint8_t> record) {
             const std::vector<std::uint8_t> left = a.record(code);
             for (std::size_t row = 0; row < 8; ++row) {
                 record[row * 2] = left[row];
                 record[row * 2 + 1] = 0xFF;
             }
         };
         std::vector<std::uint8_t> changed(16);
         b.fill(u'A', changed);
         // At two bytes a row, byte 14 is the left byte of row 7, and 0x01 is its dot 7: the
         // bottom right corner of the 8 × 8 overlap. The inked right half differs in shape from a
         // but must not be counted.
         changed[14] ^= 0x01;
         b.records[u'A'] = changed;
     },
     {},
     1,
     {"宽 × 高: 8 × 8 ≠ 16 × 8", "字形尺寸不同: 只比较左上角 8 × 8 的重叠部分", "1 个字形不同: U+0041\n"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DiffCommandTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    // GoogleTest accepts only letters, digits and underscores in these names, so the dashes are
    // replaced.
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(DiffCommandTroubleTest, ExitsWithTwo) {
    TempDir dir;
    TestLibrary(8, 8).write(dir / "a.bin");
    writeBytes(dir / "x.bin", {'U', 'n', 0, 0});
    const std::string a = (dir / "a.bin").string();
    // The last two rows compare a with itself, which alone would exit with 0, so their 2 can come
    // only from the bad range or the unknown option.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"diff", a},
             {"diff", a, (dir / "missing.bin").string()},
             {"diff", a, (dir / "x.bin").string()},
             {"diff", a, a, "--range", "zz"},
             {"diff", a, a, "--frobnicate"},
         }) {
        const cli::RunResult r = cli::run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

TEST(DiffCommandTroubleTest, PaddingOnlyDifferenceIsNamed) {
    TempDir dir;
    TestLibrary a(13, 4, leaveBlank);
    TestLibrary b = a;
    // A row of 13 dots takes two bytes and leaves 16 - 13 = 3 unused bits at its end. 0x07 sets
    // just those three in the first row: no dot of the glyph changes, yet the bytes differ and the
    // exit status is 1.
    b.records[u'A'] = std::vector<std::uint8_t>{0x00, 0x07, 0, 0, 0, 0, 0, 0};
    a.write(dir / "a.bin");
    b.write(dir / "b.bin");
    const cli::RunResult r = cli::run({"diff", (dir / "a.bin").string(), (dir / "b.bin").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("(只有行末的填充位不同)"), std::string::npos) << r.out;
}

} // namespace
} // namespace quillet::test

#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FormatTesting.h"
#include "Gb2312.h"
#include "GlyphLayout.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The reference C reader in sdk/c, compiled as C99 and as C++17 with the flags firmware projects use,
// reading libraries and extraction files that Quillet wrote. Every glyph it returns is compared with what
// Quillet holds for it.

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kSource = QUILLET_SOURCE_DIR;

std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text + "\n";
}

// The code a program gives the reader for a character: with a GB2312 index its GB2312 code lead byte
// high, as firmware builds it from a string's bytes; otherwise, and for a character without one, the
// code unit.
std::uint16_t readerCode(char16_t unit, IndexEncoding index) {
    const auto gb = index == IndexEncoding::Gb2312 ? unicodeToGb2312(unit) : std::nullopt;
    return gb ? static_cast<std::uint16_t>((*gb & 0xFFu) << 8 | *gb >> 8) : std::uint16_t{unit};
}

std::string readText(const std::filesystem::path& path) {
    const Bytes bytes = test::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The order a BIN's records go out in: as selected, or by index entry (--sorted).
enum class RecordOrder { Selection, ByCode };

// The BIN format with this index, sorted by its entries for ByCode.
Result<std::vector<std::string>> writeBinFile(const std::filesystem::path& path,
                                              const ExtractionResult& result, IndexEncoding index,
                                              RecordOrder order = RecordOrder::Selection) {
    FormatSettings settings;
    settings.index = index;
    settings.sorted = order == RecordOrder::ByCode;
    return test::writeFormat("--bin", result, path, settings);
}

class ReferenceReaderTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        dir = new test::TempDir;
        const std::string sources = " -I'" + kSource + "/sdk/c' '" + kSource +
                                    "/tests/extract/ReaderDriver.c' '" + kSource + "/sdk/c/quillet_font.c'";
        const std::pair<std::string, std::string> builds[] = {
            {"gcc", "gcc -std=c99 -Wall -Wextra -Werror -pedantic"},
            {"g++", "g++ -std=c++17 -Wall -Wextra -Werror -x c++"},
        };
        for (const auto& [name, command] : builds) {
            if (std::system((name + " --version > /dev/null 2>&1").c_str()) != 0) {
                continue;
            }
            const auto program = *dir / ("driver-" + name);
            const auto log = *dir / ("build-" + name + ".log");
            const std::string line =
                command + sources + " -o '" + program.string() + "' > '" + log.string() + "' 2>&1";
            built[name == "gcc" ? 0 : 1] = std::system(line.c_str()) == 0 ? "" : readText(log) + "\n(failed)";
            programs[name == "gcc" ? 0 : 1] = program.string();
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override {
        if (programs[GetParam()].empty()) {
            GTEST_SKIP() << "no compiler";
        }
        ASSERT_EQ(built[GetParam()], "");
    }

    // The driver's output for the arguments.
    std::string run(const std::string& arguments) {
        const auto out = work / "out.txt";
        const std::string line = "'" + programs[GetParam()] + "' " + arguments + " > '" + out.string() + "'";
        EXPECT_EQ(std::system(line.c_str()), 0) << line;
        return readText(out);
    }

    std::string quoted(const std::string& name) { return "'" + (work / name).string() + "'"; }

    ExtractionResult extract(const test::TestLibrary& lib, std::u16string_view text,
                             const GlyphLayout& layout) {
        lib.write(work / "lib.bin");
        SelectedLibrary library;
        EXPECT_TRUE(selectLibrary(library, work / "lib.bin").ok());
        auto result = runExtraction(library, text, {}, layout);
        EXPECT_TRUE(result.ok());
        return std::move(result).value();
    }

    inline static test::TempDir* dir = nullptr;
    inline static std::string programs[2];
    inline static std::string built[2];
    test::TempDir work;
};

// Every record of libraries of odd widths, and a library cut short: the records inside the file come
// back, the rest are refused as truncated.
TEST_P(ReferenceReaderTest, ReadsEveryGlyphOfALibrary) {
    struct Case {
        int w, h;
        std::uint64_t truncateTo;
    };
    const Case cases[] = {{9, 11, UINT64_MAX}, {17, 9, UINT64_MAX}, {13, 11, 140 + 300 * 22 + 7}};
    for (const Case& c : cases) {
        test::TestLibrary lib(c.w, c.h);
        lib.truncateTo = c.truncateTo;
        lib.write(work / "lib.bin");
        const std::size_t size = lib.params().glyphSize;
        std::string expected = "open 0\n";
        for (unsigned code = 0; code < 65536; ++code) {
            const bool inside = 140 + (code + 1) * size <= c.truncateTo;
            expected += inside ? hex(lib.record(char16_t(code))) : "!4\n";
        }
        EXPECT_EQ(run("lib " + quoted("lib.bin")), expected) << c.w << "x" << c.h;
    }
}

TEST_P(ReferenceReaderTest, RefusesWhatIsNotALibrary) {
    test::TestLibrary lib(8, 8);
    Bytes bytes = lib.bytes();
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        std::size_t length;
    };
    const Case cases[] = {
        {"'U','n'", 1, 'n', bytes.size()},
        {"width 256", 5, 1, bytes.size()},
        {"glyph size off by one", 24, 9, bytes.size()},
        {"shorter than the header", 0, 'U', 139},
    };
    for (const Case& c : cases) {
        Bytes broken(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
        broken[c.at] = c.value;
        test::writeBytes(work / "bad.bin", broken);
        EXPECT_EQ(run("lib " + quoted("bad.bin")), "open 3\n") << c.what;
    }
}

// Extraction files in several layouts, with either index, sorted or not: each code's glyph as Quillet laid
// it out, and absent codes not found.
TEST_P(ReferenceReaderTest, FindsEveryGlyphOfABinaryFile) {
    struct Case {
        int w, h;
        GlyphLayout layout;
        IndexEncoding index;
        RecordOrder order;
    };
    const Case cases[] = {
        {9, 11, {}, IndexEncoding::Unicode, RecordOrder::Selection},
        {17, 9, {ScanLayout::Pages, BitOrder::Lsb, Ink::One}, IndexEncoding::Gb2312, RecordOrder::ByCode},
        {17, 9, {ScanLayout::Columns, BitOrder::Msb, Ink::Zero}, IndexEncoding::Unicode, RecordOrder::ByCode},
        {24, 24, {ScanLayout::Rows, BitOrder::Lsb, Ink::One}, IndexEncoding::Gb2312, RecordOrder::Selection},
    };
    // The GB2312 source plus a few characters GB2312 lacks, and probes that are in none of them.
    const std::u16string text = u"zA\u00e9" + buildCharacterSet(ExtractSource::Gb2312) + u"\u4e02";
    const std::vector<std::uint16_t> absent = {0x0000, 0x0042, 0xFFFF, 0xA1A0, 0xFEFE};
    for (const Case& c : cases) {
        test::TestLibrary lib(c.w, c.h);
        const ExtractionResult result = extract(lib, text, c.layout);
        ASSERT_TRUE(writeBinFile(work / "out.bin", result, c.index, c.order).ok());
        const std::size_t size = laidOutSize(c.layout.scan, c.w, c.h);
        std::string arguments =
            std::string(c.order == RecordOrder::ByCode ? "sorted " : "bin ") + quoted("out.bin");
        std::ostringstream expected;
        expected << "open 0\ncount " << result.codes.size() << " size " << size << " index " << int(c.index)
                 << "\n";
        // Written to a file: the list is too long for one command line.
        std::string probes;
        for (std::size_t i = 0; i < result.codes.size(); ++i) {
            std::ostringstream code;
            code << std::hex << readerCode(result.codes[i], c.index);
            probes += " " + code.str();
            Bytes glyph(size);
            layOutGlyph(lib.record(result.codes[i]), c.w, c.h, c.layout, glyph);
            expected << hex(glyph);
        }
        for (std::uint16_t code : absent) {
            std::ostringstream hexCode;
            hexCode << std::hex << code;
            probes += " " + hexCode.str();
            expected << "!5\n";
        }
        test::writeBytes(work / "probes", Bytes(probes.begin(), probes.end()));
        EXPECT_EQ(run(arguments + " $(cat " + quoted("probes") + ")"), expected.str())
            << c.w << "x" << c.h << " index " << int(c.index);
    }
}

// A GB2312 code is given lead byte high, whatever order the file is in: 字 (bytes D7 D6) is 0xD7D6 and
// 肿 (D6 D7) is 0xD6D7, although the file stores them the other way round. Sorted, the file is in the
// order of the stored entries, where 字 comes first although its code is the higher.
TEST_P(ReferenceReaderTest, TakesGb2312CodesLeadByteHigh) {
    test::TestLibrary lib(9, 9);
    const ExtractionResult result = extract(lib, u"A字肿丂啊", {});
    struct Probe {
        std::uint16_t code;
        char16_t character; // 0: not found
    };
    const Probe probes[] = {
        {0xD7D6, u'字'}, // the bytes D7 D6
        {0xD6D7, u'肿'}, // the bytes D6 D7
        {0xB0A1, u'啊'}, // the bytes B0 A1
        {0x0041, u'A'},  // ASCII as its one byte
        {0x4E02, u'丂'}, // GBK, not GB2312: its code unit
        {0xA1B0, 0},     // 啊's stored entry, the code of “, which the file lacks
        {0x5B57, 0},     // 字's code unit
        {0x8140, 0},     // 丂's GBK code
    };
    for (RecordOrder order : {RecordOrder::Selection, RecordOrder::ByCode}) {
        ASSERT_TRUE(writeBinFile(work / "gb.bin", result, IndexEncoding::Gb2312, order).ok());
        std::string arguments =
            std::string(order == RecordOrder::ByCode ? "sorted " : "bin ") + quoted("gb.bin");
        std::string expected = "open 0\ncount 5 size 18 index 2\n";
        for (const Probe& probe : probes) {
            std::ostringstream code;
            code << std::hex << probe.code;
            arguments += " " + code.str();
            expected += probe.character == 0 ? "!5\n" : hex(lib.record(probe.character));
        }
        EXPECT_EQ(run(arguments), expected) << (order == RecordOrder::ByCode ? "sorted" : "unsorted");
    }
}

TEST_P(ReferenceReaderTest, ReadsABinaryFileWithoutIndexByPosition) {
    test::TestLibrary lib(17, 9);
    const GlyphLayout layout{ScanLayout::Pages, BitOrder::Lsb, Ink::One};
    const ExtractionResult result = extract(lib, u"字9A", layout);
    ASSERT_TRUE(writeBinFile(work / "raw.bin", result, IndexEncoding::NoIndex).ok());
    std::string expected = "open 0\n";
    for (char16_t code : result.codes) {
        Bytes glyph(34);
        layOutGlyph(lib.record(code), 17, 9, layout, glyph);
        expected += hex(glyph);
    }
    expected += "!5\n"; // one past the last
    EXPECT_EQ(run("raw " + quoted("raw.bin") + " 17 9 34"), expected);
    EXPECT_EQ(run("raw " + quoted("raw.bin") + " 17 9 33"), "open 4\n");
}

// Cut anywhere before its end, a binary file is refused at once (truncated, or not even a header), and the
// reader never asks for a byte the file does not have (the driver stops if it does).
TEST_P(ReferenceReaderTest, RefusesEveryTruncatedBinaryFile) {
    test::TestLibrary lib(9, 9);
    const ExtractionResult result = extract(lib, u"字9A", {});
    for (IndexEncoding index : {IndexEncoding::Unicode, IndexEncoding::Gb2312}) {
        ASSERT_TRUE(writeBinFile(work / "out.bin", result, index).ok());
        const std::string out = run("cuts bin " + quoted("out.bin"));
        EXPECT_EQ(out, [] {
            std::string all;
            for (int length = 0; length < 20 + 6 + 3 * 18; ++length) {
                all += "4\n";
            }
            return all;
        }());
    }
    ASSERT_TRUE(writeBinFile(work / "raw.bin", result, IndexEncoding::NoIndex).ok());
    const std::string out = run("cuts raw " + quoted("raw.bin") + " 9 9 18");
    std::string expected;
    for (int length = 0; length < 54; ++length) {
        expected += length % 18 == 0 ? "0\n" : "4\n";
    }
    EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Compilers, ReferenceReaderTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "C99" : "Cxx17";
                         });

// The reader compiles for the small targets it is written for, under the strict flags: an 8-bit AVR with
// a 16-bit int and a Cortex-M0, where their compilers are installed.
TEST(ReferenceReaderTargetTest, CompilesForSmallTargets) {
    const std::pair<std::string, std::string> targets[] = {
        {"avr-gcc", "-mmcu=atmega328p"},
        {"arm-none-eabi-gcc", "-mcpu=cortex-m0 -mthumb"},
    };
    test::TempDir dir;
    int compiled = 0;
    for (const auto& [compiler, flags] : targets) {
        if (std::system((compiler + " --version > /dev/null 2>&1").c_str()) != 0) {
            continue;
        }
        const auto log = dir / (compiler + ".log");
        const std::string line = compiler + " " + flags +
                                 " -Os -std=c99 -Wall -Wextra -Werror -pedantic -c '" + kSource +
                                 "/sdk/c/quillet_font.c' -o '" + (dir / (compiler + ".o")).string() +
                                 "' > '" + log.string() + "' 2>&1";
        EXPECT_EQ(std::system(line.c_str()), 0) << compiler << "\n" << readText(log);
        ++compiled;
    }
    if (compiled == 0) {
        GTEST_SKIP() << "neither avr-gcc nor arm-none-eabi-gcc is installed";
    }
}

} // namespace
} // namespace quillet

#include "GlyphLayout.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FormatTesting.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pixel (x, y) of a library record: rows, leftmost pixel in bit 7.
bool recordInk(const Bytes& record, int width, int x, int y) {
    const int rowBytes = (width + 7) / 8;
    return (record[static_cast<std::size_t>(y * rowBytes + x / 8)] & (0x80 >> (x % 8))) != 0;
}

// Pixel (x, y) of a laid-out glyph, read the way a display driver would: straight from the layout's
// description, without the writer's code.
bool laidOutInk(std::span<const std::uint8_t> bytes, int w, int h, const GlyphLayout& layout, int x, int y) {
    std::size_t at = 0;
    int n = 0;
    switch (layout.scan) {
    case ScanLayout::Rows:
        at = static_cast<std::size_t>(y * ((w + 7) / 8) + x / 8);
        n = x % 8;
        break;
    case ScanLayout::Columns:
        at = static_cast<std::size_t>(x * ((h + 7) / 8) + y / 8);
        n = y % 8;
        break;
    case ScanLayout::Pages:
        at = static_cast<std::size_t>((y / 8) * w + x);
        n = y % 8;
        break;
    }
    const int bit = layout.bitOrder == BitOrder::Msb ? 7 - n : n;
    const bool one = ((bytes[at] >> bit) & 1) != 0;
    return layout.ink == Ink::One ? one : !one;
}

// The text file's bytes for a text: UTF-16LE.
std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::vector<GlyphLayout> everyLayout() {
    std::vector<GlyphLayout> layouts;
    for (ScanLayout scan : {ScanLayout::Rows, ScanLayout::Columns, ScanLayout::Pages}) {
        for (BitOrder order : {BitOrder::Msb, BitOrder::Lsb}) {
            for (Ink ink : {Ink::One, Ink::Zero}) {
                layouts.push_back({scan, order, ink});
            }
        }
    }
    return layouts;
}

std::string describe(const GlyphLayout& l) {
    return std::to_string(int(l.scan)) + "/" + std::to_string(int(l.bitOrder)) + "/" +
           std::to_string(int(l.ink));
}

TEST(GlyphLayoutTest, SizesAndLines) {
    struct Case {
        ScanLayout scan;
        int w, h;
        std::size_t size, lineBytes;
    };
    const Case cases[] = {
        {ScanLayout::Rows, 13, 11, 22, 2},    {ScanLayout::Columns, 13, 11, 26, 2},
        {ScanLayout::Pages, 13, 11, 26, 13},  {ScanLayout::Rows, 24, 24, 72, 3},
        {ScanLayout::Columns, 24, 24, 72, 3}, {ScanLayout::Pages, 9, 17, 27, 9},
        {ScanLayout::Rows, 0, 8, 0, 0},       {ScanLayout::Pages, 8, 0, 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(laidOutSize(c.scan, c.w, c.h), c.size) << c.w << "x" << c.h;
        EXPECT_EQ(laidOutLineBytes(c.scan, c.w, c.h), c.lineBytes) << c.w << "x" << c.h;
    }
    EXPECT_EQ(defaultBitOrder(ScanLayout::Rows), BitOrder::Msb);
    EXPECT_EQ(defaultBitOrder(ScanLayout::Columns), BitOrder::Lsb);
    EXPECT_EQ(defaultBitOrder(ScanLayout::Pages), BitOrder::Lsb);
}

// A 9 × 9 glyph with one dot at (1, 0) and one at (8, 8), in every layout, byte for byte.
TEST(GlyphLayoutTest, TwoDotsByteForByte) {
    Bytes record(18, 0);
    record[0] = 0x40;  // (1, 0)
    record[17] = 0x80; // (8, 8)
    struct Case {
        GlyphLayout layout;
        Bytes expected;
    };
    auto with = [](std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint8_t>> set,
                   std::uint8_t fill = 0) {
        Bytes bytes(size, fill);
        for (auto [at, value] : set) {
            bytes[at] = value;
        }
        return bytes;
    };
    const Case cases[] = {
        {{ScanLayout::Rows, BitOrder::Msb, Ink::One}, with(18, {{0, 0x40}, {17, 0x80}})},
        {{ScanLayout::Rows, BitOrder::Lsb, Ink::One}, with(18, {{0, 0x02}, {17, 0x01}})},
        // Inverted, the bits past the width are blank too, that is 1: 0xFF then 0xFF for each row.
        {{ScanLayout::Rows, BitOrder::Msb, Ink::Zero},
         [] {
             Bytes b(18, 0xFF);
             b[0] = 0xBF;
             b[17] = 0x7F;
             return b;
         }()},
        // Pages of an inverted 9-row glyph: the 7 bits below the glyph in the second page are blank (1).
        {{ScanLayout::Pages, BitOrder::Lsb, Ink::Zero}, with(18, {{1, 0xFE}, {17, 0xFE}}, 0xFF)},
        {{ScanLayout::Columns, BitOrder::Msb, Ink::Zero}, with(18, {{2, 0x7F}, {17, 0x7F}}, 0xFF)},
        {{ScanLayout::Columns, BitOrder::Lsb, Ink::One}, with(18, {{2, 0x01}, {17, 0x01}})},
        {{ScanLayout::Columns, BitOrder::Msb, Ink::One}, with(18, {{2, 0x80}, {17, 0x80}})},
        {{ScanLayout::Pages, BitOrder::Lsb, Ink::One}, with(18, {{1, 0x01}, {17, 0x01}})},
        {{ScanLayout::Pages, BitOrder::Msb, Ink::One}, with(18, {{1, 0x80}, {17, 0x80}})},
    };
    for (const Case& c : cases) {
        Bytes out(laidOutSize(c.layout.scan, 9, 9));
        layOutGlyph(record, 9, 9, c.layout, out);
        EXPECT_EQ(out, c.expected) << describe(c.layout);
    }
}

// Every glyph of a 13 × 11 library goes through the binary file in every layout and reads back pixel for
// pixel; every bit outside the glyph is blank (the library layout copies its padding bits as they are).
TEST(GlyphLayoutTest, EveryGlyphOfA13x11LibraryRoundTripsInEveryLayout) {
    constexpr int w = 13;
    constexpr int h = 11;
    test::TempDir dir;
    test::TestLibrary lib(w, h);
    lib.write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    // U+0000 first: no source offers it, but a library has its record like every other.
    auto run = runExtraction(library, std::u16string(1, u'\0') + buildCharacterSet(ExtractSource::Unicode));
    ASSERT_TRUE(run.ok());
    ExtractionResult result = std::move(run).value();
    ASSERT_EQ(result.codes.size(), 65536u);
    std::vector<Bytes> records;
    for (char16_t code : result.codes) {
        records.push_back(lib.record(code));
    }

    for (const GlyphLayout& layout : everyLayout()) {
        result.layout = layout;
        ASSERT_TRUE(test::writeFormat("--bin", result, dir / "out.bin").ok());
        const Bytes file = test::readBytes(dir / "out.bin");
        const std::size_t size = laidOutSize(layout.scan, w, h);
        ASSERT_EQ(file.size(), result.codes.size() * size) << describe(layout);
        int wrong = 0;
        for (std::size_t i = 0; i < result.codes.size() && wrong < 5; ++i) {
            std::span<const std::uint8_t> glyph(file.data() + i * size, size);
            int inkBits = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const bool expected = recordInk(records[i], w, x, y);
                    if (laidOutInk(glyph, w, h, layout, x, y) != expected) {
                        ADD_FAILURE() << describe(layout) << " code " << int(result.codes[i]) << " at " << x
                                      << "," << y;
                        ++wrong;
                    }
                    inkBits += (expected == (layout.ink == Ink::One)) ? 1 : 0;
                }
            }
            if (!layout.isLibraryLayout()) {
                int setBits = 0;
                for (std::uint8_t b : glyph) {
                    setBits += std::popcount(b);
                }
                // With ink 0 the bits that hold no pixel are blank, that is set, too.
                const int padding = static_cast<int>(size * 8) - w * h;
                EXPECT_EQ(setBits, inkBits + (layout.ink == Ink::Zero ? padding : 0))
                    << describe(layout) << " code " << int(result.codes[i]);
            } else {
                EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), records[i].begin()));
            }
        }
    }
}

// The text of a laid-out result has one line per column (or page) and the laid-out bytes.
TEST(GlyphLayoutTest, TextFollowsTheLayout) {
    test::TempDir dir;
    test::TestLibrary lib(9, 9, test::leaveBlank);
    Bytes record(18, 0);
    record[0] = 0x40;
    lib.records[u'A'] = record;
    lib.write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    auto run = runExtraction(library, u"A", {}, {ScanLayout::Pages, BitOrder::Lsb, Ink::One});
    ASSERT_TRUE(run.ok());
    const std::u16string page0 = u"0x00,0x01,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\r\n";
    const std::u16string page1 = u"0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\r\n";
    EXPECT_EQ(run->text, u"//0041    A\r\n" + page0 + page1);

    relayOut(*run, {ScanLayout::Columns, BitOrder::Msb, Ink::One});
    std::u16string columns = u"//0041    A\r\n";
    for (int x = 0; x < 9; ++x) {
        columns += x == 1 ? u"0x80,0x00,\r\n" : u"0x00,0x00,\r\n";
    }
    EXPECT_EQ(run->text, columns);
    // The text file holds the same text as the result, in the result's layout.
    ASSERT_TRUE(test::writeFormat("--txt", *run, dir / "a.txt").ok());
    EXPECT_EQ(test::readWholeText(dir / "a.txt"), utf16le(columns));
    relayOut(*run, {});
    EXPECT_EQ(run->text, formatGlyphText(u'A', record, 9, 2));
    ASSERT_TRUE(test::writeFormat("--txt", *run, dir / "a.txt").ok());
    EXPECT_EQ(test::readWholeText(dir / "a.txt"), utf16le(run->text));
}

// Sorted, the binary file's index and records follow the entry values; the header gives the laid-out size.
TEST(GlyphLayoutTest, SortedBinaryFileFollowsItsIndex) {
    test::TempDir dir;
    test::TestLibrary lib(9, 9);
    lib.write(dir / "lib.bin");
    SelectedLibrary library;
    ASSERT_TRUE(selectLibrary(library, dir / "lib.bin").ok());
    // 啊 is B0A1 in GB2312 (entry 0xA1B0), 阿 is B0A2 (0xA2B0); A keeps 0x0041.
    auto run = runExtraction(library, u"阿A啊", {}, {ScanLayout::Columns, BitOrder::Lsb, Ink::One});
    ASSERT_TRUE(run.ok());
    FormatSettings settings;
    settings.index = IndexEncoding::Gb2312;
    settings.sorted = true;
    ASSERT_TRUE(test::writeFormat("--bin", *run, dir / "gb.bin", settings).ok());
    const Bytes file = test::readBytes(dir / "gb.bin");
    ASSERT_EQ(file.size(), 20u + 6 + 3 * 18);
    EXPECT_EQ(file[12], 18);
    EXPECT_EQ(Bytes(file.begin() + 20, file.begin() + 26), (Bytes{0x41, 0x00, 0xB0, 0xA1, 0xB0, 0xA2}));
    // A, 啊, 阿: selection positions 1, 2, 0, each laid out in columns.
    Bytes records;
    for (std::size_t at : {1, 2, 0}) {
        Bytes glyph(18);
        layOutGlyph(run->record(at), run->geometry.width, run->geometry.height, run->layout, glyph);
        records.insert(records.end(), glyph.begin(), glyph.end());
    }
    EXPECT_TRUE(std::equal(records.begin(), records.end(), file.begin() + 26));

    settings.index = IndexEncoding::Unicode;
    ASSERT_TRUE(test::writeFormat("--bin", *run, dir / "u.bin", settings).ok());
    const Bytes u = test::readBytes(dir / "u.bin");
    EXPECT_EQ(Bytes(u.begin() + 20, u.begin() + 26), (Bytes{0x41, 0x00, 0x4A, 0x55, 0x3F, 0x96}));
}

} // namespace
} // namespace quillet

// The PNG pictures of `quillet sheet`, decoded here with zlib: the size follows from the glyph size,
// the scale, the columns and the number of cells, and the glyphs' pixels are the library's dots.

#include "CliRun.h"
#include "ContactSheet.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace quillet::test {
namespace {

using interchange::GrayImage;

// PNG stores its numbers with the highest byte first. Each byte is widened before the shift, since
// shifting a byte of 0x80 or more by 24 would not fit a signed int.
std::uint32_t readU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
           (std::uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

// Decodes the PNGs this program writes (8-bit grey, filter 0); fails the test on anything else.
GrayImage decodePng(const std::vector<std::uint8_t>& png) {
    GrayImage image;
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(png.size() > 8 && std::equal(std::begin(signature), std::end(signature), png.begin()));
    std::vector<std::uint8_t> packed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 bytes
    // besides its data. The walk starts behind the 8-byte signature.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = readU32(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::uint8_t* data = png.data() + at + 8;
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the length + 4.
        const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, length + 4);
        EXPECT_EQ(readU32(png, at + 8 + length), crc) << type;
        if (type == "IHDR") {
            image.width = static_cast<int>(readU32(png, at + 8));
            image.height = static_cast<int>(readU32(png, at + 12));
            // Bytes 8 and 9 of IHDR are the bit depth and the colour type; 8 and 0 mean one grey
            // byte per pixel, which the row arithmetic below relies on.
            EXPECT_EQ(data[8], 8);
            EXPECT_EQ(data[9], 0);
        } else if (type == "IDAT") {
            // A picture may be split over several IDAT chunks that form one zlib stream, so the
            // parts are joined before anything is unpacked.
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    // Each row is preceded by one filter byte: a picture 57 pixels wide has rows of 58 bytes.
    const std::size_t stride = static_cast<std::size_t>(image.width) + 1;
    std::vector<std::uint8_t> raw(stride * static_cast<std::size_t>(image.height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The buffer has exactly the size the header implies. Too much data makes uncompress fail, and
    // too little shows in rawSize.
    EXPECT_EQ(uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    for (int y = 0; y < image.height; ++y) {
        // Filter 0 means that the row's bytes are the pixels themselves, so they can be copied
        // without undoing a prediction.
        EXPECT_EQ(raw[static_cast<std::size_t>(y) * stride], 0);
        image.pixels.insert(image.pixels.end(), raw.begin() + static_cast<std::ptrdiff_t>(y * stride + 1),
                            raw.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
    }
    return image;
}

// Every dot of the glyph covers scale × scale pixels at (left, top): black for ink, white otherwise.
void expectGlyphAt(const GrayImage& image, const GlyphBitmap& glyph, int left, int top, int scale) {
    for (int y = 0; y < glyph.height() * scale; ++y) {
        for (int x = 0; x < glyph.width() * scale; ++x) {
            // The integer division maps each block of pixels to its dot: at scale 3 the pixels 0
            // to 2 show dot 0 and 3 to 5 show dot 1.
            const std::uint8_t expected = glyph.dot(x / scale, y / scale) ? 0x00 : 0xFF;
            ASSERT_EQ(image.at(left + x, top + y), expected) << "pixel " << x << "," << y;
        }
    }
}

// The options go to the command; scale, columns and cells state what those options or the defaults
// amount to, for sheetLayout. The image size is worked out by hand, so it checks the command and
// the layout independently.
struct SheetCase {
    int width;
    int height;
    std::vector<std::string> options;
    int scale;
    int columns;
    std::size_t cells;
    int imageWidth;
    int imageHeight;
};

TEST(SheetCommandTest, SizeFollowsFromTheArgumentsAndGlyphsMatchTheLibrary) {
    TempDir dir;
    // Glyphs only from U+0100 on (pattern records): the default sheet is the first 256 of them.
    for (const SheetCase& c : {
             // 16 × 16 at scale 2: box 34, label 15 → pitch 38 × (34 + 2 + 5 + 4) = 45; 10 cells in 4
             // columns.
             SheetCase{16,
                       16,
                       {"--range", "0100-0109", "--scale", "2", "--columns", "4"},
                       2,
                       4,
                       10,
                       4 * 38,
                       3 * 45},
             // 8 × 8 at scale 1: the label (15) is wider than the box (10): pitch 19 × (10 + 2 + 5 + 4) = 21.
             SheetCase{8, 8, {"--range", "0100-0101,0200"}, 1, 16, 3, 3 * 19, 21},
             // 24 × 24 at scale 4, default range and columns: 256 cells, 16 × 16 of 102 × (98 + 2 + 10 + 4).
             SheetCase{24, 24, {"--scale", "4"}, 4, 16, 256, 16 * 102, 16 * 114},
         }) {
        // Codes below U+0100 are left without a pattern, so a sheet without --range has to pass
        // over them and start at U+0100.
        TestLibrary library(c.width, c.height, [](char16_t code, std::span<std::uint8_t> record) {
            if (code >= 0x100) {
                fillWithPattern(code, record);
            }
        });
        library.write(dir / "lib.bin");
        std::vector<std::string> args = {"sheet", (dir / "lib.bin").string(), "-o", (dir / "s.png").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const cli::RunResult run = cli::run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const GrayImage image = decodePng(readBytes(dir / "s.png"));
        // In the first case ten cells in four columns need three rows: 4 × 38 = 152 by 3 × 45 =
        // 135 pixels.
        EXPECT_EQ(image.width, c.imageWidth);
        EXPECT_EQ(image.height, c.imageHeight);

        const int scale = c.scale;
        const auto layout = interchange::sheetLayout(c.width, c.height, scale, c.columns, c.cells);
        // The layout must agree with the hand-worked width before its positions are used to find
        // pixels in the picture.
        ASSERT_EQ(layout.imageWidth, c.imageWidth);
        // The second cell holds U+0101 in every case; its outline is light grey all round.
        const GlyphBitmap glyph(c.width, c.height, library.record(0x101));
        expectGlyphAt(image, glyph, layout.glyphX(1), layout.glyphY(1), scale);
        // The outline lies just outside the glyph: one pixel before its top left corner, and at
        // the first pixel past its bottom right one. A 16-dot glyph at scale 2 covers offsets 0 to
        // 31, so that pixel is at 32.
        EXPECT_EQ(image.at(layout.glyphX(1) - 1, layout.glyphY(1) - 1), interchange::kOutlineLevel);
        EXPECT_EQ(image.at(layout.glyphX(1) + c.width * scale, layout.glyphY(1) + c.height * scale),
                  interchange::kOutlineLevel);
        // The label under it has ink.
        int labelInk = 0;
        // The label's area is 15 × 5 dots, each labelScale pixels wide and high. Any pixel at the
        // label's level counts; the shapes of the digits are not checked.
        for (int y = 0; y < 5 * layout.labelScale; ++y) {
            for (int x = 0; x < 15 * layout.labelScale; ++x) {
                labelInk += image.at(layout.labelX(1) + x, layout.labelY(1) + y) == interchange::kLabelLevel;
            }
        }
        EXPECT_GT(labelInk, 0);
    }
}

TEST(SheetCommandTest, TextLineIsTheGlyphsSideBySide) {
    TempDir dir;
    TestLibrary library(16, 16, fillWithPattern);
    library.write(dir / "lib.bin");
    const cli::RunResult run = cli::run({"sheet", (dir / "lib.bin").string(), "--text", "字体测试", "--scale",
                                         "3", "-o", (dir / "t.png").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const GrayImage image = decodePng(readBytes(dir / "t.png"));
    // A text line has no outlines, gaps or labels, so the size is just the glyphs: 4 × 16 × 3 =
    // 192 by 48 pixels.
    EXPECT_EQ(image.width, 4 * 16 * 3);
    EXPECT_EQ(image.height, 16 * 3);
    std::size_t i = 0;
    for (char16_t code : std::u16string(u"字体测试")) {
        SCOPED_TRACE(i);
        // Each glyph is 16 × 3 = 48 pixels wide, so glyph i starts at i × 48. The increment comes
        // after SCOPED_TRACE has recorded the index.
        expectGlyphAt(image, GlyphBitmap(16, 16, library.record(code)), static_cast<int>(i++) * 48, 0, 3);
    }
}

TEST(SheetCommandTest, RefusesBadArguments) {
    TempDir dir;
    TestLibrary(8, 8).write(dir / "lib.bin");
    const std::string lib = (dir / "lib.bin").string();
    const std::string out = (dir / "s.png").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* told;
    };
    // Arguments that are wrong in themselves exit with 2. The last two are well formed and fail
    // later, with 1: 65536 cells in 16 columns make 4096 rows, each over 256 pixels high at scale
    // 32, and the other library does not exist.
    for (const Case& c : {
             Case{{"sheet", lib}, 2, "需要 -o"},
             Case{{"sheet", lib, "-o", out, "--scale", "0"}, 2, "--scale 应为 1-32"},
             Case{{"sheet", lib, "-o", out, "--columns", "x"}, 2, "--columns 应为 1-256"},
             Case{{"sheet", lib, "-o", out, "--range", "0041", "--text", "A"}, 2, "只能选一个"},
             Case{{"sheet", lib, "-o", out, "--range", "0000-FFFF", "--scale", "32"}, 1, "图片过大"},
             Case{{"sheet", (dir / "missing.bin").string(), "-o", out}, 1, "无法打开文件"},
         }) {
        const cli::RunResult r = cli::run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    }
    // The cases that name an output share this path, so one check after the loop shows that none
    // of them left a picture behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace
} // namespace quillet::test

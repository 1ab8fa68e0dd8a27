/*
 * Pins down the byte layout of a glyph library: a 140-byte header followed by 65536 equally sized
 * glyph records, one for each 16-bit code. The size and offset arithmetic is checked against
 * worked figures. For the header, a GlyphParams is filled with recognisable bytes, and each field
 * is then looked for at its fixed little-endian position. The same parameters also make the round
 * trip through encode and decode, so a change to that helper reaches both tests.
 */
#include "LibraryHeader.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct GeometryCase {
    int width;
    int height;
    unsigned bytesPerRow;
    unsigned glyphSize;
    std::uint64_t fileSize;
};

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

// For 17 by 20, a row rounds up to (17 + 7) / 8 = 3 bytes, a record takes 3 * 20 = 60, and the
// file 140 + 65536 * 60 = 3'932'300.
TEST_P(GeometryTest, RowRecordAndFileSizes) {
    const GeometryCase& c = GetParam();
    EXPECT_EQ(calcBytesPerRow(c.width), c.bytesPerRow);
    EXPECT_EQ(calcGlyphSize(c.width, c.height), c.glyphSize);
    EXPECT_EQ(libraryFileSize(calcGlyphSize(c.width, c.height)), c.fileSize);
}

// A zero side leaves just the 140 header bytes; -1 counts as 255, hence 32 bytes a row.
INSTANTIATE_TEST_SUITE_P(
    Sizes, GeometryTest,
    ::testing::Values(GeometryCase{24, 24, 3, 72, 4'718'732}, GeometryCase{16, 16, 2, 32, 2'097'292},
                      GeometryCase{64, 64, 8, 512, 33'554'572}, GeometryCase{17, 20, 3, 60, 3'932'300},
                      GeometryCase{8, 16, 1, 16, 1'048'716}, GeometryCase{1, 1, 1, 1, 65'676},
                      GeometryCase{0, 24, 0, 0, 140}, GeometryCase{24, 0, 3, 0, 140},
                      // Only the low 8 bits of each size count.
                      GeometryCase{264, 24, 1, 24, 140 + 65536ull * 24}, GeometryCase{256, 256, 0, 0, 140},
                      GeometryCase{255, 255, 32, 8160, 140 + 65536ull * 8160},
                      GeometryCase{-1, 2, 32, 64, 140 + 65536ull * 64}));

TEST(GlyphOffsetTest, RecordPositions) {
    // 0x5B57 is 23383, and 140 + 23383 * 72 = 1'683'716.
    EXPECT_EQ(glyphOffset(0x5B57, 72), 1'683'716u);
    EXPECT_EQ(glyphOffset(0, 72), 140u);
    EXPECT_EQ(glyphOffset(0xFFFF, 0), 140u);
    EXPECT_EQ(glyphOffset(0xFFFF, 512), 140u + 65535u * 512u);
}

// Neighbouring bytes differ, so a swapped field or a reversed byte order shows up. The row and
// record sizes are set by hand and don't match the width and height: the header must carry them as
// given, not derive them again.
GlyphParams distinctParams() {
    GlyphParams p;
    p.width = 0x04030201;
    p.height = 0x08070605;
    p.xOffset = -2;
    p.yOffset = 0x100F0E0D;
    p.bytesPerRow = 0x14131211;
    p.glyphSize = 0x18171615;
    for (int i = 0; i < 16; ++i) {
        p.reserved[i] = static_cast<std::uint8_t>(0x20 + i);
    }
    p.scanMode = 0x34333231;
    LogFontW& f = p.logFont;
    f.lfHeight = -21;
    f.lfWidth = 0x3C3B3A39;
    f.lfEscapement = 0x403F3E3D;
    f.lfOrientation = 0x44434241;
    f.lfWeight = 700;
    f.lfItalic = 0x45;
    f.lfUnderline = 0x46;
    f.lfStrikeOut = 0x47;
    f.lfCharSet = 0x48;
    f.lfOutPrecision = 0x49;
    f.lfClipPrecision = 0x4A;
    f.lfQuality = 0x4B;
    f.lfPitchAndFamily = 0x4C;
    // No unit is zero, so the name fills the array without a terminator and encoding must copy all
    // 32 units.
    for (int i = 0; i < 32; ++i) {
        f.lfFaceName[i] = static_cast<char16_t>(0x5B00 + i);
    }
    return p;
}

std::uint32_t le32(const HeaderBytes& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24
    // doesn't fit a signed int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

TEST(LibraryHeaderTest, EveryFieldAtItsOffset) {
    const GlyphParams p = distinctParams();
    const HeaderBytes b = makeLibraryHeader(p);
    EXPECT_EQ(b[0], 'U');
    EXPECT_EQ(b[1], 'N');
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(le32(b, 4), 0x04030201u);
    EXPECT_EQ(le32(b, 8), 0x08070605u);
    EXPECT_EQ(le32(b, 12), 0xFFFFFFFEu);
    EXPECT_EQ(le32(b, 16), 0x100F0E0Du);
    EXPECT_EQ(le32(b, 20), 0x14131211u);
    EXPECT_EQ(le32(b, 24), 0x18171615u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b[28 + i], 0x20 + i);
    }
    EXPECT_EQ(le32(b, 44), 0x34333231u);
    EXPECT_EQ(le32(b, 48), static_cast<std::uint32_t>(-21));
    EXPECT_EQ(le32(b, 52), 0x3C3B3A39u);
    EXPECT_EQ(le32(b, 56), 0x403F3E3Du);
    EXPECT_EQ(le32(b, 60), 0x44434241u);
    EXPECT_EQ(le32(b, 64), 700u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(b[68 + i], 0x45 + i);
    }
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(b[76 + 2 * i], i);
        EXPECT_EQ(b[77 + 2 * i], 0x5B);
    }
}

TEST(LibraryHeaderTest, DecodeInvertsEncode) {
    LibraryHeader h;
    // Non-zero third and fourth bytes show that decode keeps them, where makeLibraryHeader writes
    // zeros.
    h.signature = {'U', 'N', 7, 9};
    h.params = distinctParams();
    const HeaderBytes bytes = h.encode();
    EXPECT_EQ(LibraryHeader::decode(bytes), h);
    EXPECT_EQ(LibraryHeader::decode(bytes).encode(), bytes);
}

TEST(LibraryHeaderTest, HeaderTestLooksAtTheFirstTwoBytesOnly) {
    HeaderBytes b{};
    b[0] = 'U';
    b[1] = 'N';
    b[2] = 0xFF;
    EXPECT_TRUE(isLibraryHeader(b));
    b[1] = 'n';
    EXPECT_FALSE(isLibraryHeader(b));
    b = {};
    b[0] = 'N';
    b[1] = 'U';
    EXPECT_FALSE(isLibraryHeader(b));
}

TEST(LogFontTest, FaceNameKeepsRoomForItsTerminator) {
    LogFontW f;
    f.setFaceName(u"宋体");
    EXPECT_EQ(f.faceName(), u"宋体");
    f.setFaceName(std::u16string(40, u'x'));
    EXPECT_EQ(f.faceName().size(), 31u);
    EXPECT_EQ(f.lfFaceName[31], u'\0');
}

TEST(GlyphParamsTest, SetSizeDerivesRowAndRecord) {
    GlyphParams p;
    p.setSize(17, 20);
    EXPECT_EQ(p.bytesPerRow, 3u);
    EXPECT_EQ(p.glyphSize, 60u);
}

} // namespace
} // namespace quillet

/*
 * Checks the conversion between code page 936 bytes and UTF-16 units, and the GB2312 values built
 * on it. Hand-picked cases fix the behaviour for single bytes, broken pairs, private-use cells and
 * substitutes, while loops over the code area check round trips. One test compares the table with
 * the system's iconv and checks the order in which private-use characters fill the gaps. CP936
 * codes hold the lead byte high and GB2312 values hold it low, so the two must not be mixed.
 */
#include "CodePage936.h"
#include "Gb2312.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Takes a vector by value so that a case can be written as a braced list of bytes.
std::u16string decode(std::vector<std::uint8_t> bytes) {
    return decodeCp936(bytes);
}

struct PairCase {
    std::uint8_t lead;
    std::uint8_t trail;
    char16_t unit;
};

TEST(CodePage936Test, DecodesDoubleByteCodes) {
    // The private-use rows sit at the edges of each area. AAA1 to AFFE is 6 rows of 94 cells, 564
    // or 0x234 in all, so it runs from U+E000 to U+E233 and F8A1 continues at U+E234.
    const PairCase cases[] = {
        {0xB0, 0xA1, u'啊'},
        {0xA1, 0xA1, 0x3000},
        {0xA1, 0xA4, 0x00B7},
        {0xA1, 0xAA, 0x2014},
        {0xA1, 0xB0, 0x201C},
        {0xF7, 0xFE, 0x9F44},
        {0x81, 0x40, u'丂'},
        {0xFE, 0x4F, 0xFA29},
        // The user-defined areas and the cells GBK leaves empty, in private use.
        {0xAA, 0xA1, 0xE000},
        {0xAF, 0xFE, 0xE233},
        {0xF8, 0xA1, 0xE234},
        {0xFE, 0xFE, 0xE4C5},
        {0xA1, 0x40, 0xE4C6},
        {0xA7, 0xA0, 0xE765},
        {0xA2, 0xAB, 0xE766},
        {0xA2, 0xE3, 0xE76C},
        {0xA6, 0xD9, 0xE78D},
        {0xA6, 0xDF, 0xE793},
        {0xA6, 0xEC, 0xE794},
        {0xA6, 0xED, 0xE795},
        {0xA6, 0xF3, 0xE796},
        {0xA8, 0xBC, 0xE7C7},
        {0xA8, 0xBF, 0xE7C8},
    };
    for (const PairCase& c : cases) {
        EXPECT_EQ(decode({c.lead, c.trail}), std::u16string(1, c.unit))
            << std::hex << int(c.lead) << " " << int(c.trail);
    }
}

TEST(CodePage936Test, DecodesSingleBytesAndBrokenPairs) {
    // Bytes are paired from left to right without looking ahead: 81 81 40 is the pair 81 81 and
    // then '@', not a stray 81 and the pair 81 40. Strings that hold a zero unit are given a
    // length, since the constructor would otherwise stop at it.
    const std::pair<std::vector<std::uint8_t>, std::u16string> cases[] = {
        {{0x41, 0x42}, u"AB"},
        {{0x00, 0x7F}, std::u16string(u"\0\x7F", 2)},
        {{0x80}, u"€"},
        {{0xFF}, u"\xF8F5"},
        {{0xB0, 0xA1, 0x41}, u"啊A"},
        {{}, u""},
        // A lead byte without a trail byte is '?', and the byte after it counts on its own.
        {{0x81}, u"?"},
        {{0x81, 0x20}, u"? "},
        {{0x81, 0x7F}, u"?\x7F"},
        {{0xB0, 0xFF}, u"?\xF8F5"},
        {{0xB0, 0x00}, std::u16string(u"?\0", 2)},
        {{0x81, 0x81, 0x40}, u"\x4E96@"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(decodeCp936(bytes), text);
    }
}

TEST(CodePage936Test, EncodesOneUnit) {
    // Best fit works in one direction: U+00C0 encodes to A8 A4, which is the code of à, so
    // decoding does not bring À back. This is why the round trip below starts from bytes and not
    // from characters.
    const std::pair<char16_t, std::vector<std::uint8_t>> cases[] = {
        {u'A', {0x41}},
        {0x0000, {0x00}},
        {u'€', {0x80}},
        {0xF8F5, {0xFF}},
        {u'啊', {0xB0, 0xA1}},
        {u'丂', {0x81, 0x40}},
        {0xE000, {0xAA, 0xA1}},
        {0xE4C6, {0xA1, 0x40}},
        // Best fit: the code page lacks these, Windows substitutes a look-alike.
        {0x00C0, {0xA8, 0xA4}},
        {0x00B2, {0x32}},
        // Nothing fits: the default character.
        {0x0E01, {0x3F}},
        {0xD800, {0x3F}},
        {0xDFFF, {0x3F}},
        {0xFFFF, {0x3F}},
    };
    for (const auto& [unit, bytes] : cases) {
        EXPECT_EQ(encodeCp936(unit), bytes) << std::hex << int(unit);
    }
}

// Every double-byte code decodes to a character that encodes back to the same two bytes.
TEST(CodePage936Test, EveryDoubleByteCodeRoundTrips) {
    // 126 lead bytes with 190 trail bytes each make 23940 codes. Since each must come back as
    // itself, no two of them can share a character.
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            std::u16string text = decode({std::uint8_t(lead), std::uint8_t(trail)});
            // A pair taken as broken would give '?' and a second unit, so the size is checked
            // before the first unit is used.
            ASSERT_EQ(text.size(), 1u);
            ASSERT_EQ(cp936Code(text[0]), lead << 8 | trail) << std::hex << lead << " " << trail;
        }
    }
}

// An independent check of the built-in table: glibc's CP936 converter knows the GBK characters, and the
// codes it lacks are the private-use characters U+E000.. handed out in a fixed order: the user-defined
// areas AAA1-AFFE, F8A1-FEFE and A140-A7A0, then the remaining empty cells in code order.
TEST(CodePage936Test, AgreesWithGbkAndAssignsPrivateUseInOrder) {
    // Naming the byte order keeps iconv from writing a byte-order mark and fixes the order in
    // which the two output bytes are put together below.
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc's CP936 converter is not installed";
    // Gives a character only if iconv turns the pair into exactly one UTF-16 unit. Anything else
    // counts as a cell that the converter lacks.
    auto gbk = [&](std::uint8_t lead, std::uint8_t trail) -> std::optional<char16_t> {
        char in[2] = {char(lead), char(trail)};
        char out[8] = {};
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = 2;
        std::size_t outLeft = sizeof out;
        // Puts the converter back in its initial state, so a pair that failed cannot affect the
        // next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // One unit takes 2 of the 8 output bytes, so 6 must be left.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || outLeft != sizeof out - 2) {
            return std::nullopt;
        }
        // The casts keep a negative char from spreading its sign bits into the other byte. For 啊
        // the bytes 4A 55 give 0x554A.
        return char16_t(std::uint8_t(out[0]) | std::uint8_t(out[1]) << 8);
    };
    auto isTrail = [](unsigned t) { return t != 0x7F; };

    char16_t nextPrivate = 0xE000;
    // Walks one area in code order and takes the next private-use character for each cell.
    // ASSERT_EQ evaluates its arguments once, so the increment inside it is counted once. A failed
    // assertion leaves this lambda but not the test around it.
    auto expectPrivate = [&](unsigned leadFirst, unsigned leadLast, unsigned trailFirst, unsigned trailLast) {
        for (unsigned lead = leadFirst; lead <= leadLast; ++lead) {
            for (unsigned trail = trailFirst; trail <= trailLast; ++trail) {
                if (isTrail(trail)) {
                    ASSERT_FALSE(gbk(std::uint8_t(lead), std::uint8_t(trail)).has_value());
                    ASSERT_EQ(decode({std::uint8_t(lead), std::uint8_t(trail)}),
                              std::u16string(1, nextPrivate++))
                        << std::hex << lead << " " << trail;
                }
            }
        }
    };
    // The order of these calls is part of the check, because the counter runs on through all
    // three: 564, 658 and 672 cells bring it to U+E766, where the remaining gaps begin.
    expectPrivate(0xAA, 0xAF, 0xA1, 0xFE);
    expectPrivate(0xF8, 0xFE, 0xA1, 0xFE);
    expectPrivate(0xA1, 0xA7, 0x40, 0xA0);
    // Must cover the same cells as the three calls above. A cell missed here would be checked
    // again and would move the counter for all later gaps.
    auto inUserArea = [](unsigned lead, unsigned trail) {
        return (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1) || (lead >= 0xF8 && trail >= 0xA1) ||
               (lead >= 0xA1 && lead <= 0xA7 && trail <= 0xA0);
    };
    int gbkCells = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (!isTrail(trail) || inUserArea(lead, trail)) {
                continue;
            }
            std::u16string ours = decode({std::uint8_t(lead), std::uint8_t(trail)});
            if (std::optional<char16_t> theirs = gbk(std::uint8_t(lead), std::uint8_t(trail))) {
                ++gbkCells;
                ASSERT_EQ(ours, std::u16string(1, *theirs)) << std::hex << lead << " " << trail;
            } else {
                // The gaps are met in code order, so one cell wrongly filled or left empty shows
                // up at the first place where the sequence shifts.
                ASSERT_EQ(ours, std::u16string(1, nextPrivate++)) << std::hex << lead << " " << trail;
            }
        }
    }
    iconv_close(cd);
    // U+E865 is one past the last character given out: 1894 in the three areas and 255 in the
    // other gaps. The 23940 double-byte cells less those 2149 leave the 21791 checked against
    // iconv.
    EXPECT_EQ(nextPrivate, 0xE865);
    EXPECT_EQ(gbkCells, 21791);
}

TEST(Gb2312Test, CodeValuesHoldTheLeadByteLow) {
    // The value 0xA1B0 stands for the bytes B0 A1. Swapped, 0xB0A1 stands for A1 B0, a different
    // and equally valid character, so a mix-up of byte order would not show as an error.
    EXPECT_EQ(gb2312ToUnicode(0xA1B0), u'啊');
    EXPECT_EQ(gb2312ToUnicode(0xB0A1), 0x201C);
    EXPECT_EQ(gb2312ToUnicode(0xA1A1), 0x3000);
    EXPECT_EQ(gb2312ToUnicode(0x4241), u'A'); // two single bytes: the first one counts
    // The bytes are 81 00, and 00 cannot be a trail byte, so the lead byte alone becomes '?'.
    EXPECT_EQ(gb2312ToUnicode(0x0081), u'?');
    EXPECT_EQ(gb2312ToText(0xA1B0), u"啊");
    // Unlike gb2312ToUnicode, the text form keeps both single bytes. In the next case the low byte
    // is zero and still comes first.
    EXPECT_EQ(gb2312ToText(0x4241), u"AB");
    EXPECT_EQ(gb2312ToText(0x4100), std::u16string(u"\0A", 2));

    // A value comes back only when the unit encodes to two bytes with the lead no higher than F7
    // and the trail at least A1. U+9F44 encodes to F7 FE and so gives 0xFEF7, the last cell of the
    // area.
    const std::pair<char16_t, std::optional<std::uint16_t>> cases[] = {
        {u'啊', 0xA1B0},        {0x3000, 0xA1A1},       {0x9F44, 0xFEF7},
        {0xE000, 0xA1AA}, // the user-defined rows pass the test
        {u'A', std::nullopt},   {u'€', std::nullopt},   {u'丂', std::nullopt}, // single byte, trail < A1
        {0xE234, std::nullopt},                                                // lead F8
        {0xE4C6, std::nullopt},                                                // A1 40
        {0x0E01, std::nullopt}, {0xD800, std::nullopt},                        // encodes as '?'
        {0x00C0, 0xA4A8},                                                      // best fit: À encodes as à
    };
    for (const auto& [unit, value] : cases) {
        EXPECT_EQ(unicodeToGb2312(unit), value) << std::hex << int(unit);
    }
}

// The GB2312 area converts both ways without loss.
TEST(Gb2312Test, BothDirectionsAgreeOverTheWholeArea) {
    // These bounds are the ones unicodeToGb2312 accepts: 87 lead bytes by 94 trail bytes, 8178
    // values. They include cells that decode to private use, such as AA A1. A refused unit gives
    // an empty optional, which does not equal any value.
    for (unsigned lead = 0xA1; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            const auto value = std::uint16_t(trail << 8 | lead);
            ASSERT_EQ(unicodeToGb2312(gb2312ToUnicode(value)), value) << std::hex << value;
        }
    }
}

} // namespace
} // namespace quillet

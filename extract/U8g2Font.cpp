#include "U8g2Font.h"

#include "CodeText.h"
#include "OutputText.h"

#include <algorithm>
#include <array>

namespace quillet {

namespace {

// Bits appended least significant first, as u8g2's decoder reads them.
class BitWriter {
public:
    void put(unsigned value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (m_bit == 0) {
                m_bytes.push_back(0);
            }
            if ((value >> i) & 1u) {
                m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (1u << m_bit));
            }
            m_bit = (m_bit + 1) % 8;
        }
    }
    // A signed value as the decoder reads one: the unsigned field minus 2^(bits-1).
    void putSigned(int value, int bits) { put(static_cast<unsigned>(value + (1 << (bits - 1))), bits); }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_bit = 0;
};

// A glyph's box in the decoder's terms: x from the pen, y of its bottom row above the base line
// (negative below it), and its dots.
struct Box {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    int advance = 0;
    std::vector<bool> dots; // row by row
};

Box boxOf(const FontModel& model, const FontGlyph& glyph) {
    Box box;
    box.advance = glyph.advance;
    const InkBox& ink = glyph.ink;
    if (ink.empty()) {
        return box; // blank: the decoder draws nothing for a box of width 0
    }
    box.width = ink.width;
    box.height = ink.height;
    box.x = ink.left;
    box.y = model.baseline() - 1 - ink.bottom();
    box.dots = model.inkDots(glyph);
    return box;
}

int unsignedBits(int largest) {
    int bits = 1;
    while ((1 << bits) <= largest) {
        ++bits;
    }
    return bits;
}

int signedBits(int low, int high) {
    int bits = 2;
    while (low < -(1 << (bits - 1)) || high >= (1 << (bits - 1))) {
        ++bits;
    }
    return bits;
}

// The run-length pairs of a box's dots: (blank, ink) with each length below 2^bits0 and 2^bits1.
std::vector<std::pair<unsigned, unsigned>> runPairs(const std::vector<bool>& dots, int bits0, int bits1) {
    const unsigned max0 = (1u << bits0) - 1;
    const unsigned max1 = (1u << bits1) - 1;
    std::vector<std::pair<unsigned, unsigned>> pairs;
    std::size_t i = 0;
    while (i < dots.size()) {
        unsigned blank = 0;
        while (i < dots.size() && !dots[i]) {
            ++blank;
            ++i;
        }
        unsigned ink = 0;
        while (i < dots.size() && dots[i]) {
            ++ink;
            ++i;
        }
        while (blank > max0) {
            pairs.emplace_back(max0, 0);
            blank -= max0;
        }
        pairs.emplace_back(blank, std::min(ink, max1));
        ink -= std::min(ink, max1);
        while (ink > 0) {
            pairs.emplace_back(0, std::min(ink, max1));
            ink -= std::min(ink, max1);
        }
    }
    return pairs;
}

struct Fields {
    int bits0 = 0, bits1 = 0, width = 0, height = 0, x = 0, y = 0, advance = 0;
};

std::vector<std::uint8_t> glyphBits(const Box& box, const Fields& f) {
    BitWriter out;
    out.put(static_cast<unsigned>(box.width), f.width);
    out.put(static_cast<unsigned>(box.height), f.height);
    out.putSigned(box.x, f.x);
    out.putSigned(box.y, f.y);
    out.putSigned(box.advance, f.advance);
    const auto pairs = runPairs(box.dots, f.bits0, f.bits1);
    for (std::size_t i = 0; i < pairs.size();) {
        out.put(pairs[i].first, f.bits0);
        out.put(pairs[i].second, f.bits1);
        std::size_t next = i + 1;
        while (next < pairs.size() && pairs[next] == pairs[i]) {
            out.put(1, 1);
            ++next;
        }
        out.put(0, 1);
        i = next;
    }
    return out.bytes();
}

std::size_t totalBits(const std::vector<Box>& boxes, int bits0, int bits1) {
    std::size_t bits = 0;
    for (const Box& box : boxes) {
        const auto pairs = runPairs(box.dots, bits0, bits1);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            bits += (i > 0 && pairs[i] == pairs[i - 1]) ? 1 : static_cast<std::size_t>(bits0 + bits1 + 1);
        }
    }
    return bits;
}

constexpr std::size_t kHeaderBytes = 23;
constexpr std::size_t kGlyphsPerLookupBlock = 101;

void putWord(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// The field widths for the font's boxes: the fewest that hold every value, and the run-length widths
// that give the fewest bits over the range u8g2's own converter tries.
Fields fieldsFor(const std::vector<Box>& boxes) {
    int maxWidth = 0, maxHeight = 0, lowX = 0, highX = 0, lowY = 0, highY = 0, lowAdvance = 0,
        highAdvance = 0;
    for (const Box& b : boxes) {
        maxWidth = std::max(maxWidth, b.width);
        maxHeight = std::max(maxHeight, b.height);
        lowX = std::min(lowX, b.x);
        highX = std::max(highX, b.x);
        lowY = std::min(lowY, b.y);
        highY = std::max(highY, b.y);
        lowAdvance = std::min(lowAdvance, b.advance);
        highAdvance = std::max(highAdvance, b.advance);
    }
    Fields f;
    f.width = unsignedBits(maxWidth);
    f.height = unsignedBits(maxHeight);
    f.x = signedBits(lowX, highX);
    f.y = signedBits(lowY, highY);
    f.advance = signedBits(lowAdvance, highAdvance);
    std::size_t fewest = SIZE_MAX;
    for (int bits0 = 2; bits0 <= 8; ++bits0) {
        for (int bits1 = 2; bits1 <= 6; ++bits1) {
            const std::size_t bits = totalBits(boxes, bits0, bits1);
            if (bits < fewest) {
                fewest = bits;
                f.bits0 = bits0;
                f.bits1 = bits1;
            }
        }
    }
    return f;
}

// The 23-byte header but the three search starts, which the glyph lists fill in.
std::vector<std::uint8_t> headerBytes(const FontModel& model, const std::vector<char16_t>& codes,
                                      const std::vector<Box>& boxes, const Fields& f) {
    const int height = model.lineHeight();
    const int descent = model.descent();
    // Ascent and descent of a reference glyph's ink; the cell's where the font does not hold it.
    const auto boxOfCode = [&](char16_t code) -> const Box* {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] == code && boxes[i].width > 0) {
                return &boxes[i];
            }
        }
        return nullptr;
    };
    const Box* capitalA = boxOfCode(u'A');
    const Box* g = boxOfCode(u'g');
    const Box* parenthesis = boxOfCode(u'(');
    const int ascentA = capitalA ? capitalA->height + capitalA->y : model.baseline();
    const int descentG = g ? g->y : -descent;
    const int ascentPara = parenthesis ? parenthesis->height + parenthesis->y : ascentA;
    const int descentPara = parenthesis ? parenthesis->y : descentG;
    const auto signedByte = [](int value) {
        return static_cast<std::uint8_t>(static_cast<std::int8_t>(value));
    };

    std::vector<std::uint8_t> out(kHeaderBytes, 0);
    out[0] = static_cast<std::uint8_t>(std::min<std::size_t>(codes.size(), 255));
    out[1] = 0; // proportional: every glyph its own box
    out[2] = static_cast<std::uint8_t>(f.bits0);
    out[3] = static_cast<std::uint8_t>(f.bits1);
    out[4] = static_cast<std::uint8_t>(f.width);
    out[5] = static_cast<std::uint8_t>(f.height);
    out[6] = static_cast<std::uint8_t>(f.x);
    out[7] = static_cast<std::uint8_t>(f.y);
    out[8] = static_cast<std::uint8_t>(f.advance);
    out[9] = static_cast<std::uint8_t>(model.geometry().width);
    out[10] = static_cast<std::uint8_t>(height);
    out[11] = 0;
    out[12] = signedByte(-descent);
    out[13] = signedByte(ascentA);
    out[14] = signedByte(descentG);
    out[15] = signedByte(ascentPara);
    out[16] = signedByte(descentPara);
    return out;
}

Error tooLarge(char16_t code) {
    return makeError(ErrorKind::Refused, formatCode(code) + " 的字形压缩后超过 254 字节, u8g2 字体放不下");
}

// The glyphs below U+0100, searched from the start, from 'A' or from 'a', ended by two zero bytes.
// Returns where the glyphs above U+00FF begin in `codes`.
Result<std::size_t> appendLowGlyphs(std::vector<std::uint8_t>& out, const std::vector<char16_t>& codes,
                                    const std::vector<Box>& boxes, const Fields& f) {
    std::size_t fromA = SIZE_MAX, fromLowerA = SIZE_MAX;
    std::size_t i = 0;
    for (; i < codes.size() && codes[i] < 0x100; ++i) {
        const auto bits = glyphBits(boxes[i], f);
        if (bits.size() + 2 > 254) {
            return tooLarge(codes[i]);
        }
        if (codes[i] >= u'A' && fromA == SIZE_MAX) {
            fromA = out.size() - kHeaderBytes;
        }
        if (codes[i] >= u'a' && fromLowerA == SIZE_MAX) {
            fromLowerA = out.size() - kHeaderBytes;
        }
        out.push_back(static_cast<std::uint8_t>(codes[i]));
        out.push_back(static_cast<std::uint8_t>(bits.size() + 2));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    const std::size_t end = out.size() - kHeaderBytes;
    out.push_back(0);
    out.push_back(0);
    const std::size_t unicodeStart = out.size() - kHeaderBytes;
    if (unicodeStart > 0xFFFF) {
        return makeError(ErrorKind::Refused, "U+0100 以下的字形超过 64 KB, u8g2 字体放不下");
    }
    putWord(out, 17, std::min(fromA, end));
    putWord(out, 19, std::min(fromLowerA, end));
    putWord(out, 21, unicodeStart);
    return i;
}

// The lookup table and the glyphs above U+00FF: one entry per whole block of 101 glyphs, at least one;
// each entry's offset leads from the previous block's start (the first from the table itself) to its
// block, its code is the block's last, 0xFFFF for the last entry so that every search stops there.
Result<void> appendUnicodeGlyphs(std::vector<std::uint8_t>& out, const std::vector<char16_t>& codes,
                                 const std::vector<Box>& boxes, const Fields& f, std::size_t i) {
    const std::size_t unicodeCount = codes.size() - i;
    const std::size_t entries = std::max<std::size_t>(1, unicodeCount / kGlyphsPerLookupBlock);
    const std::size_t table = out.size();
    out.resize(out.size() + entries * 4, 0);
    std::size_t previous = table;
    std::size_t entry = 0;
    std::size_t inBlock = 0;
    std::size_t blockStart = out.size();
    for (; i < codes.size(); ++i) {
        if (inBlock == 0) {
            blockStart = out.size();
        }
        const auto bits = glyphBits(boxes[i], f);
        if (bits.size() + 3 > 254) {
            return tooLarge(codes[i]);
        }
        out.push_back(static_cast<std::uint8_t>(codes[i] >> 8));
        out.push_back(static_cast<std::uint8_t>(codes[i] & 0xFF));
        out.push_back(static_cast<std::uint8_t>(bits.size() + 3));
        out.insert(out.end(), bits.begin(), bits.end());
        if (++inBlock == kGlyphsPerLookupBlock && entry + 1 < entries) {
            putWord(out, table + entry * 4, blockStart - previous);
            putWord(out, table + entry * 4 + 2, codes[i]);
            previous = blockStart;
            ++entry;
            inBlock = 0;
        }
    }
    if (inBlock == 0) {
        blockStart = out.size();
    }
    if (blockStart - previous > 0xFFFF) {
        return makeError(ErrorKind::Refused, "u8g2 字体的查找表放不下一段字形");
    }
    putWord(out, table + entry * 4, blockStart - previous);
    putWord(out, table + entry * 4 + 2, 0xFFFF);
    out.push_back(0);
    out.push_back(0);
    return {};
}

} // namespace

Result<std::vector<std::uint8_t>> encodeU8g2Font(const FontModel& model, const GlyphSet& set) {
    std::vector<Box> boxes;
    std::vector<char16_t> codes;
    boxes.reserve(set.entries.size());
    codes.reserve(set.entries.size());
    for (const GlyphSet::Entry& entry : set.entries) {
        const FontGlyph& glyph = model.glyph(entry.glyph);
        boxes.push_back(boxOf(model, glyph));
        codes.push_back(glyph.code);
        if (boxes.back().advance > 127) {
            return makeError(ErrorKind::Refused, "u8g2 字体的字宽最多 127 像素, " + formatCode(glyph.code) +
                                                     " 为 " + std::to_string(boxes.back().advance));
        }
    }
    const Fields f = fieldsFor(boxes);
    std::vector<std::uint8_t> out = headerBytes(model, codes, boxes, f);
    auto unicodeFrom = appendLowGlyphs(out, codes, boxes, f);
    if (!unicodeFrom) {
        return unicodeFrom.error();
    }
    if (auto appended = appendUnicodeGlyphs(out, codes, boxes, f, *unicodeFrom); !appended) {
        return appended.error();
    }
    return out;
}

void writeU8g2Source(OutputStream& c, std::span<const std::uint8_t> font, std::string_view name,
                     std::string_view about) {
    c << "/* " << about << " */\n\n";
    // u8g2.h gives U8G2_FONT_SECTION (program memory on AVR); the Arduino library keeps it in clib/.
    c << "#if defined(__has_include)\n#if !__has_include(\"u8g2.h\") && __has_include(\"clib/u8g2.h\")\n"
         "#include \"clib/u8g2.h\"\n#else\n#include \"u8g2.h\"\n#endif\n#else\n#include "
         "\"u8g2.h\"\n#endif\n\n";
    c << "#ifndef U8G2_FONT_SECTION\n#define U8G2_FONT_SECTION(name)\n#endif\n\n";
    c << "const uint8_t " << name << "[" << std::to_string(font.size()) << "] U8G2_FONT_SECTION(\"" << name
      << "\") = {\n";
    {
        CArrayLines lines(c, 16);
        for (std::uint8_t byte : font) {
            lines.item(hexByte(byte, HexCase::Upper));
        }
    }
    c << "};\n";
}

} // namespace quillet

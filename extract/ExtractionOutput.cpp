/*
 * Turns an extraction's records into C array text and reports characters that came out blank. The
 * size of a text is computed first, the string is allocated once at that size, and writeBlock()
 * then fills it through a raw pointer without bounds checks. The size functions and the writer
 * must therefore agree to the unit: a change to a block's format has to be made in both. The
 * library's own layout is written straight from the records, while any other layout goes through a
 * scratch glyph first.
 */
#include "ExtractionOutput.h"

#include "CodeText.h"
#include "GlyphBitmap.h"
#include "LargeBuffer.h"
#include "Utf.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillet {

namespace {

constexpr std::size_t kCommentUnits = 13; // "//" + 4 digits + 4 spaces + the unit + CR LF
constexpr std::size_t kItemUnits = 5;     // "0x" + 2 digits + ","

constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// "0xNN," for every byte value, so that a row is built by copying instead of formatting.
constexpr auto kByteItems = [] {
    // Indexed by the byte itself: entry 0x1F holds "0x1f,".
    std::array<std::array<char16_t, kItemUnits>, 256> items{};
    for (std::size_t b = 0; b < 256; ++b) {
        items[b] = {u'0', u'x', kHexDigits[b >> 4], kHexDigits[b & 0xF], u','};
    }
    return items;
}();

// The part of the record that the block shows: at most lines × lineBytes bytes.
std::size_t shownBytes(std::span<const std::uint8_t> record, std::size_t lines, std::size_t lineBytes) {
    return std::min(record.size(), lines * lineBytes);
}

// For a 16 × 16 glyph of 32 bytes in 16 lines: 13 + 16 × 2 + 32 × 5 = 205 units.
std::size_t blockUnits(std::size_t bytes, std::size_t lines) {
    return kCommentUnits + lines * 2 + bytes * kItemUnits;
}

// A negative height cast to size_t would become an enormous row count; here it leaves a block with
// only its comment line.
std::size_t rowsOf(std::int32_t height) {
    return height > 0 ? static_cast<std::size_t>(height) : 0;
}

// Writes one block of `lines` lines of up to lineBytes items at out, which has room for blockUnits(); returns
// the end.
char16_t* writeBlock(char16_t* out, char16_t code, std::span<const std::uint8_t> record, std::size_t lines,
                     std::size_t lineBytes) {
    const std::size_t bytes = shownBytes(record, lines, lineBytes);
    *out++ = u'/';
    *out++ = u'/';
    // Takes the four hex digits from the highest down, so 0x4E00 becomes "4e00".
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = kHexDigits[(code >> shift) & 0xF];
    }
    for (int i = 0; i < 4; ++i) {
        *out++ = u' ';
    }
    *out++ = code;
    *out++ = u'\r';
    *out++ = u'\n';
    std::size_t next = 0;
    for (std::size_t line = 0; line < lines; ++line) {
        // next runs on across the lines. When the record is short, the last lines hold fewer items
        // or none but still get their CR LF, just as blockUnits() counts them.
        const std::size_t lineEnd = std::min<std::size_t>(next + lineBytes, bytes);
        for (; next < lineEnd; ++next) {
            std::memcpy(out, kByteItems[record[next]].data(), kItemUnits * sizeof(char16_t));
            out += kItemUnits;
        }
        *out++ = u'\r';
        *out++ = u'\n';
    }
    return out;
}

// The lines of a laid-out glyph in the text: its rows, columns or pages.
std::size_t laidOutLines(const GlyphGeometry& g, ScanLayout scan) {
    const std::size_t lineBytes = laidOutLineBytes(scan, g.width, g.height);
    // A layout without line bytes gives no lines, which also keeps the division from a zero
    // divisor.
    return lineBytes == 0 ? 0 : laidOutSize(scan, g.width, g.height) / lineBytes;
}

} // namespace

std::u16string formatGlyphText(char16_t code, std::span<const std::uint8_t> record, std::int32_t height,
                               std::uint32_t bytesPerRow) {
    const std::size_t rows = rowsOf(height);
    // Both calls derive the byte count from the same record, rows and bytesPerRow, so the block
    // fills the string exactly.
    std::u16string text(blockUnits(shownBytes(record, rows, bytesPerRow), rows), u'\0');
    writeBlock(text.data(), code, record, rows, bytesPerRow);
    return text;
}

std::u16string glyphBlockText(char16_t code, std::span<const std::uint8_t> record, const GlyphGeometry& g,
                              const GlyphLayout& layout) {
    if (layout.isLibraryLayout()) {
        return formatGlyphText(code, record, g.height, g.bytesPerRow);
    }
    const std::size_t lines = laidOutLines(g, layout.scan);
    const std::size_t lineBytes = laidOutLineBytes(layout.scan, g.width, g.height);
    // layOutGlyph() writes into this buffer, so it must have the full laid-out size beforehand.
    std::vector<std::uint8_t> glyph(laidOutSize(layout.scan, g.width, g.height));
    layOutGlyph(record, g.width, g.height, layout, glyph);
    std::u16string text(blockUnits(glyph.size(), lines), u'\0');
    writeBlock(text.data(), code, glyph, lines, lineBytes);
    return text;
}

std::size_t extractionTextUnits(const ExtractionResult& result) {
    const GlyphGeometry& g = result.geometry;
    if (!result.layout.isLibraryLayout()) {
        // Laid-out glyphs all have one size, so one block's units times the number of characters
        // is enough. This matches what is written as long as that size is a whole number of lines.
        return result.codes.size() * blockUnits(laidOutSize(result.layout.scan, g.width, g.height),
                                                laidOutLines(g, result.layout.scan));
    }
    const std::size_t rows = rowsOf(g.height);
    std::size_t total = 0;
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        // Summed per record, because shownBytes() depends on the length of each one.
        total += blockUnits(shownBytes(result.record(i), rows, g.bytesPerRow), rows);
    }
    return total;
}

std::u16string buildExtractionText(const ExtractionResult& result) {
    const GlyphGeometry& g = result.geometry;
    if (!result.layout.isLibraryLayout()) {
        const std::size_t lines = laidOutLines(g, result.layout.scan);
        const std::size_t lineBytes = laidOutLineBytes(result.layout.scan, g.width, g.height);
        // One scratch glyph serves all records: writeBlock() has copied its items out before the
        // next record is laid out.
        std::vector<std::uint8_t> glyph(laidOutSize(result.layout.scan, g.width, g.height));
        std::u16string text(extractionTextUnits(result), u'\0');
        char16_t* out = text.data();
        for (std::size_t i = 0; i < result.codes.size(); ++i) {
            layOutGlyph(result.record(i), g.width, g.height, result.layout, glyph);
            out = writeBlock(out, result.codes[i], glyph, lines, lineBytes);
        }
        return text;
    }
    const std::size_t rows = rowsOf(g.height);
    const std::size_t total = extractionTextUnits(result);
    // One allocation for the whole text; for every character of a 24 × 24 library it is 27 million units.
    std::u16string text;
    // Reserve, advise, then resize: the resize is what first writes to the memory, and it must not
    // reallocate after the advice was given for this address.
    text.reserve(total);
    adviseHugePages(text.data(), total * sizeof(char16_t));
    text.resize(total);
    char16_t* out = text.data();
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        // Each block starts where the one before it ended; after the last, out stands at the end
        // of the text.
        out = writeBlock(out, result.codes[i], result.record(i), rows, g.bytesPerRow);
    }
    return text;
}

void relayOut(ExtractionResult& result, const GlyphLayout& layout) {
    // The layout has to be set first, because buildExtractionText() reads it from the result.
    result.layout = layout;
    result.text = buildExtractionText(result);
}

std::optional<std::string> blankGlyphWarning(const ExtractionResult& result) {
    std::vector<std::uint16_t> blank;
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        const char16_t code = result.codes[i];
        // These are expected to have no dots, so a blank glyph says nothing about the library.
        if (isControlCharacter(code) || isSurrogate(code) || isSpaceCharacter(code)) {
            continue;
        }
        if (!GlyphBitmap(result.geometry.width, result.geometry.height, result.record(i)).hasVisibleInk()) {
            blank.push_back(code);
        }
    }
    if (blank.empty()) {
        return std::nullopt;
    }
    // The codes arrive in selection order; sorted, neighbours can be named as one run such as
    // U+4E00-U+4E02.
    std::sort(blank.begin(), blank.end());
    return std::to_string(blank.size()) + " 个字符没有字形: " + formatCodeRuns(blank, 8);
}

} // namespace quillet

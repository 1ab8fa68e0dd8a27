// The '#'/'.' text form of a glyph that `quillet put` reads, the code argument of `show` and `put`, and
// the code ranges of `export`, `sheet` and `diff`.
// A drawing of any size as the editor page pastes it from the clipboard is read too.
// Input: the glyph's width and height, a byte choosing the row stride, then the text.

#include "CodeText.h"
#include "FuzzSupport.h"
#include "GlyphDrawing.h"
#include "GlyphTransform.h"
#include "LibraryHeader.h"
#include "Utf.h"

namespace {

using namespace quillet;
using namespace quillet::editor;

// The editor never has a glyph 0 dots wide; the stride is what a record gives (whole bytes) or, to try
// the reader's rule on its own, anything from the width up.
struct Geometry {
    int width;
    int height;
    int rowStride;
};

// Glyphs beyond a library's 64 × 64 (the editor pastes drawings up to 255 × 255) come when the mode's
// top two bits are set, a quarter of the inputs: a drawing's cost grows with its dots.
Geometry geometryFrom(fuzz::ByteReader& input) {
    const std::uint8_t widthByte = input.byte();
    const std::uint8_t heightByte = input.byte();
    const std::uint8_t mode = input.byte();
    const bool large = (mode & 0xC0) == 0xC0;
    const int width = 1 + widthByte % (large ? 255 : 64);
    const int height = large ? heightByte : heightByte % 65;
    const int rowStride = (mode & 1) != 0 ? width + (mode >> 1) % 9 : calcBytesPerRow(width) * 8;
    return {width, height, rowStride};
}

// A drawing written out reads back as the same dots, with or without the code line above it.
void checkRoundTrip(const std::vector<std::uint8_t>& dots, const Geometry& g, std::uint16_t code) {
    const std::string drawing = formatDrawing(dots, g.width, g.height, g.rowStride);
    auto again = parseDrawing(drawing, g.width, g.height, g.rowStride);
    FUZZ_CHECK(again.ok() && *again == dots);
    auto withCodeLine =
        parseDrawing(formatCodeLine(code) + "\r\n" + drawing + "\n\n", g.width, g.height, g.rowStride);
    FUZZ_CHECK(withCodeLine.ok() && *withCodeLine == dots);
}

void checkCode(std::string_view text) {
    auto code = parseCode(text);
    if (!code) {
        FUZZ_CHECK(code.error().kind == ErrorKind::Invalid && !code.error().message.empty());
        return;
    }
    const std::string line = formatCodeLine(*code);
    // The line is valid UTF-8 and starts with the code in a form the reader takes back.
    FUZZ_CHECK(utf16ToUtf8(utf8ToUtf16(line)) == line);
    FUZZ_CHECK(line.size() >= 6 && line.starts_with("U+"));
    auto again = parseCode(std::string_view(line).substr(0, 6));
    FUZZ_CHECK(again.ok() && *again == *code);
}

void checkRanges(std::string_view text) {
    auto ranges = parseCodeRanges(text);
    if (!ranges) {
        FUZZ_CHECK(ranges.error().kind == ErrorKind::Invalid && !ranges.error().message.empty());
        return;
    }
    // Each range runs forwards, and the ranges written out as codes read back the same.
    std::string written;
    for (const CodeRange& r : ranges->ranges) {
        FUZZ_CHECK(r.first <= r.last);
        written += (written.empty() ? "" : ",") + formatCode(r.first) + "-" + formatCode(r.last);
    }
    auto again = parseCodeRanges(written);
    FUZZ_CHECK(again.ok() && again->ranges == ranges->ranges);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader input(data, size);
    const Geometry g = geometryFrom(input);
    const std::span<const std::uint8_t> textBytes = input.rest();
    const std::string text = fuzz::textFromBytes(textBytes);

    auto parsed = parseDrawing(text, g.width, g.height, g.rowStride);
    if (parsed) {
        FUZZ_CHECK(parsed->size() ==
                   static_cast<std::size_t>(g.height) * static_cast<std::size_t>(g.rowStride));
        for (std::uint8_t dot : *parsed) {
            FUZZ_CHECK(dot == 0 || dot == 1);
        }
        checkRoundTrip(*parsed, g, 0x41);
    } else {
        FUZZ_CHECK(parsed.error().kind == ErrorKind::Invalid);
        // Every refusal names the line.
        FUZZ_CHECK(parsed.error().message.starts_with("第 "));
    }

    // Any dots at all, taken bit by bit from the text, survive the round trip.
    std::vector<std::uint8_t> dots(static_cast<std::size_t>(g.height) *
                                   static_cast<std::size_t>(g.rowStride));
    for (std::size_t i = 0; i < dots.size() && !textBytes.empty(); ++i) {
        dots[i] = (textBytes[(i / 8) % textBytes.size()] >> (i % 8)) & 1;
    }
    checkRoundTrip(dots, g, static_cast<std::uint16_t>(textBytes.empty() ? 0 : textBytes[0] * 257));

    checkCode(text);
    checkRanges(text);

    // Pasted: either a glyph whose clipboard text reads back as itself, or a refusal that says why.
    auto pasted = readClipboardDrawing(text);
    if (pasted) {
        FUZZ_CHECK(pasted->width >= 1 && pasted->width <= 255 && pasted->height >= 1 &&
                   pasted->height <= 255);
        FUZZ_CHECK(pasted->dots.size() ==
                   static_cast<std::size_t>(pasted->height) * static_cast<std::size_t>(pasted->rowStride));
        auto again = readClipboardDrawing(clipboardText(*pasted, 0x41));
        FUZZ_CHECK(again.ok() && *again == *pasted);
        std::vector<std::uint8_t> glyph(dots.size(), 1);
        placeTopLeft(glyph, g.width, g.height, g.rowStride, *pasted);
    } else {
        FUZZ_CHECK(pasted.error().kind == ErrorKind::Invalid && pasted.error().message.starts_with("剪贴板"));
    }
    return 0;
}

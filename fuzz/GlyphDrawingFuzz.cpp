// The '#'/'.' text form of a glyph that `quillet put` reads, the code argument of `show` and `put`, and
// the code ranges of `export`, `sheet` and `diff`.
// A drawing of any size as the editor page pastes it from the clipboard is read too.
// Input: the glyph's width and height, a byte choosing the size range, then the text.

#include "CodeText.h"
#include "FuzzSupport.h"
#include "GlyphBitmap.h"
#include "GlyphClipboard.h"
#include "GlyphDrawing.h"
#include "Utf.h"

namespace {

using namespace quillet;
using namespace quillet::editor;

// The editor never has a glyph 0 dots wide; the padding is what a record gives (whole bytes).
struct Geometry {
    int width;
    int height;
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
    return {width, height};
}

// A drawing written out reads back as the same glyph, with or without the code line above it.
void checkRoundTrip(const GlyphBitmap& glyph, std::uint16_t code) {
    const std::string drawing = formatDrawing(glyph);
    auto again = parseDrawing(drawing, glyph.width(), glyph.height());
    FUZZ_CHECK(again.ok() && *again == glyph);
    auto withCodeLine =
        parseDrawing(formatCodeLine(code) + "\r\n" + drawing + "\n\n", glyph.width(), glyph.height());
    FUZZ_CHECK(withCodeLine.ok() && *withCodeLine == glyph);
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

    auto parsed = parseDrawing(text, g.width, g.height);
    if (parsed) {
        FUZZ_CHECK(parsed->width() == g.width && parsed->height() == g.height);
        checkRoundTrip(*parsed, 0x41);
    } else {
        FUZZ_CHECK(parsed.error().kind == ErrorKind::Invalid);
        // Every refusal names the line.
        FUZZ_CHECK(parsed.error().message.starts_with("第 "));
    }

    // Any bytes at all, padding bits included, survive the round trip.
    GlyphBitmap glyph(g.width, g.height);
    const std::span<std::uint8_t> bytes = glyph.bytes();
    for (std::size_t i = 0; i < bytes.size() && !textBytes.empty(); ++i) {
        bytes[i] = textBytes[i % textBytes.size()];
    }
    checkRoundTrip(glyph, static_cast<std::uint16_t>(textBytes.empty() ? 0 : textBytes[0] * 257));

    checkCode(text);
    checkRanges(text);

    // Pasted: either a glyph whose clipboard text reads back as itself, or a refusal that says why.
    auto pasted = readClipboardDrawing(text);
    if (pasted) {
        FUZZ_CHECK(pasted->width() >= 1 && pasted->width() <= 255 && pasted->height() >= 1 &&
                   pasted->height() <= 255);
        auto again = readClipboardDrawing(clipboardText(*pasted, 0x41));
        FUZZ_CHECK(again.ok() && *again == *pasted);
        glyph.placeTopLeft(*pasted);
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.rowStride(); ++x) {
                const bool covered =
                    y < pasted->height() &&
                    x < (pasted->width() == glyph.width() ? pasted->rowStride()
                                                          : std::min(glyph.width(), pasted->width()));
                FUZZ_CHECK(glyph.dot(x, y) == (covered && pasted->dot(x, y)));
            }
        }
    } else {
        FUZZ_CHECK(pasted.error().kind == ErrorKind::Invalid && pasted.error().message.starts_with("剪贴板"));
    }
    return 0;
}

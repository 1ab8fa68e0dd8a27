// The code page 936 decoder and encoder, the GB2312 conversions on top of them, and the UTF-8/UTF-16
// conversions every text from a file or a terminal passes through, and the reading of a text file. Input:
// bytes to decode, the same bytes as UTF-16LE units to encode.

#include "CodePage936.h"
#include "FuzzSupport.h"
#include "Gb2312.h"
#include "TextFile.h"
#include "Utf.h"

namespace {

using namespace quillet;

void checkDecode(std::span<const std::uint8_t> bytes) {
    const std::u16string text = decodeCp936(bytes);
    // Every byte gives at most one unit, and only a byte pair may give fewer units than bytes.
    FUZZ_CHECK(text.size() <= bytes.size());
    FUZZ_CHECK(2 * text.size() >= bytes.size());
    for (char16_t unit : text) {
        FUZZ_CHECK(!isSurrogate(unit));
    }
}

void checkUnit(char16_t unit) {
    const std::vector<std::uint8_t> encoded = encodeCp936(unit);
    FUZZ_CHECK(encoded.size() == 1 || encoded.size() == 2);
    const std::uint16_t code = cp936Code(unit);
    if (encoded.size() == 1) {
        FUZZ_CHECK(code == encoded[0]);
    } else {
        FUZZ_CHECK(encoded[0] >= 0x81 && encoded[0] <= 0xFE);
        FUZZ_CHECK(code == encoded[0] * 256 + encoded[1]);
    }
    // What the encoder writes, the decoder reads as one character (the unit itself or its best fit).
    const std::u16string decoded = decodeCp936(encoded);
    FUZZ_CHECK(decoded.size() == 1);
    if (decoded.front() != unit) {
        FUZZ_CHECK(encodeCp936(decoded.front()) == encoded);
    }

    if (auto gb = unicodeToGb2312(unit)) {
        const unsigned lead = *gb & 0xFF;
        const unsigned trail = *gb >> 8;
        FUZZ_CHECK(lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE);
        FUZZ_CHECK(unicodeToGb2312(gb2312ToUnicode(*gb)) == gb);
    }
}

// UTF-16 survives a trip through UTF-8 except for lone surrogate halves, which become U+FFFD.
void checkUtf(std::u16string_view units, std::string_view bytes) {
    std::u16string expected(units);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char16_t unit = expected[i];
        if (isHighSurrogate(unit) && i + 1 < expected.size() && isLowSurrogate(expected[i + 1])) {
            ++i;
        } else if (isSurrogate(unit)) {
            expected[i] = 0xFFFD;
        }
    }
    const std::string utf8 = utf16ToUtf8(units);
    FUZZ_CHECK(utf8ToUtf16(utf8) == expected);
    // Any bytes at all read as UTF-16 that is valid from then on.
    const std::u16string fromBytes = utf8ToUtf16(bytes);
    FUZZ_CHECK(utf8ToUtf16(utf16ToUtf8(fromBytes)) == fromBytes);
}

} // namespace

// A --text-file as the user gave it: UTF-8 with or without its mark, or UTF-16 with its mark.
void checkTextFile(std::span<const std::uint8_t> bytes) {
    const DecodedText decoded = decodeTextFile(bytes);
    // No reading makes more units than there are bytes, and a replaced byte lies inside the input.
    FUZZ_CHECK(decoded.text.size() <= bytes.size());
    if (decoded.firstInvalidByte) {
        FUZZ_CHECK(*decoded.firstInvalidByte < bytes.size());
    }
    const bool utf16 = bytes.size() >= 2 &&
                       ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
    if (utf16) {
        // Two bytes a unit after the mark; an odd last byte is not dropped silently.
        FUZZ_CHECK(decoded.text.size() <= (bytes.size() - 2 + 1) / 2);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    checkDecode(bytes);
    const std::u16string units = fuzz::unitsFromBytes(bytes);
    for (char16_t unit : units) {
        checkUnit(unit);
    }
    if (size >= 2) {
        const char16_t decoded = gb2312ToUnicode(static_cast<std::uint16_t>(data[0] | (data[1] << 8)));
        FUZZ_CHECK(!isSurrogate(decoded));
    }
    checkUtf(units, fuzz::textFromBytes(bytes));
    checkTextFile(bytes);
    return 0;
}

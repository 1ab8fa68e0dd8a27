/*
 * Turns a file's bytes into UTF-16 units, choosing the encoding by the leading mark alone. UTF-16
 * is put together here byte by byte; everything else goes to utf8ToUtf16, and firstInvalidUtf8
 * then walks the same text again to find the first bad byte.
 */
#include "TextFile.h"

#include "Utf.h"

namespace quillet {

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = readUtf8Sequence(text, i);
        if (!sequence.valid) {
            return i;
        }
        // A valid sequence must have a length of at least 1, or this loop would not move on.
        i += sequence.length;
    }
    return std::nullopt;
}

DecodedText decodeTextFile(std::span<const std::uint8_t> bytes) {
    DecodedText decoded;
    const bool littleEndian = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool bigEndian = bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (littleEndian || bigEndian) {
        // UTF-16 units go through as they are, lone surrogate halves too: the library has a record for
        // every unit. An odd last byte is no unit and is dropped.
        decoded.text.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<char16_t>(bytes[i]);
            const auto second = static_cast<char16_t>(bytes[i + 1]);
            // The operands are promoted to int, so the shift loses no bits: 41 00 little-endian
            // and 00 41 big-endian both give 0x0041.
            decoded.text.push_back(littleEndian ? static_cast<char16_t>(first | second << 8)
                                                : static_cast<char16_t>(first << 8 | second));
        }
        // FF FE 41 00 42 gives one unit and reports offset 4.
        if (bytes.size() % 2 != 0) {
            decoded.firstInvalidByte = bytes.size() - 1;
        }
        return decoded;
    }
    std::size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        start = 3;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start);
    decoded.text = utf8ToUtf16(text);
    if (auto invalid = firstInvalidUtf8(text)) {
        // The offset found counts from after the mark, so start is added back: EF BB BF 41 FF
        // gives 1 + 3 = 4.
        decoded.firstInvalidByte = *invalid + start;
    }
    return decoded;
}

} // namespace quillet

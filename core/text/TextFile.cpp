/*
 * Decodes the bytes of a text into UTF-16 and records where they first fail to decode.
 * decodeTextFile picks the path by the opening bytes: a UTF-16 mark leads to a unit-by-unit copy,
 * anything else goes to decodeUtf8Text, which pairs the conversion with firstInvalidUtf8.
 * textWarning then words a message from the recorded offset and encoding.
 */
#include "TextFile.h"

#include "Utf.h"

#include <string>

namespace quillet {

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = readUtf8Sequence(text, i);
        if (!sequence.valid) {
            return i;
        }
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
        decoded.encoding = TextEncoding::Utf16;
        decoded.text.reserve(bytes.size() / 2);
        // FF FE 41 00 42 yields U+0041 at i = 2; at i = 4 no second byte is left, and offset 4 is
        // recorded below.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto first = static_cast<char16_t>(bytes[i]);
            const auto second = static_cast<char16_t>(bytes[i + 1]);
            // Little-endian 00 4E has its high byte second: 0x00 | 0x4E << 8 = 0x4E00.
            decoded.text.push_back(littleEndian ? static_cast<char16_t>(first | second << 8)
                                                : static_cast<char16_t>(first << 8 | second));
        }
        if (bytes.size() % 2 != 0) {
            decoded.firstInvalidByte = bytes.size() - 1;
        }
        return decoded;
    }
    std::size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        start = 3;
    }
    decoded = decodeUtf8Text(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start));
    // decodeUtf8Text counts from behind the mark. A bad byte right after it is offset 0 there and
    // 3 in the file, so the skipped bytes are added back.
    if (decoded.firstInvalidByte) {
        *decoded.firstInvalidByte += start;
    }
    return decoded;
}

DecodedText decodeUtf8Text(std::string_view text) {
    return DecodedText{utf8ToUtf16(text), TextEncoding::Utf8, firstInvalidUtf8(text)};
}

std::optional<std::string> textWarning(const DecodedText& decoded, std::string_view name,
                                       std::string_view done) {
    if (!decoded.firstInvalidByte) {
        return std::nullopt;
    }
    // Offsets start at 0 but the message counts bytes from 1.
    const std::string place =
        "警告: " + std::string(name) + " 的第 " + std::to_string(*decoded.firstInvalidByte + 1);
    if (decoded.encoding == TextEncoding::Utf16) {
        return place + " 个字节是 UTF-16 文本末尾多出的单个字节, 不成一个字符, 已舍去";
    }
    return place + " 个字节起不是有效的 UTF-8, 已按 U+FFFD " + std::string(done);
}

} // namespace quillet

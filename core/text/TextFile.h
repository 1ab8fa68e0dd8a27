#pragma once

// A text file as the user gave it: UTF-8 (a byte-order mark is skipped), or UTF-16 in either byte order
// when it starts with the mark. Where bytes are not valid UTF-8 each becomes U+FFFD, and the caller is
// told the first place so that it can say so; an odd last byte of a UTF-16 file, no whole unit, is dropped
// and told as such.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

enum class TextEncoding { Utf8, Utf16 };

struct DecodedText {
    std::u16string text;
    TextEncoding encoding = TextEncoding::Utf8;
    // Utf8: the offset in the input of the first byte replaced. Utf16: the offset of an odd last byte.
    std::optional<std::size_t> firstInvalidByte;
};

DecodedText decodeTextFile(std::span<const std::uint8_t> bytes);
// Text given as UTF-8 on the command line: no byte-order mark is looked for.
DecodedText decodeUtf8Text(std::string_view text);

// The offset of the first byte that is not part of a valid UTF-8 sequence (the reading of utf8ToUtf16).
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

// What to tell the user about a text that did not decode cleanly, nothing when it did: "警告: <name> 的第
// 3 个字节起不是有效的 UTF-8, 已按 U+FFFD <done>", or for UTF-16 the odd last byte that was dropped.
// done says what became of the text ("提取", "画出").
std::optional<std::string> textWarning(const DecodedText& decoded, std::string_view name,
                                       std::string_view done);

} // namespace quillet

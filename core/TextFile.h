#pragma once

// A text file as the user gave it: UTF-8 (a byte-order mark is skipped), or UTF-16 in either byte order
// when it starts with the mark. Where bytes are not valid UTF-8 each becomes U+FFFD, and the caller is
// told the first place so that it can say so.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

struct DecodedText {
    std::u16string text;
    std::optional<std::size_t> firstInvalidByte; // offset in the input of the first byte replaced
};

DecodedText decodeTextFile(std::span<const std::uint8_t> bytes);

// The offset of the first byte that is not part of a valid UTF-8 sequence (the reading of utf8ToUtf16).
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

} // namespace quillet

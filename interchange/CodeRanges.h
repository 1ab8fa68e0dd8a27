#pragma once

// Sets of library codes as the user writes them: "0020-007E,4E00-9FFF", single codes as "0041", the
// bounds in one to four hexadecimal digits, an optional "U+" or "0x" before each.

#include "Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::interchange {

// first <= last, both inclusive.
struct CodeRange {
    std::uint16_t first = 0;
    std::uint16_t last = 0;

    bool operator==(const CodeRange&) const = default;
};

// Ranges in the order given; overlaps are allowed and a code in two ranges counts once (codes() sorts).
struct CodeRanges {
    std::vector<CodeRange> ranges;

    static CodeRanges all() { return {{{0x0000, 0xFFFF}}}; }
    bool contains(std::uint16_t code) const;
    // Every code of the ranges once, in ascending order.
    std::vector<std::uint16_t> codes() const;
};

// Refused (ErrorKind::Invalid) with a message that quotes the part that could not be read.
[[nodiscard]] Result<CodeRanges> parseCodeRanges(std::string_view text);
// The same for an option that may be absent (`--range`): nullopt then.
[[nodiscard]] Result<std::optional<CodeRanges>>
parseOptionalCodeRanges(const std::optional<std::string>& text);

// "U+4E00" — how every command names a code in its messages.
std::string formatCode(std::uint16_t code);

// Runs of consecutive codes as "U+0041-U+0043, U+0050" (sorted input).
std::string formatCodeRuns(const std::vector<std::uint16_t>& codes, std::size_t maxRuns);

} // namespace quillet::interchange

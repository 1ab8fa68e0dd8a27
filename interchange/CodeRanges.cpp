/*
 * Turns the text of a code selection into inclusive ranges, and codes back into text for messages.
 * parseOptionalCodeRanges passes text that is present to parseCodeRanges, which splits it at
 * commas and gives each bound to parseBound; the first part that fails ends the parse, and no
 * partial set is returned. Blanks are not trimmed, so a space after a comma is refused.
 */
#include "CodeRanges.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace quillet::interchange {

namespace {

std::optional<std::uint16_t> parseBound(std::string_view text) {
    if (text.starts_with("U+") || text.starts_with("u+") || text.starts_with("0x") ||
        text.starts_with("0X")) {
        text.remove_prefix(2);
    }
    // Four digits at most, counted after the prefix is removed, keep value within 0xFFFF, so the
    // cast at the end loses nothing. "U+" alone is refused as empty.
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

bool CodeRanges::contains(std::uint16_t code) const {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const CodeRange& r) { return code >= r.first && code <= r.last; });
}

std::vector<std::uint16_t> CodeRanges::codes() const {
    // One flag per possible code merges overlaps and sorts, whatever the order of the ranges.
    std::vector<bool> wanted(0x10000, false);
    for (const CodeRange& r : ranges) {
        // A 16-bit c would wrap from 0xFFFF to 0 and never leave a range that ends there, as the
        // one of all() does.
        for (std::uint32_t c = r.first; c <= r.last; ++c) {
            wanted[c] = true;
        }
    }
    std::vector<std::uint16_t> result;
    for (std::uint32_t c = 0; c < 0x10000; ++c) {
        if (wanted[c]) {
            result.push_back(static_cast<std::uint16_t>(c));
        }
    }
    return result;
}

Result<CodeRanges> parseCodeRanges(std::string_view text) {
    CodeRanges result;
    const auto refuse = [](std::string_view part) {
        return makeError(ErrorKind::Invalid,
                         "无效的字符码范围 " + std::string(part) +
                             " (应为 XXXX 或 XXXX-XXXX, 以逗号分隔, 例如 0020-007E,4E00-9FFF)");
    };
    if (text.empty()) {
        return refuse(text);
    }
    std::size_t start = 0;
    // With <=, a trailing comma yields one more, empty part, which is refused: for "41," the
    // second round starts at 3, the size of the text. Without it, start ends at size + 1.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        const std::size_t dash = part.find('-');
        const auto first = parseBound(part.substr(0, dash));
        // Only the first dash splits, so "10-1F-20" has the second bound "1F-20", which parseBound
        // refuses.
        const auto last = dash == std::string_view::npos ? first : parseBound(part.substr(dash + 1));
        if (!first || !last || *last < *first) {
            return refuse(part);
        }
        result.ranges.push_back({*first, *last});
        start = comma + 1;
    }
    return result;
}

std::string formatCode(std::uint16_t code) {
    char text[8];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::string formatCodeRuns(const std::vector<std::uint16_t>& codes, std::size_t maxRuns) {
    std::string text;
    std::size_t runs = 0;
    for (std::size_t i = 0; i < codes.size();) {
        std::size_t j = i;
        // The sum is an int, so 0xFFFF + 1 never equals a code. For 0041, 0042, 0043, 0050 the
        // first run ends at j = 2.
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) {
            ++j;
        }
        // Tested once a further run is known to exist, so a list of exactly maxRuns runs gets no
        // ellipsis.
        if (runs == maxRuns) {
            text += ", …";
            break;
        }
        if (runs > 0) {
            text += ", ";
        }
        text += formatCode(codes[i]);
        if (j > i) {
            text += "-" + formatCode(codes[j]);
        }
        ++runs;
        i = j + 1;
    }
    return text;
}

Result<std::optional<CodeRanges>> parseOptionalCodeRanges(const std::optional<std::string>& text) {
    if (!text) {
        return std::optional<CodeRanges>();
    }
    auto ranges = parseCodeRanges(*text);
    if (!ranges) {
        return ranges.error();
    }
    return std::optional<CodeRanges>(std::move(*ranges));
}

} // namespace quillet::interchange

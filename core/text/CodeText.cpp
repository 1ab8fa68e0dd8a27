/*
 * Turns typed text into UTF-16 code units and code units into the U+XXXX form of messages.
 * parseCodeRanges cuts a list at commas and dashes and hands each bound to parseCode, which tries
 * hexadecimal first and then a single character; codeDigits and parseHexNumber do the strict digit
 * reading for it. parseHexText is a separate, lenient reader that shares only hexDigitValue with
 * that path. No state is kept between calls.
 */
#include "CodeText.h"

#include "Utf.h"

#include <algorithm>
#include <cstdio>

namespace quillet {

namespace {

// Four digits reach FFFF at most, which is what lets codeDigits narrow the parsed number to 16
// bits without losing any.
constexpr std::size_t kMaxCodeDigits = 4;

bool hasHexPrefix(std::string_view text) {
    return text.starts_with("U+") || text.starts_with("u+") || text.starts_with("0x") ||
           text.starts_with("0X");
}

std::optional<std::uint16_t> codeDigits(std::string_view digits) {
    if (digits.size() > kMaxCodeDigits) {
        return std::nullopt;
    }
    auto value = parseHexNumber(digits);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

Error invalidCode(std::string_view text, std::string_view accepted) {
    return makeError(ErrorKind::Invalid,
                     "无效的字符码 " + std::string(text) + " (" + std::string(accepted) + ")");
}

// Beyond the end of the view reads as the terminating NUL.
char charAt(std::string_view text, std::size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}

} // namespace

std::optional<std::uint32_t> parseHexNumber(std::string_view digits) {
    // Eight digits fill 32 bits exactly (FFFFFFFF), so within this limit value * 16 below cannot
    // wrap.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

Result<std::uint16_t> parseCode(std::string_view text, LoneDigit lone) {
    // A bare "U+" or "0x" has nothing to parse, so it passes on and is refused at the end as two
    // characters. With digits present the prefix commits the text to hexadecimal: "U+G" is an
    // error here, never a character.
    if (text.size() > 2 && hasHexPrefix(text)) {
        if (auto code = codeDigits(text.substr(2))) {
            return *code;
        }
        return invalidCode(text, "应为单个字符、U+XXXX 或 0xXXXX, 最多 4 位十六进制");
    }
    // As a bound, "7" gives U+0007. A lone "G" is no digit and falls through to stand for itself,
    // U+0047.
    if (text.size() == 1 && lone == LoneDigit::Value) {
        if (auto code = codeDigits(text)) {
            return *code;
        }
    }
    // The size is in bytes. "41" is read as U+0041 here, while a two-byte character such as "é"
    // fails the digit test and goes on to the character reading. A one-byte "A" skips this step
    // and so stays a character.
    if (text.size() >= 2) {
        if (auto code = codeDigits(text)) {
            return *code;
        }
    }
    const std::u16string units = utf8ToUtf16(text);
    // Anything that does not survive the round trip was not valid UTF-8.
    if (utf16ToUtf8(units) == text) {
        // U+FFFD typed as such survives the round trip and is accepted. Empty text survives too,
        // but has no unit and is refused below.
        if (units.size() == 1) {
            return static_cast<std::uint16_t>(units.front());
        }
        // utf8ToUtf16 writes surrogates only in pairs, so a high one in front means a single
        // character beyond U+FFFF. Two ordinary characters, "GH", get the general message instead.
        if (units.size() == 2 && isHighSurrogate(units[0])) {
            return makeError(ErrorKind::Invalid,
                             "字符 " + std::string(text) + " 超出 U+FFFF: 字库只收 0000-FFFF 的 UTF-16 码元");
        }
    }
    return invalidCode(text, "应为单个字符、XXXX、U+XXXX 或 0xXXXX, 最多 4 位十六进制");
}

bool CodeRanges::contains(std::uint16_t code) const {
    return std::any_of(ranges.begin(), ranges.end(),
                       [code](const CodeRange& r) { return code >= r.first && code <= r.last; });
}

std::vector<std::uint16_t> CodeRanges::codes() const {
    // One flag per code unit sorts and removes duplicates at once: overlapping ranges set the same
    // flag again, and the scan below runs upwards.
    std::vector<bool> wanted(0x10000, false);
    for (const CodeRange& r : ranges) {
        // The counter is wider than the codes: with last = FFFF a 16-bit one would wrap to 0 and
        // the loop would not end.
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
    // The <= lets a trailing comma count: for "41," start becomes 3, equal to the size, and the
    // empty last part is refused. Without a comma left, start ends at size + 1 and the loop stops.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        // Only the first dash splits. "41-43-45" leaves "43-45" as the upper bound, which
        // parseCode refuses.
        const std::size_t dash = part.find('-');
        const auto first = parseCode(part.substr(0, dash), LoneDigit::Value);
        const auto last =
            dash == std::string_view::npos ? first : parseCode(part.substr(dash + 1), LoneDigit::Value);
        // Both results must be checked before either is dereferenced. Equal bounds are accepted;
        // "0050-0041" is refused, which keeps first <= last in each stored range.
        if (!first || !last || *last < *first) {
            return refuse(part);
        }
        result.ranges.push_back({*first, *last});
        start = comma + 1;
    }
    return result;
}

Result<std::optional<CodeRanges>> parseOptionalCodeRanges(const std::optional<std::string>& text) {
    // An absent option is not an error, but a present and empty one is: parseCodeRanges refuses
    // it.
    if (!text) {
        return std::optional<CodeRanges>();
    }
    auto ranges = parseCodeRanges(*text);
    if (!ranges) {
        return ranges.error();
    }
    return std::optional<CodeRanges>(std::move(*ranges));
}

int parseHexText(std::string_view text, std::int32_t& valueOut) {
    constexpr std::size_t kPositionLimit = 11;
    std::size_t pos = 0;
    if (charAt(text, 0) == '0' && (charAt(text, 1) == 'x' || charAt(text, 1) == 'X')) {
        pos = 2;
    }
    // Tested ahead of the loop, because inside it a NUL would count as a bad digit and return -1.
    if (charAt(text, pos) == '\0') {
        valueOut = 0;
        return 0;
    }
    std::uint32_t value = 0; // unsigned so that a ninth digit wraps instead of overflowing
    int count = 0;
    for (;;) {
        char c = charAt(text, pos);
        if (pos >= kPositionLimit || c == '/' || c == ';' || c == '#') {
            break;
        }
        // "4@1" gives 0x41 with a count of 2. "@/" and a final '@' return -1, since neither '/'
        // nor NUL is a digit.
        if (c == '@') {
            // The character after '@' is taken as a digit unseen: no stop character, no position limit.
            ++pos;
            c = charAt(text, pos);
        }
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
        ++pos;
        ++count;
        // The regular end of the text has to be caught here, before the next round takes the NUL
        // for a bad digit.
        if (charAt(text, pos) == '\0') {
            break;
        }
    }
    // Reached only on success. Eight digits can set the sign bit: "FFFFFFFF" stores -1 and returns
    // 8, so the count, not the value, tells failure.
    valueOut = static_cast<std::int32_t>(value);
    return count;
}

std::string narrowToLowBytes(std::u16string_view text) {
    std::string narrow;
    for (char16_t unit : text) {
        // U+0141 becomes 0x41, 'A'.
        const auto low = static_cast<char>(unit & 0xFF);
        if (low == '\0') {
            break;
        }
        narrow += low;
    }
    return narrow;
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
        // The sum is computed as int, so FFFF + 1 is 65536 and cannot match a code of 0.
        while (j + 1 < codes.size() && codes[j + 1] == codes[j] + 1) {
            ++j;
        }
        // Checked once a further run has been found, so the ellipsis appears only when something
        // is left out: 41, 42, 50 with maxRuns 1 gives "U+0041-U+0042, …".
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

} // namespace quillet

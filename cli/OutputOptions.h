#pragma once

// Options that more than one output command takes the same way: the default character (export's BDF,
// extract's C file) and the advance of each glyph (--advance, --gap).

#include "Arguments.h"
#include "CodeText.h"
#include "GlyphAdvance.h"
#include "Result.h"
#include "Utf.h"

#include <optional>
#include <string>
#include <vector>

namespace quillet::cli {

inline constexpr OptionSpec kDefaultCharSpec{"--default-char", OptionKind::Value};
inline constexpr OptionSpec kAdvanceSpecs[] = {{"--advance", OptionKind::Value},
                                               {"--gap", OptionKind::Value}};
// extract's u8g2 font.
inline constexpr OptionSpec kU8g2Specs[] = {{"--u8g2", OptionKind::Value},
                                            {"--u8g2-name", OptionKind::Value}};

// --default-char: a code as every command reads one, but no surrogate half, which is no character.
inline Result<std::optional<std::uint16_t>> defaultCharOption(const ParsedArguments& parsed) {
    auto text = parsed.value("--default-char");
    if (!text) {
        return std::optional<std::uint16_t>{};
    }
    auto code = parseCode(*text);
    if (!code) {
        return usageError("--default-char: " + code.error().message);
    }
    if (isSurrogate(*code)) {
        return usageError("--default-char 不能是代理项: " + formatCode(*code));
    }
    return std::optional<std::uint16_t>(*code);
}

struct AdvanceOptions {
    AdvanceMode mode = AdvanceMode::Cell;
    int gap = kDefaultAdvanceGap;
};

// --advance cell|half|ink and --gap N, which only --advance ink takes; `fallback` without --advance.
inline Result<AdvanceOptions> advanceOptions(const ParsedArguments& parsed,
                                             AdvanceMode fallback = AdvanceMode::Cell) {
    AdvanceOptions options;
    options.mode = fallback;
    if (auto name = parsed.value("--advance")) {
        auto mode = parseAdvanceMode(*name);
        if (!mode) {
            return usageError("--advance 应为 cell、half 或 ink: " + *name);
        }
        options.mode = *mode;
    }
    if (auto text = parsed.value("--gap")) {
        auto gap = parseInteger(*text, 0, kMaxAdvanceGap);
        if (!gap || options.mode != AdvanceMode::Ink) {
            return usageError("--gap 应为 0-" + std::to_string(kMaxAdvanceGap) +
                              " 的整数, 只用于 --advance ink: " + *text);
        }
        options.gap = static_cast<int>(*gap);
    }
    return options;
}

// The warning for the glyphs whose ink --advance half cut off (ascending codes), when there are any.
inline std::optional<std::string> halfCutWarning(const std::vector<std::uint16_t>& codes) {
    if (codes.empty()) {
        return std::nullopt;
    }
    return "警告: " + std::to_string(codes.size()) +
           " 个半角字符的字形宽于半格, --advance half 截去了右侧的墨迹 (可改用 --advance ink): " +
           formatCodeRuns(codes, 8);
}

} // namespace quillet::cli

#pragma once

// The font and geometry options that `generate` and `render` share, with the window's defaults and limits
// (GlyphDefaults.h): 宋体 at 16 points (lfHeight 21 at the 96 pixels per inch the command line assumes),
// 24 × 24, offsets 0, 0. Unlike the window, a --size without a height option makes the cell height the
// glyph's height (lfHeight = H): a 16 × 16 library gets a 16-pixel cell, not a 21-pixel one. --fit leaves
// height and offsets to the glyph fit (GlyphFit.h), which the command applies.

#include "Arguments.h"
#include "GlyphDefaults.h"
#include "LibraryHeader.h"
#include "Rasteriser.h"
#include "Result.h"
#include "Utf.h"

#include <string>
#include <vector>

namespace quillet::cli {

inline constexpr OptionSpec kGlyphOptionSpecs[] = {
    {"--font", OptionKind::Value},        {"--size", OptionKind::Value},
    {"--offset", OptionKind::Value},      {"--point-size", OptionKind::Value},
    {"--font-height", OptionKind::Value}, {"--weight", OptionKind::Value},
    {"--bold", OptionKind::Flag},         {"--italic", OptionKind::Flag},
    {"--underline", OptionKind::Flag},    {"--strikeout", OptionKind::Flag},
    {"--fit", OptionKind::Flag},          {"--clip", OptionKind::Value},
    {"--gap", OptionKind::Value},
};

// The most dots --gap keeps free: beyond this a small cell has no room left for a character.
inline constexpr int kMaxFitGap = 16;

// The glyph parameters the options describe; a usage error names the option that is wrong.
inline Result<GlyphParams> glyphParamsFromArguments(const ParsedArguments& args) {
    GlyphParams params = defaultGlyphParams(kDefaultDpi);
    LogFontW& font = params.logFont;
    std::u16string face = font.faceName();
    if (auto value = args.value("--font")) {
        face = utf8ToUtf16(*value);
        if (face.size() >= kFaceNameUnits) {
            // The name is stored in the library's header, which holds 31 units; a font file's path
            // counts the same.
            return usageError(
                "--font 的字体名称或字体文件路径太长 (最多 31 个 UTF-16 单元; 字体文件可用较短的相对路径)");
        }
    }
    font.setFaceName(face);
    if (auto value = args.value("--size")) {
        auto size = parseIntPair(*value, "x×X", 0, kMaxGlyphDots);
        if (!size) {
            return usageError("--size 应为 宽x高, 各为 0-" + std::to_string(kMaxGlyphDots) + ": " + *value);
        }
        params.setSize(size->first, size->second);
        if (size->second > 0) {
            font.lfHeight = size->second;
        }
    }
    if (args.has("--fit")) {
        for (const char* chosenByFit : {"--offset", "--point-size", "--font-height", "--clip"}) {
            if (args.has(chosenByFit)) {
                return usageError(std::string("--fit 自己选择字高和偏移, 不能与 ") + chosenByFit + " 同用");
            }
        }
    }
    // The clipping rule the header records: at the glyph's edges (as the fit writes it) or at the offsets.
    if (auto value = args.value("--clip")) {
        if (*value == "edges") {
            font.lfClipPrecision = kClipAtGlyphEdges;
        } else if (*value == "offset") {
            font.lfClipPrecision = 0;
        } else {
            return usageError("--clip 应为 edges (在字形边缘裁切) 或 offset (从偏移处裁切): " + *value);
        }
    }
    if (auto value = args.value("--offset")) {
        auto offset = parseIntPair(*value, ",", kMinGlyphOffset, kMaxTypedGlyphOffset);
        if (!offset) {
            return usageError("--offset 应为 X,Y, 各为 " + std::to_string(kMinGlyphOffset) + "-" +
                              std::to_string(kMaxTypedGlyphOffset) + ": " + *value);
        }
        params.xOffset = offset->first;
        params.yOffset = offset->second;
    }
    if (args.has("--point-size") && args.has("--font-height")) {
        return usageError("--point-size 与 --font-height 只能选一个");
    }
    if (auto value = args.value("--point-size")) {
        auto points = parseInteger(*value, 1, kMaxPointSize);
        if (!points) {
            return usageError("--point-size 应为 1-" + std::to_string(kMaxPointSize) + " 的整数: " + *value);
        }
        font.lfHeight = cellHeightForPoints(*points, kDefaultDpi);
    }
    if (auto value = args.value("--font-height")) {
        auto height = parseInteger(*value, -kMaxFontHeight, kMaxFontHeight);
        if (!height) {
            return usageError("--font-height 应为 -" + std::to_string(kMaxFontHeight) + "-" +
                              std::to_string(kMaxFontHeight) + " 的整数: " + *value);
        }
        font.lfHeight = static_cast<std::int32_t>(*height);
    }
    if (args.has("--weight") && args.has("--bold")) {
        return usageError("--weight 与 --bold 只能选一个");
    }
    if (auto value = args.value("--weight")) {
        auto weight = parseInteger(*value, 0, 1000);
        if (!weight) {
            return usageError("--weight 应为 0-1000 的整数: " + *value);
        }
        font.lfWeight = static_cast<std::int32_t>(*weight);
    }
    if (args.has("--bold")) {
        font.lfWeight = 700;
    }
    font.lfItalic = args.has("--italic") ? 1 : 0;
    font.lfUnderline = args.has("--underline") ? 1 : 0;
    font.lfStrikeOut = args.has("--strikeout") ? 1 : 0;
    return params;
}

// The dots --gap keeps free on the right and bottom for the fit (0 without it); only with --fit.
inline Result<int> fitGapFromArguments(const ParsedArguments& args) {
    auto value = args.value("--gap");
    if (!value) {
        return 0;
    }
    if (!args.has("--fit")) {
        return usageError("--gap 只用于 --fit (适配字形时留出的空白)");
    }
    auto gap = parseInteger(*value, 0, kMaxFitGap);
    if (!gap) {
        return usageError("--gap 应为 0-" + std::to_string(kMaxFitGap) + " 的整数: " + *value);
    }
    return static_cast<int>(*gap);
}

// The shared specs followed by a command's own.
inline std::vector<OptionSpec> withGlyphOptions(std::initializer_list<OptionSpec> own) {
    std::vector<OptionSpec> specs(std::begin(kGlyphOptionSpecs), std::end(kGlyphOptionSpecs));
    specs.insert(specs.end(), own.begin(), own.end());
    return specs;
}

} // namespace quillet::cli

#pragma once

// Writing the outputs of the formats table from a test as the command line and the page do, and results
// and font models made from glyphs in memory, without a library file.

#include "ExtractionEngine.h"
#include "FontModel.h"
#include "GlyphBitmap.h"
#include "OutputFormat.h"
#include "OutputRun.h"
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet::test {

// The extraction result of these glyphs, in this order, as if read from a library of their size.
inline ExtractionResult resultOf(int width, int height,
                                 const std::vector<std::pair<char16_t, GlyphBitmap>>& glyphs,
                                 const GlyphLayout& layout = {}) {
    ExtractionResult result;
    GlyphParams params;
    params.setSize(width, height);
    result.geometry = GlyphGeometry{width, height, params.bytesPerRow, params.glyphSize};
    result.layout = layout;
    for (const auto& [code, glyph] : glyphs) {
        result.codes.push_back(code);
        result.glyphs.insert(result.glyphs.end(), glyph.bytes().begin(), glyph.bytes().end());
    }
    return result;
}

// The font model of a result with these choices and a library font known by rule only.
inline FontModel modelOf(const ExtractionResult& result, AdvanceMode advance, int baseline,
                         std::optional<char16_t> defaultChar = std::nullopt, int gap = kDefaultAdvanceGap,
                         SpaceAdvances spaces = {}) {
    FontSettings settings;
    settings.font.baseline = baseline;
    settings.font.spaces = std::move(spaces);
    settings.advance = advance;
    settings.gap = gap;
    settings.defaultChar = defaultChar;
    auto model = FontModel::build(result, settings);
    if (!model) {
        throw std::runtime_error(model.error().message);
    }
    return std::move(*model);
}

// One output of the format of `option` ("--c") written to `path` through its own plan, with the header's
// font the library's (params; none by default, so that the base line is the rule's). The notes, or the
// error.
inline Result<std::vector<std::string>> writeFormat(std::string_view option, const ExtractionResult& result,
                                                    const std::filesystem::path& path,
                                                    FormatSettings settings = {},
                                                    const GlyphParams& params = {},
                                                    std::span<const PlanInput> inputs = {}) {
    const OutputFormat* format = findFormat(option);
    if (format == nullptr) {
        return makeError(ErrorKind::Usage, "no format " + std::string(option));
    }
    return writeOutput(result, LibrarySource{params, {}}, OutputRequest{format, path, std::move(settings)},
                       inputs);
}

inline std::string readWholeText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace quillet::test

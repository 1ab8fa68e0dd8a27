#include "Arguments.h"
#include "BdfExport.h"
#include "CodeRanges.h"
#include "Commands.h"
#include "FileIo.h"
#include "LibraryFile.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

int runExport(std::span<const std::string> args, CommandStreams& io) {
    static constexpr OptionSpec kSpecs[] = {
        {"--bdf", OptionKind::Value}, {"--range", OptionKind::Value}, {"--ascent", OptionKind::Value}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return reportUsage(io, "export", parsed.error().message);
    }
    if (parsed->positional.size() != 1) {
        return reportUsage(io, "export", "需要一个字库文件");
    }
    const auto target = parsed->value("--bdf");
    if (!target) {
        return reportUsage(io, "export", "需要 --bdf 输出文件");
    }
    const auto givenRanges = parseOptionalCodeRanges(parsed->value("--range"));
    if (!givenRanges) {
        return reportUsage(io, "export", givenRanges.error().message);
    }
    const std::optional<CodeRanges>& ranges = *givenRanges;

    auto library = LibraryReader::open(parsed->positional[0]);
    if (!library) {
        io.err << library.error().message << "\n";
        return kExitFailed;
    }
    const GlyphParams& params = library->params();
    int ascent = 0;
    if (auto value = parsed->value("--ascent")) {
        auto given = parseInteger(*value, 0, params.height);
        if (!given) {
            return reportUsage(io, "export",
                               "--ascent 应为 0-" + std::to_string(params.height) + " 的整数: " + *value);
        }
        ascent = static_cast<int>(*given);
    } else {
        ascent = baselineFromFont(params);
    }

    // Without --range every glyph with ink goes out, and the space, which a font for text needs even
    // though it is blank. With --range every code asked for goes out, blank or not, except the
    // surrogate halves, which are no characters.
    std::vector<BdfGlyph> glyphs;
    const std::vector<std::uint16_t> codes = (ranges ? *ranges : CodeRanges::all()).codes();
    auto read = library->forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        const bool wanted =
            ranges ? !(code >= 0xD800 && code <= 0xDFFF) : (glyph.hasVisibleInk() || code == 0x20);
        if (wanted) {
            glyphs.push_back({code, glyph});
        }
    });
    if (!read) {
        io.err << read.error().message << "\n";
        return kExitFailed;
    }
    const std::string text = formatBdf(params, ascent, glyphs);
    auto written = replaceFileAtomically(
        *target, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written) {
        io.err << written.error().message << "\n";
        return kExitFailed;
    }
    if (!library->complete()) {
        io.err << "警告: 字库文件不完整, 缺少的字形按空白处理\n";
    }
    io.out << "已导出 " << glyphs.size() << " 个字形到 " << displayPath(*target) << " (FONT_ASCENT " << ascent
           << ", FONT_DESCENT " << params.height - ascent << ")\n";
    return kExitOk;
}

} // namespace quillet::cli

#include "Arguments.h"
#include "BdfExport.h"
#include "CodeText.h"
#include "Commands.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "OutputOptions.h"
#include "OutputPlan.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

struct ExportOptions {
    std::string library;
    std::string target;
    std::optional<CodeRanges> ranges;
    std::optional<std::string> ascent; // checked against the library's height once it is read
    std::optional<std::uint16_t> defaultChar;
    AdvanceMode advance = AdvanceMode::Cell;
    int gap = kDefaultAdvanceGap;
};

Result<ExportOptions> parseExport(std::span<const std::string> args) {
    static constexpr OptionSpec kSpecs[] = {
        {"--bdf", OptionKind::Value},     {"--range", OptionKind::Value},
        {"--ascent", OptionKind::Value},  {"--default-char", OptionKind::Value},
        {"--advance", OptionKind::Value}, {"--gap", OptionKind::Value}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 1, 1, "需要一个字库文件"); !count) {
        return count.error();
    }
    const auto target = parsed->value("--bdf");
    if (!target) {
        return usageError("需要 --bdf 输出文件");
    }
    const auto ranges = parseOptionalCodeRanges(parsed->value("--range"));
    if (!ranges) {
        return usageError(ranges.error().message);
    }
    const auto defaultChar = defaultCharOption(*parsed);
    if (!defaultChar) {
        return defaultChar.error();
    }
    const auto advance = advanceOptions(*parsed);
    if (!advance) {
        return advance.error();
    }
    return ExportOptions{parsed->positional[0], *target,       *ranges,     parsed->value("--ascent"),
                         *defaultChar,          advance->mode, advance->gap};
}

Result<int> ascentFor(const ExportOptions& options, const GlyphParams& params) {
    if (!options.ascent) {
        return baselineFromFont(params, std::filesystem::path(options.library).parent_path());
    }
    auto given = parseInteger(*options.ascent, 0, params.height);
    if (!given) {
        return usageError("--ascent 应为 0-" + std::to_string(params.height) + " 的整数: " + *options.ascent);
    }
    return static_cast<int>(*given);
}

// Without --range every glyph with ink goes out, and the space characters, which a font for text needs
// even though they are blank. With --range every code asked for goes out, blank or not, except the
// surrogate halves, which are no characters. The default character always goes out.
Result<std::vector<BdfGlyph>> glyphsToExport(LibraryReader& library, const std::vector<std::uint16_t>& codes,
                                             const ExportOptions& options) {
    std::vector<BdfGlyph> glyphs;
    auto read = library.forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        const bool wanted =
            code == options.defaultChar ||
            (options.ranges ? !isSurrogate(code) : (glyph.hasVisibleInk() || isSpaceCharacter(code)));
        if (wanted) {
            glyphs.push_back({code, glyph});
        }
    });
    if (!read) {
        return read.error();
    }
    return glyphs;
}

Result<Summary> runExport(const ExportOptions& options, CommandStreams& io) {
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(options.library, "字库文件");
    const OutputId bdf = plan.addOutput(options.target, "--bdf");
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    auto library = LibraryReader::open(options.library);
    if (!library) {
        return library.error();
    }
    const GlyphParams& params = library->params();
    const auto ascent = ascentFor(options, params);
    if (!ascent) {
        return ascent.error();
    }
    // Every glyph that goes out is held and then drawn as text (two digits a byte, a line a row, some
    // hundred bytes of properties): known before the first record is read.
    CodeRanges ranges = options.ranges ? *options.ranges : CodeRanges::all();
    if (options.defaultChar) {
        ranges.ranges.push_back({*options.defaultChar, *options.defaultChar});
    }
    const std::vector<std::uint16_t> codes = ranges.codes();
    const std::uint64_t glyphBytes = calcGlyphSize(params.width, params.height);
    const std::uint64_t textBytes = params.height * (2 * calcBytesPerRow(params.width) + 1) + 160;
    plan.expectMemory(codes.size() * (glyphBytes + sizeof(BdfGlyph) + 2 * textBytes));
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    auto glyphs = glyphsToExport(*library, codes, options);
    if (!glyphs) {
        return glyphs.error();
    }
    if (glyphs->empty()) {
        // A font of no characters is of no use to any reader, and some refuse "CHARS 0".
        return makeError(ErrorKind::Refused, "--range 中没有可导出的字符 (代理项 D800-DFFF 不是字符)");
    }
    const std::filesystem::path folder = std::filesystem::path(options.library).parent_path();
    const BdfFont font{*ascent,
                       bdfFamilyName(params, folder),
                       options.defaultChar,
                       options.advance,
                       options.gap,
                       options.advance == AdvanceMode::Ink ? fontSpaceAdvances(params, folder)
                                                           : SpaceAdvances{}};
    const std::string text = formatBdf(params, font, *glyphs);
    auto written =
        plan.writeWhole(bdf, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!written) {
        return written.error();
    }
    std::vector<std::uint16_t> cut;
    for (const BdfGlyph& g : *glyphs) {
        if (bitmapWidthCutsInk(g.glyph, g.code, options.advance)) {
            cut.push_back(g.code);
        }
    }
    if (auto warning = halfCutWarning(cut)) {
        io.err << *warning << "\n";
    }
    if (!library->complete()) {
        io.err << "警告: 字库文件不完整, 缺少的字形按空白处理\n";
    }
    (plan.toStandardOutput(bdf) ? io.err : io.out)
        << "已导出 " << glyphs->size() << " 个字形到 " << displayPath(options.target) << " (FONT_ASCENT "
        << *ascent << ", FONT_DESCENT " << params.height - *ascent << ")\n";
    return Summary{};
}

} // namespace

Result<Summary> exportCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseExport(args), io, runExport);
}

} // namespace quillet::cli

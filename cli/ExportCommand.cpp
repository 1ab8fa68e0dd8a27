/*
 * Exports glyphs of a library as a BDF font. The options besides --bdf and --range come from the
 * shared format table, and the parser, the specs and the usage text filter it with the same
 * takesOption test, so they agree on what is accepted. runExport plans the output and checks the
 * expected memory before it reads a glyph; then glyphsToExport gathers the glyphs and writeOutputs
 * writes them. Notes and warnings go to err, and so does the closing message when the font itself
 * goes to standard output.
 */
#include "Arguments.h"
#include "CodeText.h"
#include "Commands.h"
#include "ExtractionEngine.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "OutputFormat.h"
#include "OutputPlan.h"
#include "OutputRun.h"
#include "Utf.h"

#include <algorithm>
#include <ostream>

namespace quillet::cli {

namespace {

// The lookup is dereferenced unchecked, so the format table must have an entry for "--bdf". Its
// address is kept in the OutputRequest, so the entry has to live as long as the command.
const OutputFormat& bdf() {
    return *findFormat("--bdf");
}

struct ExportOptions {
    std::string library;
    // Unset means that no --range was given, which is not the same as a range of all codes: only
    // then are blank glyphs dropped.
    std::optional<CodeRanges> ranges;
    OutputRequest output;
};

std::vector<OptionSpec> exportSpecs() {
    std::vector<OptionSpec> specs = {{bdf().row().option, OptionKind::Value}, {"--range", OptionKind::Value}};
    for (const FormatOption& option : formatOptions()) {
        if (takesOption(bdf(), option.word)) {
            // The spec only views the option's word, so the table must outlive the specs. An
            // option with no value text in the table is a flag.
            specs.push_back({option.word, option.value.empty() ? OptionKind::Flag : OptionKind::Value});
        }
    }
    return specs;
}

Result<ExportOptions> parseExport(std::span<const std::string> args) {
    const std::vector<OptionSpec> specs = exportSpecs();
    auto parsed = parseArguments(args, specs);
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
    ExportOptions options{parsed->positional[0], *ranges, {&bdf(), *target, {}}};
    // Settings are applied in the order of the table, not of the command line. A flag has no
    // stored value, so apply gets an empty text for it.
    for (const FormatOption& option : formatOptions()) {
        if (takesOption(bdf(), option.word) && parsed->has(option.word)) {
            if (auto applied = option.apply(options.output.settings, option.word,
                                            parsed->value(option.word).value_or(""));
                !applied) {
                return applied.error();
            }
        }
    }
    // What export picks is every code asked for, blank or not.
    options.output.settings.keepFillers = true;
    return options;
}

// Without --range every glyph with ink goes out, and the space characters, which a font for text needs
// even though they are blank. With --range every code asked for goes out, blank or not (the BDF leaves out
// the surrogate halves, which are no characters). The default character always goes out.
Result<ExtractionResult> glyphsToExport(LibraryReader& library, const std::vector<std::uint16_t>& codes,
                                        const ExportOptions& options) {
    ExtractionResult result;
    // Only the parameters are filled in, as a source for the geometry.
    LibraryHeader header;
    header.params = library.params();
    result.geometry = GlyphGeometry::of(header);
    const auto& defaultChar = options.output.settings.defaultChar;
    auto read = library.forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        // An unset default character equals no code. Without --range a blank 4E00 is dropped while
        // a blank space character stays; with --range 4E00-4E00 the blank glyph is kept.
        const bool wanted =
            code == defaultChar ||
            (options.ranges ? !isSurrogate(code) : (glyph.hasVisibleInk() || isSpaceCharacter(code)));
        if (wanted) {
            // Codes and bitmaps must grow together: the bytes carry no code of their own, and only
            // their order ties them to it.
            result.codes.push_back(static_cast<char16_t>(code));
            result.glyphs.insert(result.glyphs.end(), glyph.bytes().begin(), glyph.bytes().end());
        }
    });
    if (!read) {
        return read.error();
    }
    return result;
}

Result<Summary> runExport(const ExportOptions& options, CommandStreams& io) {
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(options.library, "字库文件");
    OutputRequest output = options.output;
    auto files = planOutputs(plan, std::span(&output, 1));
    if (!files) {
        return files.error();
    }
    auto library = LibraryReader::open(options.library);
    if (!library) {
        return library.error();
    }
    const GlyphParams& params = library->params();
    // Every glyph that goes out is held, then written a character at a time: known before the first
    // record is read.
    CodeRanges ranges = options.ranges ? *options.ranges : CodeRanges::all();
    // Added to the ranges so that forEach visits the default character even when it lies outside
    // --range.
    if (const auto& defaultChar = output.settings.defaultChar) {
        ranges.ranges.push_back({*defaultChar, *defaultChar});
    }
    const std::vector<std::uint16_t> codes = ranges.codes();
    // Counts the codes asked for, not the glyphs kept, since blanks show only on reading. It must
    // be set before plan.check.
    plan.expectMemory(codes.size() * (calcGlyphSize(params.width, params.height) + 64));
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    auto result = glyphsToExport(*library, codes, options);
    if (!result) {
        return result.error();
    }
    // A range of surrogates alone normally leaves the result empty. The all_of test catches a
    // default character that is itself a surrogate, as glyphsToExport lets it through.
    if (result->empty() || (options.ranges && std::all_of(result->codes.begin(), result->codes.end(),
                                                          [](char16_t c) { return isSurrogate(c); }))) {
        // A font of no characters is of no use to any reader, and some refuse "CHARS 0".
        return makeError(ErrorKind::Refused, "--range 中没有可导出的字符 (代理项 D800-DFFF 不是字符)");
    }
    std::vector<std::string> notes;
    auto written = writeOutputs(*result, LibrarySource{params, options.library}, std::span(&output, 1),
                                *files, plan, notes);
    // Printed before the error check, so that the notes appear even when writing failed.
    for (const std::string& note : notes) {
        io.err << note << "\n";
    }
    if (!written) {
        return written.error();
    }
    // Only a warning: the font has been written and the status stays 0.
    if (!library->complete()) {
        io.err << "警告: 字库文件不完整, 缺少的字形按空白处理\n";
    }
    // One request was passed in, so the first entry is the font. Its message must not go to out
    // when the font does, or it would end up inside the font data.
    const WrittenOutput& font = written->front();
    (plan.toStandardOutput(files->front().ids.front()) ? io.err : io.out)
        << "已导出 " << font.glyphs << " 个字形到 " << displayPath(output.path) << " (FONT_ASCENT "
        << font.baseline << ", FONT_DESCENT " << font.descent << ")\n";
    return Summary{};
}

} // namespace

std::string exportUsage() {
    std::string usage = "quillet export LIBRARY --bdf FILE [--range R]";
    for (const FormatOption& option : formatOptions()) {
        if (takesOption(bdf(), option.word)) {
            // A flag comes out as " [WORD]", an option with a value as " [WORD VALUE]".
            usage += " [" + std::string(option.word) +
                     (option.value.empty() ? "" : " " + std::string(option.value)) + "]";
        }
    }
    return usage;
}

Result<Summary> exportCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseExport(args), io, runExport);
}

} // namespace quillet::cli

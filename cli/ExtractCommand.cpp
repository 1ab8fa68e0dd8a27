#include "Arguments.h"
#include "CodeText.h"
#include "Commands.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "Messages.h"
#include "OutputFormat.h"
#include "OutputPlan.h"
#include "OutputRun.h"
#include "TextFile.h"
#include "Utf.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace quillet::cli {

namespace {

// A text file larger than this cannot be meant as a list of characters.
constexpr std::uint64_t kMaxTextFileBytes = 256ull << 20;

// The options: where the characters come from, then one per output of the formats table and one per
// option the formats take.
std::vector<OptionSpec> extractSpecs() {
    std::vector<OptionSpec> specs = {
        {"--text", OptionKind::Value}, {"--text-file", OptionKind::Value}, {"--source", OptionKind::Value}};
    for (const OutputFormat* format : outputFormats()) {
        specs.push_back({format->row().option, OptionKind::Value});
    }
    for (const FormatOption& option : formatOptions()) {
        specs.push_back({option.word, option.value.empty() ? OptionKind::Flag : OptionKind::Value});
    }
    return specs;
}

struct ExtractOptions {
    std::string library;
    std::optional<std::string> text;     // --text
    std::optional<std::string> textFile; // --text-file, "-" for standard input
    ExtractSource source = ExtractSource::InputBox;
    GlyphLayout layout;                 // how the result's text is laid out when it is printed
    std::vector<OutputRequest> outputs; // in the order of the formats table
};

// The characters to extract, as the input box would hold them. "-" as the text file is standard input.
// Bytes that are not UTF-8 become U+FFFD, and the user is told where the first one is.
Result<std::u16string> inputText(const ExtractOptions& options, CommandStreams& io) {
    if (!options.text && !options.textFile) {
        return buildCharacterSet(options.source);
    }
    DecodedText decoded;
    std::string name = "--text";
    if (options.text) {
        decoded = decodeUtf8Text(*options.text);
    } else {
        const bool standardInput = *options.textFile == "-";
        auto bytes = readInputFile(io, *options.textFile, kMaxTextFileBytes);
        if (!bytes) {
            return bytes.error();
        }
        decoded = decodeTextFile(*bytes);
        name = standardInput ? std::string("标准输入") : *options.textFile;
    }
    if (auto warning = textWarning(decoded, name, "提取")) {
        io.err << *warning << "\n";
    }
    return std::move(decoded.text);
}

// The percentage on one terminal line, rewritten in place; the run sets it back to 0 at its end.
void showProgress(std::ostream& err, int percent) {
    err << "\r提取中 " << percent << "%" << std::flush;
}

// The array text as UTF-8 on standard output, a character at a time, so that the text of a whole Unicode
// extraction never exists at once. A unit that UTF-8 cannot carry (a lone surrogate half) shows as U+FFFD
// here; the files keep it.
void printText(std::ostream& out, const ExtractionResult& result) {
    for (std::size_t i = 0; i < result.codes.size() && out.good(); ++i) {
        out << utf16ToUtf8(glyphBlockText(result.codes[i], result.record(i), result.geometry, result.layout));
    }
}

Result<ExtractSource> sourceOption(const ParsedArguments& parsed) {
    const int inputs =
        int(parsed.has("--text")) + int(parsed.has("--text-file")) + int(parsed.has("--source"));
    if (inputs != 1) {
        return usageError("需要 --text、--text-file 或 --source 中的一个");
    }
    auto name = parsed.value("--source");
    if (!name) {
        return ExtractSource::InputBox;
    }
    // In the order of ExtractSource.
    if (auto source = optionChoice(*name, "unicode|ascii|gb2312")) {
        return static_cast<ExtractSource>(*source);
    }
    return usageError("--source 应为 ascii、gb2312 或 unicode: " + *name);
}

std::string joinOptions(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : "、") + word;
    }
    return text;
}

// An option no asked output takes is a usage error naming the outputs that take it.
Result<void> checkOptionTaken(const FormatOption& option, const std::vector<const OutputFormat*>& asked) {
    std::vector<std::string> takers;
    for (const OutputFormat* format : outputFormats()) {
        if (takesOption(*format, option.word)) {
            takers.push_back(std::string(format->row().option));
        }
    }
    if (std::any_of(asked.begin(), asked.end(),
                    [&](const OutputFormat* f) { return takesOption(*f, option.word); })) {
        return {};
    }
    if (asked.empty()) {
        return usageError(std::string(option.word) + " 只用于 " + joinOptions(takers));
    }
    std::vector<std::string> askedWords;
    for (const OutputFormat* format : asked) {
        askedWords.push_back(std::string(format->row().option));
    }
    return usageError(std::string(option.word) + " 不用于 " + joinOptions(askedWords) + " (只用于 " +
                      joinOptions(takers) + ")");
}

// The outputs asked for, each with the settings of the options it takes. Without an output the text goes
// to standard output as the TXT output holds it, so the options of that output apply to it.
Result<std::vector<OutputRequest>> outputRequests(const ParsedArguments& parsed, GlyphLayout& printedLayout) {
    std::vector<const OutputFormat*> asked;
    for (const OutputFormat* format : outputFormats()) {
        if (parsed.has(format->row().option)) {
            asked.push_back(format);
        }
    }
    if (asked.empty()) {
        OutputRequest printed{findFormat("--txt"), {}, {}};
        for (const FormatOption& option : formatOptions()) {
            if (parsed.has(option.word) && takesOption(*printed.format, option.word)) {
                if (auto applied =
                        option.apply(printed.settings, option.word, parsed.value(option.word).value_or(""));
                    !applied) {
                    return applied.error();
                }
            }
        }
        printedLayout = printed.settings.layout;
        for (const FormatOption& option : formatOptions()) {
            if (parsed.has(option.word) && !takesOption(*printed.format, option.word)) {
                return checkOptionTaken(option, {}).error();
            }
        }
        return std::vector<OutputRequest>{};
    }
    std::vector<OutputRequest> requests;
    for (const OutputFormat* format : asked) {
        requests.push_back({format, *parsed.value(format->row().option), {}});
    }
    for (const FormatOption& option : formatOptions()) {
        if (!parsed.has(option.word)) {
            continue;
        }
        if (auto taken = checkOptionTaken(option, asked); !taken) {
            return taken.error();
        }
        const std::string value = parsed.value(option.word).value_or("");
        for (OutputRequest& request : requests) {
            if (takesOption(*request.format, option.word)) {
                if (auto applied = option.apply(request.settings, option.word, value); !applied) {
                    return applied.error();
                }
            }
        }
    }
    return requests;
}

Result<ExtractOptions> parseExtract(std::span<const std::string> args) {
    const std::vector<OptionSpec> specs = extractSpecs();
    auto parsed = parseArguments(args, specs);
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 1, 1, "需要一个字库文件"); !count) {
        return count.error();
    }
    const auto source = sourceOption(*parsed);
    if (!source) {
        return source.error();
    }
    GlyphLayout printedLayout;
    auto outputs = outputRequests(*parsed, printedLayout);
    if (!outputs) {
        return outputs.error();
    }
    ExtractOptions options{
        parsed->positional[0], parsed->value("--text"), parsed->value("--text-file"), *source,
        printedLayout,         std::move(*outputs)};
    // The records go out laid out as --scan, --bit-order and --invert say: the outputs that take them
    // share one layout, and without an output the printed text has it.
    for (const OutputRequest& request : options.outputs) {
        if (takesOption(*request.format, "--scan")) {
            options.layout = request.settings.layout;
        }
    }
    return options;
}

// The extraction, with its percentage on a watching terminal. Its text is not built: the outputs and the
// printed text are made a character at a time.
Result<ExtractionResult> extractWithProgress(SelectedLibrary& library, const std::u16string& text,
                                             const GlyphLayout& layout, CommandStreams& io) {
    ProgressCallback progress;
    if (io.errIsTerminal) {
        // Called before every record; the terminal only hears of a change.
        progress = [&io, shown = -1](int percent) mutable {
            if (percent != shown) {
                shown = percent;
                showProgress(io.err, percent);
            }
        };
    }
    auto result = runExtraction(library, text, progress, layout, ResultText::Skipped);
    if (io.errIsTerminal) {
        io.err << "\r" << std::string(12, ' ') << "\r" << std::flush;
    }
    return result;
}

Result<Summary> runExtract(const ExtractOptions& options, CommandStreams& io) {
    // Every file the extraction reads and writes is named before anything is read: an output that is an
    // input or another output is refused up front. Planning completes each output's settings.
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(options.library, "字库文件");
    if (options.textFile) {
        plan.addInput(*options.textFile, "--text-file");
    }
    std::vector<OutputRequest> outputs = options.outputs;
    auto files = planOutputs(plan, outputs);
    if (!files) {
        return files.error();
    }
    SelectedLibrary library;
    if (auto selected = selectLibrary(library, options.library); !selected) {
        return selected.error();
    }
    auto text = inputText(options, io);
    if (!text) {
        return text.error();
    }
    auto result = extractWithProgress(library, *text, options.layout, io);
    if (!result) {
        return result.error();
    }
    if (auto warning = blankGlyphWarning(*result)) {
        io.err << "警告: " << *warning << "\n";
    }
    if (outputs.empty()) {
        printText(io.out, *result);
        return Summary{};
    }
    std::vector<std::string> notes;
    const LibrarySource source{library.header.params, library.path};
    const auto written = writeOutputs(*result, source, outputs, *files, plan, notes);
    for (const std::string& note : notes) {
        io.err << note << "\n";
    }
    if (!written) {
        return written.error();
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!plan.toStandardOutput((*files)[i].ids.front())) {
            io.out << msg::kSaveSucceeded << " " << outputs[i].path.string() << "\n";
        }
    }
    return Summary{};
}

} // namespace

std::string extractUsage() {
    std::string text =
        "quillet extract LIBRARY (--text TEXT | --text-file FILE | --source ascii|gb2312|unicode)\n"
        "                [输出 FILE]... [选项]...   (不给输出时, C 数组文本写到标准输出)";

    text += "\n  输出:";
    for (const OutputFormat* format : outputFormats()) {
        const FormatRow& row = format->row();
        std::string line = "\n    " + std::string(row.option) + " FILE";
        line.resize(std::max<std::size_t>(line.size(), 22), ' ');
        text += line + std::string(row.help);
        std::string words;
        for (const FormatOption& option : formatOptions()) {
            if (takesOption(*format, option.word)) {
                words += " " + std::string(option.word);
            }
        }
        if (!words.empty()) {
            text += "\n                          " + words;
        }
    }
    text += "\n  选项:";
    for (const FormatOption& option : formatOptions()) {
        text += "\n    " + std::string(option.word) +
                (option.value.empty() ? "" : " " + std::string(option.value));
    }
    return text;
}

Result<Summary> extractCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseExtract(args), io, runExtract);
}

} // namespace quillet::cli

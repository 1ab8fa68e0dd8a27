#include "Arguments.h"
#include "COutput.h"
#include "Commands.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "Messages.h"
#include "TextFile.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace quillet::cli {

namespace {

// A text file larger than this cannot be meant as a list of characters.
constexpr std::uint64_t kMaxTextFileBytes = 256ull << 20;

const OptionSpec kSpecs[] = {
    {"--text", OptionKind::Value},  {"--text-file", OptionKind::Value}, {"--source", OptionKind::Value},
    {"--txt", OptionKind::Value},   {"--bin", OptionKind::Value},       {"--index", OptionKind::Value},
    {"--c", OptionKind::Value},     {"--c-name", OptionKind::Value},    {"--c-drawings", OptionKind::Flag},
    {"--scan", OptionKind::Value},  {"--bit-order", OptionKind::Value}, {"--invert", OptionKind::Flag},
    {"--sorted", OptionKind::Flag},
};

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::optional<ExtractSource> parseSource(const std::string& name) {
    const std::string lower = lowerCase(name);
    if (lower == "ascii") {
        return ExtractSource::Ascii;
    }
    if (lower == "gb2312") {
        return ExtractSource::Gb2312;
    }
    if (lower == "unicode") {
        return ExtractSource::Unicode;
    }
    return std::nullopt;
}

std::optional<IndexEncoding> parseIndex(const std::string& name) {
    const std::string lower = lowerCase(name);
    if (lower == "none") {
        return IndexEncoding::NoIndex;
    }
    if (lower == "unicode") {
        return IndexEncoding::Unicode;
    }
    if (lower == "gb2312") {
        return IndexEncoding::Gb2312;
    }
    return std::nullopt;
}

// The characters to extract, as the input box would hold them. "-" as the text file is standard input.
// Bytes that are not UTF-8 become U+FFFD, and the user is told where the first one is.
Result<std::u16string> inputText(const ParsedArguments& parsed, ExtractSource source, CommandStreams& io) {
    if (auto text = parsed.value("--text")) {
        if (auto invalid = firstInvalidUtf8(*text)) {
            io.err << "警告: --text 的第 " << *invalid + 1 << " 个字节起不是有效的 UTF-8, 已按 U+FFFD 提取\n";
        }
        return utf8ToUtf16(*text);
    }
    if (auto file = parsed.value("--text-file")) {
        auto bytes = readInputFile(io, *file, kMaxTextFileBytes);
        if (!bytes) {
            return bytes.error();
        }
        DecodedText decoded = decodeTextFile(*bytes);
        if (decoded.firstInvalidByte) {
            io.err << "警告: " << (*file == "-" ? std::string("标准输入") : *file) << " 的第 "
                   << *decoded.firstInvalidByte + 1 << " 个字节起不是有效的 UTF-8, 已按 U+FFFD 提取\n";
        }
        return std::move(decoded.text);
    }
    return buildCharacterSet(source);
}

// The percentage on one terminal line, rewritten in place; the run sets it back to 0 at its end.
void showProgress(std::ostream& err, int percent) {
    err << "\r提取中 " << percent << "%" << std::flush;
}

// The array text as UTF-8, converted a slice at a time so that the text of a whole Unicode extraction
// never exists twice. A unit that UTF-8 cannot carry (a lone surrogate half) shows as U+FFFD here; the
// files keep it.
void printText(std::ostream& out, std::u16string_view text) {
    constexpr std::size_t kSlice = 64 * 1024;
    while (!text.empty() && out.good()) {
        std::size_t size = std::min(kSlice, text.size());
        // Never cut a surrogate pair in two.
        if (size < text.size() && isHighSurrogate(text[size - 1])) {
            ++size;
        }
        out << utf16ToUtf8(text.substr(0, size));
        text.remove_prefix(size);
    }
}

// The layout of every output from --scan, --bit-order and --invert; the bit order defaults to the scan's.
Result<GlyphLayout> layoutOption(const ParsedArguments& parsed) {
    GlyphLayout layout;
    if (auto name = parsed.value("--scan")) {
        auto scan = parseScanLayout(lowerCase(*name));
        if (!scan) {
            return usageError("--scan 应为 rows、columns 或 pages: " + *name);
        }
        layout.scan = *scan;
    }
    layout.bitOrder = defaultBitOrder(layout.scan);
    if (auto name = parsed.value("--bit-order")) {
        auto order = parseBitOrder(lowerCase(*name));
        if (!order) {
            return usageError("--bit-order 应为 msb 或 lsb: " + *name);
        }
        layout.bitOrder = *order;
    }
    layout.ink = parsed.has("--invert") ? Ink::Zero : Ink::One;
    return layout;
}

// The C options from --c-name and --c-drawings; the prefix defaults to one made from the file name.
Result<COptions> cOptions(const ParsedArguments& parsed, const std::string& sourcePath) {
    COptions options;
    if (auto name = parsed.value("--c-name")) {
        if (!isCIdentifier(*name)) {
            return usageError("--c-name 应为 C 标识符: " + *name);
        }
        options.prefix = *name;
    } else {
        options.prefix = cIdentifierFrom(std::filesystem::path(sourcePath).stem().string());
    }
    options.drawings = parsed.has("--c-drawings") ? CDrawings::Yes : CDrawings::No;
    return options;
}

int fail(CommandStreams& io, const Error& error) {
    io.err << error.message << "\n";
    return kExitFailed;
}

} // namespace

int runExtract(std::span<const std::string> args, CommandStreams& io) {
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return reportUsage(io, "extract", parsed.error().message);
    }
    if (parsed->positional.size() != 1) {
        return reportUsage(io, "extract",
                           parsed->positional.empty() ? "需要一个字库文件"
                                                      : "多余的参数 " + parsed->positional[1]);
    }
    const int inputs =
        int(parsed->has("--text")) + int(parsed->has("--text-file")) + int(parsed->has("--source"));
    if (inputs != 1) {
        return reportUsage(io, "extract", "需要 --text、--text-file 或 --source 中的一个");
    }
    ExtractSource source = ExtractSource::InputBox;
    if (auto name = parsed->value("--source")) {
        auto parsedSource = parseSource(*name);
        if (!parsedSource) {
            return reportUsage(io, "extract", "--source 应为 ascii、gb2312 或 unicode: " + *name);
        }
        source = *parsedSource;
    }
    IndexEncoding index = IndexEncoding::NoIndex;
    if (auto name = parsed->value("--index")) {
        if (!parsed->has("--bin")) {
            return reportUsage(io, "extract", "--index 只用于 --bin");
        }
        auto parsedIndex = parseIndex(*name);
        if (!parsedIndex) {
            return reportUsage(io, "extract", "--index 应为 none、unicode 或 gb2312: " + *name);
        }
        index = *parsedIndex;
    }
    for (const char* cOnly : {"--c-name", "--c-drawings"}) {
        if (parsed->has(cOnly) && !parsed->has("--c")) {
            return reportUsage(io, "extract", std::string(cOnly) + " 只用于 --c");
        }
    }
    if (parsed->has("--sorted") && !parsed->has("--bin") && !parsed->has("--c")) {
        return reportUsage(io, "extract", "--sorted 只用于 --bin 和 --c");
    }
    auto layout = layoutOption(*parsed);
    if (!layout) {
        return reportUsage(io, "extract", layout.error().message);
    }
    std::optional<COptions> cFile;
    if (auto cPath = parsed->value("--c")) {
        auto options = cOptions(*parsed, *cPath);
        if (!options) {
            return reportUsage(io, "extract", options.error().message);
        }
        cFile = *options;
    }

    const auto txtPath = parsed->value("--txt");
    const auto binPath = parsed->value("--bin");
    const auto cPath = parsed->value("--c");
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(parsed->positional[0], "字库文件");
    if (auto file = parsed->value("--text-file")) {
        plan.addInput(*file, "--text-file");
    }
    const std::optional<OutputId> txtOut =
        txtPath ? std::optional(plan.addOutput(*txtPath, "--txt")) : std::nullopt;
    const std::optional<OutputId> binOut =
        binPath ? std::optional(plan.addOutput(*binPath, "--bin")) : std::nullopt;
    CFileIds cOut;
    if (cPath) {
        if (auto added = addCFiles(plan, *cPath, cOut); !added) {
            return reportPlanError(io, "extract", added.error());
        }
    }
    if (auto checked = plan.check(); !checked) {
        return reportPlanError(io, "extract", checked.error());
    }
    SelectedLibrary library;
    if (auto selected = selectLibrary(library, parsed->positional[0]); !selected) {
        return fail(io, selected.error());
    }
    auto text = inputText(*parsed, source, io);
    if (!text) {
        return fail(io, text.error());
    }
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
    auto result = runExtraction(library, *text, progress, *layout);
    if (io.errIsTerminal) {
        io.err << "\r" << std::string(12, ' ') << "\r" << std::flush;
    }
    if (!result) {
        return fail(io, result.error());
    }

    if (!txtPath && !binPath && !cPath) {
        printText(io.out, result->text);
        return kExitOk;
    }
    if (txtOut) {
        plan.expectSize(*txtOut, result->text.size() * sizeof(char16_t));
        if (auto checked = plan.check(); !checked) {
            return fail(io, checked.error());
        }
    }
    // Every file is written before any is committed: a failure anywhere leaves every target as it was.
    if (auto opened = plan.open(); !opened) {
        return fail(io, opened.error());
    }
    if (txtOut) {
        if (auto written = writeTxtFile(plan.file(*txtOut), *result); !written) {
            return fail(io, written.error());
        }
    }
    if (binOut) {
        const RecordOrder order = parsed->has("--sorted") ? RecordOrder::ByCode : RecordOrder::Selection;
        if (auto written = writeBinFile(plan.file(*binOut), *result, index, order); !written) {
            return fail(io, written.error());
        }
    }
    if (cPath) {
        // The C table is always in code order: its lookup searches by halves.
        if (auto written =
                writeCFiles(plan.file(cOut.source), plan.file(cOut.header), *result, *cFile, cOut.headerName);
            !written) {
            return fail(io, written.error());
        }
    }
    if (auto committed = plan.commit(); !committed) {
        return fail(io, committed.error());
    }
    for (const auto& [path, output] : {std::pair(txtPath, txtOut), std::pair(binPath, binOut),
                                       std::pair(cPath, cPath ? std::optional(cOut.source) : std::nullopt)}) {
        if (path && !plan.toStandardOutput(*output)) {
            io.out << msg::kSaveSucceeded << " " << *path << "\n";
        }
    }
    return kExitOk;
}

} // namespace quillet::cli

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
        Result<std::vector<std::uint8_t>> bytes = std::vector<std::uint8_t>{};
        if (*file == "-") {
            std::vector<std::uint8_t> read;
            char buffer[65536];
            while (io.in.read(buffer, sizeof buffer) || io.in.gcount() > 0) {
                read.insert(read.end(), buffer, buffer + io.in.gcount());
                if (read.size() > kMaxTextFileBytes) {
                    return fileError(FileAction::Read, "标准输入", EFBIG);
                }
            }
            bytes = std::move(read);
        } else {
            bytes = readWholeFile(*file, kMaxTextFileBytes);
        }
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

// An output that is one of the inputs (or the other output) would destroy it: refused before anything is
// read or written. Links and other spellings of the same file are caught by device and inode.
std::optional<std::string> sameFileConflict(const ParsedArguments& parsed) {
    const auto txt = parsed.value("--txt");
    const auto bin = parsed.value("--bin");
    std::vector<std::pair<std::string, std::string>> inputs{{"字库文件", parsed.positional[0]}};
    if (auto file = parsed.value("--text-file"); file && *file != "-") {
        inputs.emplace_back("--text-file", *file);
    }
    for (const auto& output : {txt, bin}) {
        if (!output || output->empty()) {
            continue;
        }
        for (const auto& [what, input] : inputs) {
            if (sameFile(*output, input)) {
                return "输出文件 " + *output + " 与" + what + " " + input +
                       " 是同一个文件, 写入会毁掉它; 什么都没有写";
            }
        }
    }
    if (txt && bin && !txt->empty() && sameFile(*txt, *bin)) {
        return "--txt 与 --bin 是同一个文件 " + *bin + ", 后写的会覆盖先写的; 什么都没有写";
    }
    return std::nullopt;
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

    if (auto conflict = sameFileConflict(*parsed)) {
        io.err << *conflict << "\n";
        return kExitFailed;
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

    const auto txtPath = parsed->value("--txt");
    const auto binPath = parsed->value("--bin");
    const auto cPath = parsed->value("--c");
    if (!txtPath && !binPath && !cPath) {
        printText(io.out, result->text);
        return kExitOk;
    }
    if (txtPath) {
        if (auto written = writeTxtFile(*txtPath, *result); !written) {
            return fail(io, written.error());
        }
        io.out << msg::kSaveSucceeded << " " << *txtPath << "\n";
    }
    if (binPath) {
        const RecordOrder order = parsed->has("--sorted") ? RecordOrder::ByCode : RecordOrder::Selection;
        if (auto written = writeBinFile(*binPath, *result, index, order); !written) {
            return fail(io, written.error());
        }
        io.out << msg::kSaveSucceeded << " " << *binPath << "\n";
    }
    if (cPath) {
        // The C table is always in code order: its lookup searches by halves.
        if (auto written = writeCFiles(*cPath, *result, *cFile); !written) {
            return fail(io, written.error());
        }
        io.out << msg::kSaveSucceeded << " " << *cPath << "\n";
    }
    return kExitOk;
}

} // namespace quillet::cli

#include "Arguments.h"
#include "Commands.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "Messages.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace quillet::cli {

namespace {

// A text file larger than this cannot be meant as a list of characters.
constexpr std::uint64_t kMaxTextFileBytes = 256ull << 20;

const OptionSpec kSpecs[] = {
    {"--text", OptionKind::Value}, {"--text-file", OptionKind::Value}, {"--source", OptionKind::Value},
    {"--txt", OptionKind::Value},  {"--bin", OptionKind::Value},       {"--index", OptionKind::Value},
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

// The characters to extract, as the input box would hold them.
Result<std::u16string> inputText(const ParsedArguments& parsed, ExtractSource source) {
    if (auto text = parsed.value("--text")) {
        return utf8ToUtf16(*text);
    }
    if (auto file = parsed.value("--text-file")) {
        auto bytes = readWholeFile(*file, kMaxTextFileBytes);
        if (!bytes) {
            return bytes.error();
        }
        return utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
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
    while (!text.empty()) {
        std::size_t size = std::min(kSlice, text.size());
        // Never cut a surrogate pair in two.
        if (size < text.size() && isHighSurrogate(text[size - 1])) {
            ++size;
        }
        out << utf16ToUtf8(text.substr(0, size));
        text.remove_prefix(size);
    }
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

    SelectedLibrary library;
    if (auto selected = selectLibrary(library, parsed->positional[0]); !selected) {
        return fail(io, selected.error());
    }
    auto text = inputText(*parsed, source);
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
    auto result = runExtraction(library, *text, progress);
    if (io.errIsTerminal) {
        io.err << "\r" << std::string(12, ' ') << "\r" << std::flush;
    }
    if (!result) {
        return fail(io, result.error());
    }

    const auto txtPath = parsed->value("--txt");
    const auto binPath = parsed->value("--bin");
    if (!txtPath && !binPath) {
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
        if (auto written = writeBinFile(*binPath, *result, index); !written) {
            return fail(io, written.error());
        }
        io.out << msg::kSaveSucceeded << " " << *binPath << "\n";
    }
    return kExitOk;
}

} // namespace quillet::cli

#include "Arguments.h"
#include "BdfExport.h"
#include "COutput.h"
#include "CodeText.h"
#include "Commands.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FileIo.h"
#include "LvglFont.h"
#include "Messages.h"
#include "OutputOptions.h"
#include "OutputPlan.h"
#include "TextFile.h"
#include "U8g2Font.h"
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
    {"--text", OptionKind::Value},
    {"--text-file", OptionKind::Value},
    {"--source", OptionKind::Value},
    {"--txt", OptionKind::Value},
    {"--bin", OptionKind::Value},
    {"--index", OptionKind::Value},
    {"--c", OptionKind::Value},
    {"--c-name", OptionKind::Value},
    {"--c-drawings", OptionKind::Flag},
    {"--scan", OptionKind::Value},
    {"--bit-order", OptionKind::Value},
    {"--invert", OptionKind::Flag},
    {"--sorted", OptionKind::Flag},
    kDefaultCharSpec,
    kAdvanceSpecs[0],
    kAdvanceSpecs[1],
    {"--c-index", OptionKind::Value},
    {"--c-progmem", OptionKind::Flag},
    {"--c-section", OptionKind::Value},
    {"--lvgl", OptionKind::Value},
    {"--lvgl-bin", OptionKind::Value},
    {"--lvgl-name", OptionKind::Value},
    {"--lvgl-version", OptionKind::Value},
    kU8g2Specs[0],
    kU8g2Specs[1],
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

struct ExtractOptions {
    std::string library;
    std::optional<std::string> text;     // --text
    std::optional<std::string> textFile; // --text-file, "-" for standard input
    ExtractSource source = ExtractSource::InputBox;
    GlyphLayout layout;
    IndexEncoding index = IndexEncoding::NoIndex;
    RecordOrder order = RecordOrder::Selection;
    std::optional<std::string> txt;
    std::optional<std::string> bin;
    std::optional<std::string> c;
    COptions cFile;
    std::optional<std::string> lvgl;    // --lvgl: the C font
    std::optional<std::string> lvglBin; // --lvgl-bin: the binary font
    LvglOptions lvglFont;
    std::optional<std::string> u8g2;
    U8g2FileOptions u8g2File;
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

// The C options from --c-name, --c-drawings, --default-char, --c-index, --c-progmem and --c-section; the
// prefix defaults to one made from the file name.
Result<COptions> cOptions(const ParsedArguments& parsed, const std::string& sourcePath) {
    COptions options;
    if (auto name = parsed.value("--c-name")) {
        if (!isCIdentifier(*name)) {
            return usageError("--c-name 应为 C 标识符: " + *name);
        }
        if (auto problem = cPrefixProblem(*name); problem && problem->kind == CPrefixProblem::Kind::Refused) {
            return usageError("--c-name: " + problem->message);
        }
        options.prefix = *name;
    } else {
        options.prefix = cIdentifierFrom(std::filesystem::path(sourcePath).stem().string());
    }
    options.drawings = parsed.has("--c-drawings") ? CDrawings::Yes : CDrawings::No;
    const auto defaultChar = defaultCharOption(parsed);
    if (!defaultChar) {
        return defaultChar.error();
    }
    if (*defaultChar) {
        options.defaultChar = static_cast<char16_t>(**defaultChar);
    }
    const auto advance = advanceOptions(parsed);
    if (!advance) {
        return advance.error();
    }
    options.advance = advance->mode;
    options.gap = advance->gap;
    if (auto name = parsed.value("--c-index")) {
        const std::string lower = lowerCase(*name);
        if (lower != "unicode" && lower != "gb2312") {
            return usageError("--c-index 应为 unicode 或 gb2312: " + *name);
        }
        options.index = lower == "gb2312" ? CIndex::Gb2312 : CIndex::Unicode;
    }
    options.progmem = parsed.has("--c-progmem");
    if (auto name = parsed.value("--c-section")) {
        if (!isCSectionName(*name)) {
            return usageError("--c-section 只能由字母、数字、'_'、'.' 和 '$' 组成 (至多 64 个): " + *name);
        }
        options.section = *name;
    }
    return options;
}

// --u8g2-name (by default a name made from the file name) and the advances, half when not told.
Result<U8g2FileOptions> u8g2Options(const ParsedArguments& parsed, const std::string& path) {
    U8g2FileOptions options;
    if (auto name = parsed.value("--u8g2-name")) {
        if (!isCIdentifier(*name)) {
            return usageError("--u8g2-name 应为 C 标识符: " + *name);
        }
        options.name = *name;
    } else {
        options.name = cIdentifierFrom(std::filesystem::path(path).stem().string());
    }
    const auto advance = advanceOptions(parsed, AdvanceMode::Half);
    if (!advance) {
        return advance.error();
    }
    options.metrics.advance = AdvanceRule{advance->mode, advance->gap, {}};
    return options;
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
    auto source = parseSource(*name);
    if (!source) {
        return usageError("--source 应为 ascii、gb2312 或 unicode: " + *name);
    }
    return *source;
}

Result<IndexEncoding> indexOption(const ParsedArguments& parsed) {
    auto name = parsed.value("--index");
    if (!name) {
        return IndexEncoding::NoIndex;
    }
    if (!parsed.has("--bin")) {
        return usageError("--index 只用于 --bin");
    }
    auto index = parseIndex(*name);
    if (!index) {
        return usageError("--index 应为 none、unicode 或 gb2312: " + *name);
    }
    return *index;
}

// The LVGL font's options from --lvgl-name, --lvgl-version, --advance, --gap and --default-char; the name
// defaults to one made from the C file's name, else the binary file's.
Result<LvglOptions> lvglOptions(const ParsedArguments& parsed) {
    LvglOptions options;
    if (auto name = parsed.value("--lvgl-name")) {
        if (!isCIdentifier(*name)) {
            return usageError("--lvgl-name 应为 C 标识符: " + *name);
        }
        options.name = *name;
    } else {
        const std::string file = parsed.value("--lvgl").value_or(parsed.value("--lvgl-bin").value_or(""));
        options.name = cIdentifierFrom(std::filesystem::path(file).stem().string());
    }
    if (auto version = parsed.value("--lvgl-version")) {
        if (*version != "8" && *version != "9") {
            return usageError("--lvgl-version 应为 8 或 9: " + *version);
        }
        options.version = *version == "8" ? LvglVersion::V8 : LvglVersion::V9;
    }
    const auto advance = advanceOptions(parsed);
    if (!advance) {
        return advance.error();
    }
    options.advance = parsed.has("--advance") ? advance->mode : kLvglDefaultAdvance;
    options.gap = advance->gap;
    const auto defaultChar = defaultCharOption(parsed);
    if (!defaultChar) {
        return defaultChar.error();
    }
    if (*defaultChar) {
        options.defaultChar = static_cast<char16_t>(**defaultChar);
    }
    return options;
}

// Options that only make sense with an output that is not asked for.
Result<void> checkOutputOnlyOptions(const ParsedArguments& parsed) {
    for (const char* cOnly : {"--c-name", "--c-drawings", "--c-index", "--c-progmem", "--c-section"}) {
        if (parsed.has(cOnly) && !parsed.has("--c")) {
            return usageError(std::string(cOnly) + " 只用于 --c");
        }
    }
    for (const char* lvglOnly : {"--lvgl-name", "--lvgl-version"}) {
        if (parsed.has(lvglOnly) && !parsed.has("--lvgl")) {
            return usageError(std::string(lvglOnly) + " 只用于 --lvgl");
        }
    }
    if (parsed.has("--u8g2-name") && !parsed.has("--u8g2")) {
        return usageError("--u8g2-name 只用于 --u8g2");
    }
    const bool lvgl = parsed.has("--lvgl") || parsed.has("--lvgl-bin");
    for (const char* widthOption : {"--advance", "--gap"}) {
        if (parsed.has(widthOption) && !parsed.has("--c") && !lvgl && !parsed.has("--u8g2")) {
            return usageError(std::string(widthOption) + " 只用于 --c、--lvgl、--lvgl-bin 和 --u8g2");
        }
    }
    // The binary font has no place for a default glyph.
    if (parsed.has("--default-char") && !parsed.has("--c") && !parsed.has("--lvgl")) {
        return usageError("--default-char 只用于 --c 和 --lvgl (LVGL 二进制字体没有默认字形)");
    }
    if (parsed.has("--sorted") && !parsed.has("--bin") && !parsed.has("--c")) {
        return usageError("--sorted 只用于 --bin 和 --c");
    }
    return {};
}

Result<ExtractOptions> parseExtract(std::span<const std::string> args) {
    auto parsed = parseArguments(args, kSpecs);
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
    const auto index = indexOption(*parsed);
    if (!index) {
        return index.error();
    }
    if (auto checked = checkOutputOnlyOptions(*parsed); !checked) {
        return checked.error();
    }
    const auto layout = layoutOption(*parsed);
    if (!layout) {
        return layout.error();
    }
    ExtractOptions options{parsed->positional[0],
                           parsed->value("--text"),
                           parsed->value("--text-file"),
                           *source,
                           *layout,
                           *index,
                           parsed->has("--sorted") ? RecordOrder::ByCode : RecordOrder::Selection,
                           parsed->value("--txt"),
                           parsed->value("--bin"),
                           parsed->value("--c"),
                           {},
                           parsed->value("--lvgl"),
                           parsed->value("--lvgl-bin"),
                           {},
                           parsed->value("--u8g2"),
                           {}};
    if (options.c) {
        auto cFile = cOptions(*parsed, *options.c);
        if (!cFile) {
            return cFile.error();
        }
        options.cFile = *cFile;
    }
    if (options.lvgl || options.lvglBin) {
        auto lvgl = lvglOptions(*parsed);
        if (!lvgl) {
            return lvgl.error();
        }
        options.lvglFont = *lvgl;
    }
    if (options.u8g2) {
        auto u8g2 = u8g2Options(*parsed, *options.u8g2);
        if (!u8g2) {
            return u8g2.error();
        }
        options.u8g2File = *u8g2;
    }
    return options;
}

// The extraction, with its percentage on a watching terminal.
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
    auto result = runExtraction(library, text, progress, layout);
    if (io.errIsTerminal) {
        io.err << "\r" << std::string(12, ' ') << "\r" << std::flush;
    }
    return result;
}

// Every file the extraction reads and writes, named before anything is read: an output that is an input
// or another output is refused up front.
struct ExtractOutputs {
    explicit ExtractOutputs(CommandStreams& io) : plan(standardOutputSink(io)) {}

    OutputPlan plan;
    std::optional<OutputId> txt;
    std::optional<OutputId> bin;
    std::optional<CFileIds> c;
    std::optional<OutputId> lvgl;
    std::optional<OutputId> lvglBin;
    std::optional<OutputId> u8g2;
};

Result<void> planOutputs(const ExtractOptions& options, ExtractOutputs& outputs) {
    OutputPlan& plan = outputs.plan;
    plan.addInput(options.library, "字库文件");
    if (options.textFile) {
        plan.addInput(*options.textFile, "--text-file");
    }
    if (options.txt) {
        outputs.txt = plan.addOutput(*options.txt, "--txt");
    }
    if (options.bin) {
        outputs.bin = plan.addOutput(*options.bin, "--bin");
    }
    if (options.c) {
        outputs.c.emplace();
        if (auto added = addCFiles(plan, *options.c, *outputs.c); !added) {
            return added;
        }
    }
    if (options.lvgl) {
        outputs.lvgl = plan.addOutput(*options.lvgl, "--lvgl");
    }
    if (options.lvglBin) {
        outputs.lvglBin = plan.addOutput(*options.lvglBin, "--lvgl-bin");
    }
    if (options.u8g2) {
        outputs.u8g2 = plan.addOutput(*options.u8g2, "--u8g2");
    }
    return plan.check();
}

// Every file is written before any is committed: a failure anywhere leaves every target as it was. Each
// saved file is then reported, unless it went to standard output.
Result<void> writeOutputs(const ExtractOptions& options, const ExtractionResult& result,
                          ExtractOutputs& outputs, std::ostream& out) {
    OutputPlan& plan = outputs.plan;
    if (outputs.txt) {
        plan.expectSize(*outputs.txt, result.text.size() * sizeof(char16_t));
        if (auto checked = plan.check(); !checked) {
            return checked;
        }
    }
    if (auto opened = plan.open(); !opened) {
        return opened;
    }
    if (outputs.txt) {
        if (auto written = writeTxtFile(plan.file(*outputs.txt), result); !written) {
            return written;
        }
    }
    if (outputs.bin) {
        if (auto written = writeBinFile(plan.file(*outputs.bin), result, options.index, options.order);
            !written) {
            return written;
        }
    }
    if (outputs.c) {
        // The C table is always in code order: its lookup searches by halves.
        const CFileIds& c = *outputs.c;
        if (auto written =
                writeCFiles(plan.file(c.source), plan.file(c.header), result, options.cFile, c.headerName);
            !written) {
            return written;
        }
    }
    if (outputs.lvgl) {
        if (auto written = writeLvglC(plan.file(*outputs.lvgl), result, options.lvglFont); !written) {
            return written;
        }
    }
    if (outputs.lvglBin) {
        if (auto written = writeLvglBin(plan.file(*outputs.lvglBin), result, options.lvglFont); !written) {
            return written;
        }
    }
    if (outputs.u8g2) {
        if (auto written = writeU8g2File(plan.file(*outputs.u8g2), result, options.u8g2File); !written) {
            return written;
        }
    }
    if (auto committed = plan.commit(); !committed) {
        return committed;
    }
    const std::optional<OutputId> cSource = outputs.c ? std::optional(outputs.c->source) : std::nullopt;
    for (const auto& [path, output] :
         {std::pair(options.txt, outputs.txt), std::pair(options.bin, outputs.bin),
          std::pair(options.c, cSource), std::pair(options.lvgl, outputs.lvgl),
          std::pair(options.lvglBin, outputs.lvglBin), std::pair(options.u8g2, outputs.u8g2)}) {
        if (path && !plan.toStandardOutput(*output)) {
            out << msg::kSaveSucceeded << " " << *path << "\n";
        }
    }
    return {};
}

// The half-width characters among the result whose ink reaches past the half cell --advance half keeps.
std::vector<std::uint16_t> halfCutCodes(const ExtractionResult& result) {
    std::vector<std::uint16_t> cut;
    const GlyphGeometry& g = result.geometry;
    for (const CTable::Entry& entry : cTable(result, CIndex::Unicode).entries) {
        if (bitmapWidthCutsInk(GlyphBitmap(g.width, g.height, result.record(entry.at)), entry.key,
                               AdvanceMode::Half)) {
            cut.push_back(entry.key);
        }
    }
    return cut;
}

Result<Summary> runExtract(const ExtractOptions& options, CommandStreams& io) {
    ExtractOutputs outputs(io);
    if (auto planned = planOutputs(options, outputs); !planned) {
        return planned.error();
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
    if (!options.txt && !options.bin && !options.c && !options.lvgl && !options.lvglBin && !options.u8g2) {
        printText(io.out, result->text);
        return Summary{};
    }
    ExtractOptions withBaseline = options;
    // The base line as the BDF export finds it: from the header's font where it is installed; under
    // --advance ink the spaces advance as that font's do.
    const std::filesystem::path folder = std::filesystem::path(options.library).parent_path();
    const bool lvgl = options.lvgl || options.lvglBin;
    if (options.c || lvgl || options.u8g2) {
        const int baseline = interchange::baselineFromFont(library.header.params, folder);
        withBaseline.cFile.baseline = baseline;
        withBaseline.lvglFont.baseline = baseline;
        withBaseline.u8g2File.metrics.ascent = baseline;
    }
    const auto inkAdvances = [&](bool asked, AdvanceMode mode) { return asked && mode == AdvanceMode::Ink; };
    if (inkAdvances(options.c.has_value(), options.cFile.advance) ||
        inkAdvances(lvgl, options.lvglFont.advance) ||
        inkAdvances(options.u8g2.has_value(), options.u8g2File.metrics.advance.mode)) {
        const SpaceAdvances spaces = fontSpaceAdvances(library.header.params, folder);
        withBaseline.cFile.spaces = spaces;
        withBaseline.lvglFont.spaces = spaces;
        withBaseline.u8g2File.metrics.advance.spaces = spaces;
    }
    if (options.u8g2 && !options.c) {
        for (const std::string& note : cTableNotes(cTable(*result, CIndex::Unicode))) {
            io.err << note << "\n";
        }
    }
    // The fonts that crop a glyph to its advance say which half-width characters lose ink.
    for (const auto& [asked, mode] :
         {std::pair(options.u8g2.has_value(), options.u8g2File.metrics.advance.mode),
          std::pair(lvgl, options.lvglFont.advance)}) {
        if (asked && mode == AdvanceMode::Half) {
            if (auto warning = halfCutWarning(halfCutCodes(*result))) {
                io.err << *warning << "\n";
            }
            break;
        }
    }
    if (options.c) {
        if (auto problem = cPrefixProblem(options.cFile.prefix)) {
            io.err << "警告: " << problem->message << "\n";
        }
        for (const std::string& note : cTableNotes(cTable(*result, options.cFile.index))) {
            io.err << note << "\n";
        }
    }
    if (options.lvgl || options.lvglBin) {
        if (auto font = buildLvglFont(*result, withBaseline.lvglFont)) {
            for (const std::string& note : lvglNotes(*result, *font)) {
                io.err << note << "\n";
            }
        }
        if (options.lvglBin && options.lvglFont.defaultChar) {
            io.err << "LVGL 二进制字体没有默认字形的位置: --default-char 不用于 --lvgl-bin\n";
        }
    }
    if (auto written = writeOutputs(withBaseline, *result, outputs, io.out); !written) {
        return written.error();
    }
    return Summary{};
}

} // namespace

Result<Summary> extractCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseExtract(args), io, runExtract);
}

} // namespace quillet::cli

// The command-line parser: options of every command, the numbers and pairs inside them, the glyph
// options of `generate` and `render`, and the reading commands (`info`, `show`, `extract` to standard
// output) run on a small library of our own. Input: a byte choosing the command, then the arguments
// separated by NUL bytes.

#include "Arguments.h"
#include "Commands.h"
#include "FuzzSupport.h"
#include "GlyphOptions.h"

#include <sstream>

namespace {

using namespace quillet;
using namespace quillet::cli;

const OptionSpec kExtractSpecs[] = {
    {"--text", OptionKind::Value}, {"--text-file", OptionKind::Value}, {"--source", OptionKind::Value},
    {"--txt", OptionKind::Value},  {"--bin", OptionKind::Value},       {"--index", OptionKind::Value},
};

std::vector<std::string> splitArguments(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> args;
    std::string current;
    for (std::uint8_t b : bytes) {
        if (b == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    if (!current.empty() || !bytes.empty()) {
        args.push_back(current);
    }
    return args;
}

void checkParsed(std::span<const std::string> args, std::span<const OptionSpec> specs) {
    auto parsed = parseArguments(args, specs);
    if (!parsed) {
        FUZZ_CHECK(parsed.error().kind == ErrorKind::Usage && !parsed.error().message.empty());
        return;
    }
    // Everything parsed is something given, and every option is one of the specs, of its kind.
    FUZZ_CHECK(parsed->positional.size() + parsed->values.size() + parsed->flags.size() <= args.size());
    for (const auto& [name, value] : parsed->values) {
        bool known = false;
        for (const OptionSpec& spec : specs) {
            known = known || (spec.name == name && spec.kind == OptionKind::Value);
        }
        FUZZ_CHECK(known);
    }
    for (const std::string& name : parsed->flags) {
        bool known = false;
        for (const OptionSpec& spec : specs) {
            known = known || (spec.name == name && spec.kind == OptionKind::Flag);
        }
        FUZZ_CHECK(known);
    }
    if (specs.size() == std::size(kGlyphOptionSpecs)) {
        auto params = glyphParamsFromArguments(*parsed);
        if (params) {
            FUZZ_CHECK(params->width >= 0 && params->width <= kMaxGlyphDots);
            FUZZ_CHECK(params->height >= 0 && params->height <= kMaxGlyphDots);
            FUZZ_CHECK(params->xOffset >= kMinGlyphOffset && params->xOffset <= kMaxTypedGlyphOffset);
            FUZZ_CHECK(params->yOffset >= kMinGlyphOffset && params->yOffset <= kMaxTypedGlyphOffset);
            FUZZ_CHECK(params->glyphSize == calcGlyphSize(params->width, params->height));
            FUZZ_CHECK(params->logFont.faceName().size() < kFaceNameUnits);
        } else {
            FUZZ_CHECK(!params.error().message.empty());
        }
    }
}

void checkNumbers(const std::string& text) {
    const std::int64_t bounds[][2] = {{0, 64}, {-1024, 1024}, {1, 768}, {INT64_MIN, INT64_MAX}};
    for (const auto& b : bounds) {
        if (auto value = parseInteger(text, b[0], b[1])) {
            FUZZ_CHECK(*value >= b[0] && *value <= b[1]);
        }
    }
    if (auto size = parseIntPair(text, "x×X", 0, kMaxGlyphDots)) {
        FUZZ_CHECK(size->first >= 0 && size->first <= kMaxGlyphDots);
        FUZZ_CHECK(size->second >= 0 && size->second <= kMaxGlyphDots);
    }
    if (auto offset = parseIntPair(text, ",", kMinGlyphOffset, kMaxTypedGlyphOffset)) {
        FUZZ_CHECK(offset->first >= kMinGlyphOffset && offset->first <= kMaxTypedGlyphOffset);
        FUZZ_CHECK(offset->second >= kMinGlyphOffset && offset->second <= kMaxTypedGlyphOffset);
    }
}

// A 1 × 1 library, so that even the whole Unicode source prints quickly.
const std::string& smallLibrary() {
    static const std::string path = [] {
        GlyphParams params;
        params.setSize(1, 1);
        const HeaderBytes header = makeLibraryHeader(params);
        std::vector<std::uint8_t> bytes(header.begin(), header.end());
        for (std::uint32_t code = 0; code < kGlyphCount; ++code) {
            bytes.push_back(static_cast<std::uint8_t>(code & 0x80));
        }
        const std::filesystem::path file = "/fuzz/small.bin";
        fuzz::putMemoryFile(file, bytes);
        return file.string();
    }();
    return path;
}

// The commands that only read: the library is always ours, and options that name other files (to read
// or to write) are left out; the library is a memory file, so nothing on the disk is touched.
void runReadingCommand(std::uint8_t which, std::vector<std::string> args) {
    static const char* const kCommands[] = {"info", "show", "extract", "help"};
    const char* command = kCommands[which % std::size(kCommands)];
    std::erase_if(args, [](const std::string& arg) {
        return arg.starts_with("--txt") || arg.starts_with("--bin") || arg.starts_with("--text-file") ||
               (!arg.starts_with("-") && arg.find('/') != std::string::npos);
    });
    args.insert(args.begin(), {command, smallLibrary()});
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams io{in, out, err, false};
    const int status = runCommandLine(args, io);
    FUZZ_CHECK(status == kExitOk || status == kExitFailed || status == kExitUsage);
    FUZZ_CHECK(status == kExitOk || !err.str().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader input(data, size);
    const std::uint8_t which = input.byte();
    const std::vector<std::string> args = splitArguments(input.rest());

    const std::vector<OptionSpec> generateSpecs =
        withGlyphOptions({{"--jobs", OptionKind::Value}, {"-o", OptionKind::Value}});
    checkParsed(args, kGlyphOptionSpecs);
    checkParsed(args, generateSpecs);
    checkParsed(args, kExtractSpecs);
    checkParsed(args, {});
    for (const std::string& arg : args) {
        checkNumbers(arg);
    }
    runReadingCommand(which, args);
    return 0;
}

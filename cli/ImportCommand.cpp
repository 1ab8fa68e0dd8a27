/*
 * Converts a .hex font file into a glyph library with one fixed cell size. Arguments become an
 * options struct, and the run step works from that struct alone: it registers the source and
 * target with an output plan, reads the whole source, parses it into glyphs, builds the library in
 * memory and hands it over in one write. The write comes after parsing has succeeded, so a
 * malformed source stops the command first. Warnings about cut, skipped or repeated characters do
 * not make the import fail.
 */
#include "Arguments.h"
#include "CodeText.h"
#include "Commands.h"
#include "FileIo.h"
#include "GlyphDefaults.h"
#include "OutputPlan.h"
#include "UnifontHex.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

// The whole of GNU Unifont with every plane is about 10 MB; far more is not a .hex file.
constexpr std::uint64_t kMaxHexFileBytes = 64ull << 20;
constexpr std::size_t kListedCodes = 8;

struct ImportOptions {
    std::filesystem::path source;
    std::string target;
    std::pair<int, int> size;
    std::pair<int, int> offset{0, 0};
    int rows = kHexDefaultRows;
};

// Checks run in a fixed order, and the first failure is the one reported: positional count, -o,
// --size, then the optional --offset and --rows. The three required values are known before the
// options struct is built, so its size is never left unset.
Result<ImportOptions> parseImport(std::span<const std::string> args) {
    static constexpr OptionSpec kSpecs[] = {{"--size", OptionKind::Value},
                                            {"--offset", OptionKind::Value},
                                            {"--rows", OptionKind::Value},
                                            {"-o", OptionKind::Value}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 1, 1, "需要一个 .hex 文件"); !count) {
        return count.error();
    }
    const auto target = parsed->value("-o");
    if (!target) {
        return usageError("需要 -o 输出的字库文件");
    }
    const auto sizeText = parsed->value("--size");
    if (!sizeText) {
        return usageError("需要 --size 宽x高");
    }
    const auto size = parseIntPair(*sizeText, "x×X", 1, kMaxGlyphDots);
    if (!size) {
        return usageError("--size 应为 宽x高, 各为 1-" + std::to_string(kMaxGlyphDots) + ": " + *sizeText);
    }
    ImportOptions options{parsed->positional[0], *target, *size};
    if (auto value = parsed->value("--offset")) {
        // Negative offsets are accepted, up to kMaxGlyphDots either way. The error text spells its
        // limits out as digits, so it has to change together with that constant.
        auto given = parseIntPair(*value, ",", -kMaxGlyphDots, kMaxGlyphDots);
        if (!given) {
            return usageError("--offset 应为 X,Y, 各为 -64-64: " + *value);
        }
        options.offset = *given;
    }
    if (auto value = parsed->value("--rows")) {
        auto given = parseInteger(*value, 1, kHexMaxRows);
        if (!given) {
            return usageError("--rows 应为 1-64 的整数: " + *value);
        }
        options.rows = static_cast<int>(*given);
    }
    return options;
}

// The header says what the library holds: the file's name as the face, the cell height as lfHeight (the
// glyphs are drawn for it), the offset the glyphs were placed at.
GlyphParams importedParams(const ImportOptions& options) {
    GlyphParams params;
    params.setSize(options.size.first, options.size.second);
    params.xOffset = options.offset.first;
    params.yOffset = options.offset.second;
    params.logFont.lfHeight = options.rows;
    params.logFont.lfWeight = 400;
    // stem() drops the directory and the last extension only: fonts/a.b.hex gives the face name
    // a.b.
    params.logFont.setFaceName(utf8ToUtf16(options.source.stem().string()));
    return params;
}

// Each list is reported only when it is not empty. Characters past U+FFFF are counted but not
// listed. The cell size quoted comes from params, so pass the ones the library was built with.
void reportLeftOut(const HexImportReport& report, const GlyphParams& params, std::ostream& err) {
    if (!report.clipped.empty()) {
        err << "警告: " << report.clipped.size() << " 个字形超出 " << params.width << " × " << params.height
            << " 的字形框, 超出部分已裁掉: " << formatCodeRuns(report.clipped, kListedCodes) << "\n";
    }
    if (!report.beyondBmp.empty()) {
        err << "警告: " << report.beyondBmp.size() << " 个字符超出 U+FFFF, 字库只收 0000-FFFF, 已跳过\n";
    }
    if (!report.repeated.empty()) {
        err << "警告: " << report.repeated.size()
            << " 个字符码重复出现, 以最后一次为准: " << formatCodeRuns(report.repeated, kListedCodes) << "\n";
    }
}

Result<Summary> runImport(const ImportOptions& options, CommandStreams& io) {
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(options.source, ".hex 文件");
    const OutputId library = plan.addOutput(options.target, "-o");
    // The library's length follows from the cell size alone, so it can be declared before the
    // source is read, however many glyphs that holds.
    plan.expectSize(library, libraryFileSize(calcGlyphSize(options.size.first, options.size.second)));
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    auto bytes = readInputFile(io, options.source, kMaxHexFileBytes);
    if (!bytes) {
        return bytes.error();
    }
    // The view borrows the buffer, so bytes must stay alive until the parse returns.
    auto glyphs = parseUnifontHex(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), options.rows);
    if (!glyphs) {
        return makeError(glyphs.error().kind, displayPath(options.source) + ": " + glyphs.error().message);
    }
    const GlyphParams params = importedParams(options);
    const HexImport imported = buildLibraryFromHex(*glyphs, params);
    // When the library itself goes to standard output, the line that follows is sent to err, which
    // keeps the message out of the library's bytes.
    if (auto written = plan.writeWhole(library, imported.library); !written) {
        return written.error();
    }
    (plan.toStandardOutput(library) ? io.err : io.out)
        << "已导入 " << imported.report.placed << " 个字形到 " << displayPath(options.target) << " ("
        << params.width << " × " << params.height << ")\n";
    reportLeftOut(imported.report, params, io.err);
    return Summary{};
}

} // namespace

Result<Summary> importCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseImport(args), io, runImport);
}

} // namespace quillet::cli

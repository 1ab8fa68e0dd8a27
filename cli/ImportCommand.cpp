#include "Arguments.h"
#include "CodeRanges.h"
#include "Commands.h"
#include "FileIo.h"
#include "GlyphDefaults.h"
#include "UnifontHex.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

// The whole of GNU Unifont with every plane is about 10 MB; far more is not a .hex file.
constexpr std::uint64_t kMaxHexFileBytes = 64ull << 20;
constexpr std::size_t kListedCodes = 8;

} // namespace

int runImport(std::span<const std::string> args, CommandStreams& io) {
    static constexpr OptionSpec kSpecs[] = {{"--size", OptionKind::Value},
                                            {"--offset", OptionKind::Value},
                                            {"--rows", OptionKind::Value},
                                            {"-o", OptionKind::Value}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return reportUsage(io, "import", parsed.error().message);
    }
    if (parsed->positional.size() != 1) {
        return reportUsage(io, "import", "需要一个 .hex 文件");
    }
    const auto target = parsed->value("-o");
    if (!target) {
        return reportUsage(io, "import", "需要 -o 输出的字库文件");
    }
    const auto sizeText = parsed->value("--size");
    if (!sizeText) {
        return reportUsage(io, "import", "需要 --size 宽x高");
    }
    const auto size = parseIntPair(*sizeText, "x×X", 1, kMaxGlyphDots);
    if (!size) {
        return reportUsage(io, "import",
                           "--size 应为 宽x高, 各为 1-" + std::to_string(kMaxGlyphDots) + ": " + *sizeText);
    }
    std::pair<int, int> offset{0, 0};
    if (auto value = parsed->value("--offset")) {
        auto given = parseIntPair(*value, ",", -kMaxGlyphDots, kMaxGlyphDots);
        if (!given) {
            return reportUsage(io, "import", "--offset 应为 X,Y, 各为 -64-64: " + *value);
        }
        offset = *given;
    }
    int rows = kHexDefaultRows;
    if (auto value = parsed->value("--rows")) {
        auto given = parseInteger(*value, 1, kHexMaxRows);
        if (!given) {
            return reportUsage(io, "import", "--rows 应为 1-64 的整数: " + *value);
        }
        rows = static_cast<int>(*given);
    }

    const std::filesystem::path source = parsed->positional[0];
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(source, ".hex 文件");
    const OutputId library = plan.addOutput(*target, "-o");
    plan.expectSize(library, libraryFileSize(calcGlyphSize(size->first, size->second)));
    if (auto checked = plan.check(); !checked) {
        return reportPlanError(io, "import", checked.error());
    }
    auto bytes = readInputFile(io, source, kMaxHexFileBytes);
    if (!bytes) {
        io.err << bytes.error().message << "\n";
        return kExitFailed;
    }
    auto glyphs =
        parseUnifontHex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), rows);
    if (!glyphs) {
        io.err << displayPath(source) << ": " << glyphs.error().message << "\n";
        return kExitFailed;
    }

    // The header says what the library holds: the file's name as the face, the cell height as lfHeight
    // (the glyphs are drawn for it), the offset the glyphs were placed at.
    GlyphParams params;
    params.setSize(size->first, size->second);
    params.xOffset = offset.first;
    params.yOffset = offset.second;
    params.logFont.lfHeight = rows;
    params.logFont.lfWeight = 400;
    params.logFont.setFaceName(utf8ToUtf16(source.stem().string()));
    const HexImport imported = buildLibraryFromHex(*glyphs, params);
    if (auto written = plan.writeWhole(library, imported.library); !written) {
        io.err << written.error().message << "\n";
        return kExitFailed;
    }
    const HexImportReport& report = imported.report;
    (plan.toStandardOutput(library) ? io.err : io.out)
        << "已导入 " << report.placed << " 个字形到 " << displayPath(*target) << " (" << params.width << " × "
        << params.height << ")\n";
    if (!report.clipped.empty()) {
        io.err << "警告: " << report.clipped.size() << " 个字形超出 " << params.width << " × "
               << params.height
               << " 的字形框, 超出部分已裁掉: " << formatCodeRuns(report.clipped, kListedCodes) << "\n";
    }
    if (!report.beyondBmp.empty()) {
        io.err << "警告: " << report.beyondBmp.size() << " 个字符超出 U+FFFF, 字库只收 0000-FFFF, 已跳过\n";
    }
    if (!report.repeated.empty()) {
        io.err << "警告: " << report.repeated.size()
               << " 个字符码重复出现, 以最后一次为准: " << formatCodeRuns(report.repeated, kListedCodes)
               << "\n";
    }
    return kExitOk;
}

} // namespace quillet::cli

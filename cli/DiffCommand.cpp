#include "Arguments.h"
#include "CodeRanges.h"
#include "Commands.h"
#include "GlyphDrawing.h"
#include "LibraryDiff.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

constexpr int kExitDifferent = 1;
constexpr int kExitTrouble = 2;
// Drawings shown without --all.
constexpr std::size_t kDrawnByDefault = 3;
constexpr std::size_t kListedRuns = 20;

bool sameDots(const GlyphBitmap& a, const GlyphBitmap& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.dot(x, y) != b.dot(x, y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

int runDiff(std::span<const std::string> args, CommandStreams& io) {
    static constexpr OptionSpec kSpecs[] = {{"--range", OptionKind::Value}, {"--all", OptionKind::Flag}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return reportUsage(io, "diff", parsed.error().message);
    }
    if (parsed->positional.size() != 2) {
        return reportUsage(io, "diff", "需要两个字库文件");
    }
    CodeRanges ranges = CodeRanges::all();
    if (auto value = parsed->value("--range")) {
        auto read = parseCodeRanges(*value);
        if (!read) {
            return reportUsage(io, "diff", read.error().message);
        }
        ranges = *read;
    }
    auto a = LibraryReader::open(parsed->positional[0]);
    if (!a) {
        io.err << a.error().message << "\n";
        return kExitTrouble;
    }
    auto b = LibraryReader::open(parsed->positional[1]);
    if (!b) {
        io.err << b.error().message << "\n";
        return kExitTrouble;
    }
    auto differences = compareLibraries(*a, *b, ranges.codes());
    if (!differences) {
        io.err << differences.error().message << "\n";
        return kExitTrouble;
    }
    if (differences->empty()) {
        return kExitOk;
    }
    if (!differences->header.empty()) {
        io.out << "文件头不同:\n";
        for (const HeaderDifference& d : differences->header) {
            io.out << "  " << d.field;
            if (!d.a.empty() || !d.b.empty()) {
                io.out << ": " << d.a << " ≠ " << d.b;
            }
            io.out << "\n";
        }
    }
    if (!differences->sameGeometry) {
        io.out << "字形尺寸不同: 只比较左上角 " << differences->commonWidth << " × "
               << differences->commonHeight << " 的重叠部分\n";
    }
    const std::vector<std::uint16_t>& codes = differences->codes;
    if (codes.empty()) {
        io.out << "字形相同\n";
        return kExitDifferent;
    }
    io.out << codes.size() << " 个字形不同: " << formatCodeRuns(codes, kListedRuns) << "\n";
    const std::size_t drawn = parsed->has("--all") ? codes.size() : std::min(codes.size(), kDrawnByDefault);
    for (std::size_t i = 0; i < drawn; ++i) {
        auto glyphA = a->glyph(codes[i]);
        auto glyphB = b->glyph(codes[i]);
        if (!glyphA || !glyphB) {
            io.err << (glyphA ? glyphB.error() : glyphA.error()).message << "\n";
            return kExitTrouble;
        }
        io.out << "\n" << editor::formatCodeLine(codes[i]) << "\n" << drawSideBySide(*glyphA, *glyphB);
        // Records of the same geometry are compared with their padding bits, which no drawing shows.
        if (differences->sameGeometry && sameDots(*glyphA, *glyphB)) {
            io.out << "(只有行末的填充位不同)\n";
        }
    }
    if (drawn < codes.size()) {
        io.out << "\n(只画出前 " << drawn << " 个, --all 画出全部)\n";
    }
    return kExitDifferent;
}

} // namespace quillet::cli

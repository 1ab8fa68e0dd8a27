/*
 * Compares two glyph libraries and prints what differs: header fields first, then the list of
 * codes, then drawings side by side. parseDiff fills DiffOptions, and parseThenRun passes them to
 * runDiff only if they were read without error. Equal libraries print nothing and give status 0.
 * Differences are a successful result with status 1, while real errors travel back as error
 * results and get their status from the command table.
 */
#include "Arguments.h"
#include "CodeText.h"
#include "Commands.h"
#include "GlyphDrawing.h"
#include "LibraryDiff.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

// The same number as kExitFailed; the two stay apart only because diff's row in the command table
// gives 2 for failures.
constexpr int kExitDifferent = 1;
// Drawings shown without --all.
constexpr std::size_t kDrawnByDefault = 3;
// Limit for the line that lists the codes; --all does not change it.
constexpr std::size_t kListedRuns = 20;

struct DiffOptions {
    std::string a;
    std::string b;
    CodeRanges ranges = CodeRanges::all();
    bool drawAll = false;
};

Result<DiffOptions> parseDiff(std::span<const std::string> args) {
    static constexpr OptionSpec kSpecs[] = {{"--range", OptionKind::Value}, {"--all", OptionKind::Flag}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 2, 2, "需要两个字库文件"); !count) {
        return count.error();
    }
    // Both indexes exist because expectPositional has just asked for exactly two. The members not
    // named here keep their defaults: all codes, few drawings.
    DiffOptions options{parsed->positional[0], parsed->positional[1]};
    if (auto value = parsed->value("--range")) {
        auto read = parseCodeRanges(*value);
        if (!read) {
            // Wrapped anew as a usage error, so that a bad range is answered with the usage.
            return usageError(read.error().message);
        }
        options.ranges = *read;
    }
    options.drawAll = parsed->has("--all");
    return options;
}

// The header fields that differ; the face names are the files' own bytes and are printed escaped.
void printHeaderDifferences(const LibraryDifferences& differences, std::ostream& out) {
    if (!differences.header.empty()) {
        out << "文件头不同:\n";
        for (const HeaderDifference& d : differences.header) {
            out << "  " << d.field;
            // A difference without text on either side is printed by its field name alone.
            if (!d.a.empty() || !d.b.empty()) {
                out << ": " << escapeForTerminal(d.a) << " ≠ " << escapeForTerminal(d.b);
            }
            out << "\n";
        }
    }
    if (!differences.sameGeometry) {
        out << "字形尺寸不同: 只比较左上角 " << differences.commonWidth << " × " << differences.commonHeight
            << " 的重叠部分\n";
    }
}

// The first glyphs that differ (all of them with --all), side by side.
Result<void> drawDifferences(LibraryReader& a, LibraryReader& b, const LibraryDifferences& differences,
                             bool drawAll, std::ostream& out) {
    const std::vector<std::uint16_t>& codes = differences.codes;
    // With 5 differing glyphs and no --all, 3 are drawn and the note after the loop is printed;
    // with --all, drawn equals the size and the note is left out.
    const std::size_t drawn = drawAll ? codes.size() : std::min(codes.size(), kDrawnByDefault);
    for (std::size_t i = 0; i < drawn; ++i) {
        auto glyphA = a.glyph(codes[i]);
        auto glyphB = b.glyph(codes[i]);
        if (!glyphA || !glyphB) {
            // Only the side that failed is asked for its error; when both failed, it is that of
            // the first library.
            return glyphA ? glyphB.error() : glyphA.error();
        }
        out << "\n" << editor::formatCodeLine(codes[i]) << "\n" << drawSideBySide(*glyphA, *glyphB);
        // Records of the same geometry are compared with their padding bits, which no drawing shows.
        if (differences.sameGeometry && sameDots(*glyphA, *glyphB, glyphA->width(), glyphA->height())) {
            out << "(只有行末的填充位不同)\n";
        }
    }
    if (drawn < codes.size()) {
        out << "\n(只画出前 " << drawn << " 个, --all 画出全部)\n";
    }
    return {};
}

Result<Summary> runDiff(const DiffOptions& options, CommandStreams& io) {
    auto a = LibraryReader::open(options.a);
    if (!a) {
        return a.error();
    }
    auto b = LibraryReader::open(options.b);
    if (!b) {
        return b.error();
    }
    auto differences = compareLibraries(*a, *b, options.ranges.codes());
    if (!differences) {
        return differences.error();
    }
    if (differences->empty()) {
        return Summary{};
    }
    printHeaderDifferences(*differences, io.out);
    const std::vector<std::uint16_t>& codes = differences->codes;
    // Reached when only the header or the geometry differs, which still counts as different.
    if (codes.empty()) {
        io.out << "字形相同\n";
        return Summary{kExitDifferent};
    }
    io.out << codes.size() << " 个字形不同: " << formatCodeRuns(codes, kListedRuns) << "\n";
    if (auto drawn = drawDifferences(*a, *b, *differences, options.drawAll, io.out); !drawn) {
        return drawn.error();
    }
    return Summary{kExitDifferent};
}

} // namespace

Result<Summary> diffCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseDiff(args), io, runDiff);
}

} // namespace quillet::cli

/*
 * Draws glyphs from a library into one PNG, either as a table of cells or as lines of text.
 * Parsing settles which of three sources applies: a line of text, explicit code ranges, or by
 * default the first glyphs that have ink. The run step then opens the library, tests the picture
 * size where it can be known early, collects the glyphs, renders them to a grey image, encodes
 * that and writes it through the output plan. The glyph count travels with the image, because the
 * closing message needs both.
 */
#include "Arguments.h"
#include "CodeText.h"
#include "Commands.h"
#include "ContactSheet.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "OutputPlan.h"
#include "TextFile.h"
#include "Utf.h"

#include <algorithm>
#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

constexpr int kMaxScale = 32;
constexpr int kMaxColumns = 256;
constexpr int kDefaultColumns = 16;
constexpr std::size_t kDefaultCells = 256;

struct SheetOptions {
    std::string library;
    std::string target;
    // At most one of ranges and text is set, as parseSheet refuses both together. With neither,
    // the sheet shows the first glyphs with ink.
    std::optional<CodeRanges> ranges;
    std::optional<std::string> text; // --text: a line of text instead of a table
    int scale = 1;
    int columns = kDefaultColumns;
};

// The first kDefaultCells codes with ink, in code order.
Result<std::vector<SheetCell>> firstGlyphsWithInk(LibraryReader& library) {
    std::vector<SheetCell> cells;
    const std::vector<std::uint16_t> all = CodeRanges::all().codes();
    // Reading stops being useful once the sheet is full; pieces keep the read of a sparse library short.
    constexpr std::size_t kPiece = 4096;
    // Two limits end the loop: the codes run out, or the sheet is full. If the first 4096 codes
    // already give 256 glyphs with ink, one piece is all that is read.
    for (std::size_t start = 0; start < all.size() && cells.size() < kDefaultCells; start += kPiece) {
        const std::vector<std::uint16_t> piece(
            all.begin() + static_cast<std::ptrdiff_t>(start),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), start + kPiece)));
        // The size is tested again here because the callback can still be called for the rest of a
        // piece after the sheet has filled. Without the test, a dense piece would push the count
        // past kDefaultCells.
        auto read = library.forEach(piece, [&](std::uint16_t code, const GlyphBitmap& glyph) {
            if (cells.size() < kDefaultCells && glyph.hasVisibleInk()) {
                cells.push_back({code, glyph});
            }
        });
        if (!read) {
            return read.error();
        }
    }
    return cells;
}

// Codes asked for by range are all kept, blank glyphs included, so the sheet matches the request.
// Only the default choice filters by ink.
Result<std::vector<SheetCell>> chosenGlyphs(LibraryReader& library, const std::optional<CodeRanges>& ranges) {
    if (!ranges) {
        return firstGlyphsWithInk(library);
    }
    std::vector<SheetCell> chosen;
    auto read = library.forEach(ranges->codes(), [&](std::uint16_t code, const GlyphBitmap& glyph) {
        chosen.push_back({code, glyph});
    });
    if (!read) {
        return read.error();
    }
    return chosen;
}

// One picture line per text line; each UTF-16 unit is a glyph, as the library is indexed.
Result<std::vector<std::vector<GlyphBitmap>>> textLines(LibraryReader& library, std::u16string_view text) {
    // It starts with one line, so empty text still gives one empty line. "AB\nC" gives a line of
    // two glyphs and a line of one, and a newline at the end leaves an empty last line.
    std::vector<std::vector<GlyphBitmap>> lines(1);
    for (char16_t unit : text) {
        if (unit == u'\n') {
            lines.emplace_back();
            continue;
        }
        auto glyph = library.glyph(unit);
        if (!glyph) {
            return glyph.error();
        }
        lines.back().push_back(*glyph);
    }
    return lines;
}

// The picture and how many glyphs it shows.
Result<std::pair<GrayImage, std::size_t>> drawSheet(const SheetOptions& options, LibraryReader& library,
                                                    CommandStreams& io) {
    const GlyphParams& params = library.params();
    // A placeholder that both branches overwrite; it lets them share the error check after the if.
    Result<GrayImage> image = GrayImage();
    std::size_t count = 0;
    if (options.text) {
        const DecodedText decoded = decodeUtf8Text(*options.text);
        if (auto warning = textWarning(decoded, "--text", "画出")) {
            io.err << *warning << "\n";
        }
        auto lines = textLines(library, decoded.text);
        if (!lines) {
            return lines.error();
        }
        // Newlines are not glyphs and are not counted: "AB\nC" counts 3.
        for (const auto& line : *lines) {
            count += line.size();
        }
        image = renderTextLines(*lines, params.width, params.height, options.scale);
    } else {
        auto cells = chosenGlyphs(library, options.ranges);
        if (!cells) {
            return cells.error();
        }
        count = cells->size();
        image = renderSheet(*cells, params.width, params.height, options.scale, options.columns);
    }
    if (!image) {
        return image.error();
    }
    return std::pair{std::move(*image), count};
}

// Reads an option whose lowest value is 1. The fallback is returned without a range check, so
// callers must pass one that is already between 1 and max.
Result<int> intOption(const ParsedArguments& parsed, std::string_view name, int fallback, int max) {
    auto value = parsed.value(name);
    if (!value) {
        return fallback;
    }
    auto given = parseInteger(*value, 1, max);
    if (!given) {
        return usageError(std::string(name) + " 应为 1-" + std::to_string(max) + " 的整数: " + *value);
    }
    return static_cast<int>(*given);
}

Result<SheetOptions> parseSheet(std::span<const std::string> args) {
    static constexpr OptionSpec kSpecs[] = {{"--range", OptionKind::Value},
                                            {"--text", OptionKind::Value},
                                            {"--scale", OptionKind::Value},
                                            {"--columns", OptionKind::Value},
                                            {"-o", OptionKind::Value}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 1, 1, "需要一个字库文件"); !count) {
        return count.error();
    }
    const auto target = parsed->value("-o");
    if (!target) {
        return usageError("需要 -o 输出的 PNG 文件");
    }
    // This has to be refused here: drawSheet looks at text first and would silently ignore the
    // ranges.
    if (parsed->has("--range") && parsed->has("--text")) {
        return usageError("--range 与 --text 只能选一个");
    }
    const auto scale = intOption(*parsed, "--scale", 1, kMaxScale);
    if (!scale) {
        return scale.error();
    }
    const auto columns = intOption(*parsed, "--columns", kDefaultColumns, kMaxColumns);
    if (!columns) {
        return columns.error();
    }
    const auto ranges = parseOptionalCodeRanges(parsed->value("--range"));
    if (!ranges) {
        return usageError(ranges.error().message);
    }
    return SheetOptions{parsed->positional[0], *target, *ranges, parsed->value("--text"), *scale, *columns};
}

// The picture's size is known from the counts before any glyph is read.
Result<void> checkPictureSize(const SheetOptions& options, const GlyphParams& params) {
    if (options.text) {
        // The counting must split lines as textLines does. For "AB\nCDE", current reaches 2, the
        // newline resets it to 0 and raises lines to 2, then current reaches 3, so longest is 3.
        // Starting lines at 1 counts the line that no newline ends.
        std::size_t lines = 1;
        std::size_t longest = 0;
        std::size_t current = 0;
        for (char16_t unit : utf8ToUtf16(*options.text)) {
            current = unit == u'\n' ? 0 : current + 1;
            lines += unit == u'\n' ? 1 : 0;
            longest = std::max(longest, current);
        }
        return checkTextPictureSize(longest, lines, params.width, params.height, options.scale);
    }
    if (options.ranges) {
        return checkSheetSize(params.width, params.height, options.scale, options.columns,
                              options.ranges->codes().size());
    }
    // For the default sheet the number of cells is unknown until glyphs have been read, though it
    // cannot exceed kDefaultCells. Any size error then comes from renderSheet.
    return {};
}

Result<Summary> runSheet(const SheetOptions& options, CommandStreams& io) {
    OutputPlan plan(standardOutputSink(io));
    plan.addInput(options.library, "字库文件");
    const OutputId picture = plan.addOutput(options.target, "-o");
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    auto library = LibraryReader::open(options.library);
    if (!library) {
        return library.error();
    }
    // Placed before drawSheet so that an oversized request fails without reading its glyphs.
    if (auto fits = checkPictureSize(options, library->params()); !fits) {
        return fits.error();
    }
    auto sheet = drawSheet(options, *library, io);
    if (!sheet) {
        return sheet.error();
    }
    // These names refer into sheet, which must stay alive until the closing message has used the
    // image's width and height.
    const auto& [image, count] = *sheet;
    auto png = encodePng(image);
    if (!png) {
        return png.error();
    }
    // Rendering and encoding are both finished by now, so a failure in either never reaches this
    // write. As the picture may itself go to standard output, the message after it switches to err
    // in that case.
    if (auto written = plan.writeWhole(picture, *png); !written) {
        return written.error();
    }
    (plan.toStandardOutput(picture) ? io.err : io.out)
        << "已画出 " << count << " 个字形到 " << displayPath(options.target) << " (" << image.width << " × "
        << image.height << ")\n";
    return Summary{};
}

} // namespace

Result<Summary> sheetCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseSheet(args), io, runSheet);
}

} // namespace quillet::cli

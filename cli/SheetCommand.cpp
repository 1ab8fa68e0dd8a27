#include "Arguments.h"
#include "CodeRanges.h"
#include "Commands.h"
#include "ContactSheet.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

using namespace interchange;

namespace {

constexpr int kMaxScale = 32;
constexpr int kMaxColumns = 256;
constexpr int kDefaultColumns = 16;
constexpr std::size_t kDefaultCells = 256;

// The first kDefaultCells codes with ink, in code order.
Result<std::vector<SheetCell>> firstGlyphsWithInk(LibraryReader& library) {
    std::vector<SheetCell> cells;
    const std::vector<std::uint16_t> all = CodeRanges::all().codes();
    // Reading stops being useful once the sheet is full; pieces keep the read of a sparse library short.
    constexpr std::size_t kPiece = 4096;
    for (std::size_t start = 0; start < all.size() && cells.size() < kDefaultCells; start += kPiece) {
        const std::vector<std::uint16_t> piece(
            all.begin() + static_cast<std::ptrdiff_t>(start),
            all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), start + kPiece)));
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

} // namespace

int runSheet(std::span<const std::string> args, CommandStreams& io) {
    static constexpr OptionSpec kSpecs[] = {{"--range", OptionKind::Value},
                                            {"--text", OptionKind::Value},
                                            {"--scale", OptionKind::Value},
                                            {"--columns", OptionKind::Value},
                                            {"-o", OptionKind::Value}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return reportUsage(io, "sheet", parsed.error().message);
    }
    if (parsed->positional.size() != 1) {
        return reportUsage(io, "sheet", "需要一个字库文件");
    }
    const auto target = parsed->value("-o");
    if (!target) {
        return reportUsage(io, "sheet", "需要 -o 输出的 PNG 文件");
    }
    if (parsed->has("--range") && parsed->has("--text")) {
        return reportUsage(io, "sheet", "--range 与 --text 只能选一个");
    }
    int scale = 1;
    if (auto value = parsed->value("--scale")) {
        auto given = parseInteger(*value, 1, kMaxScale);
        if (!given) {
            return reportUsage(io, "sheet", "--scale 应为 1-32 的整数: " + *value);
        }
        scale = static_cast<int>(*given);
    }
    int columns = kDefaultColumns;
    if (auto value = parsed->value("--columns")) {
        auto given = parseInteger(*value, 1, kMaxColumns);
        if (!given) {
            return reportUsage(io, "sheet", "--columns 应为 1-256 的整数: " + *value);
        }
        columns = static_cast<int>(*given);
    }
    const auto givenRanges = parseOptionalCodeRanges(parsed->value("--range"));
    if (!givenRanges) {
        return reportUsage(io, "sheet", givenRanges.error().message);
    }
    const std::optional<CodeRanges>& ranges = *givenRanges;

    auto library = LibraryReader::open(parsed->positional[0]);
    if (!library) {
        io.err << library.error().message << "\n";
        return kExitFailed;
    }
    const GlyphParams& params = library->params();
    Result<GrayImage> image = GrayImage();
    std::size_t count = 0;
    if (auto text = parsed->value("--text")) {
        // One picture line per text line; each UTF-16 unit is a glyph, as the library is indexed.
        std::vector<std::vector<GlyphBitmap>> lines(1);
        for (char16_t unit : utf8ToUtf16(*text)) {
            if (unit == u'\n') {
                lines.emplace_back();
                continue;
            }
            auto glyph = library->glyph(unit);
            if (!glyph) {
                io.err << glyph.error().message << "\n";
                return kExitFailed;
            }
            lines.back().push_back(*glyph);
            ++count;
        }
        image = renderTextLines(lines, params.width, params.height, scale);
    } else {
        Result<std::vector<SheetCell>> cells = std::vector<SheetCell>();
        if (ranges) {
            std::vector<SheetCell> chosen;
            auto read = library->forEach(ranges->codes(), [&](std::uint16_t code, const GlyphBitmap& glyph) {
                chosen.push_back({code, glyph});
            });
            if (!read) {
                io.err << read.error().message << "\n";
                return kExitFailed;
            }
            cells = std::move(chosen);
        } else {
            cells = firstGlyphsWithInk(*library);
        }
        if (!cells) {
            io.err << cells.error().message << "\n";
            return kExitFailed;
        }
        count = cells->size();
        image = renderSheet(*cells, params.width, params.height, scale, columns);
    }
    if (!image) {
        io.err << image.error().message << "\n";
        return kExitFailed;
    }
    auto png = encodePng(*image);
    if (!png) {
        io.err << png.error().message << "\n";
        return kExitFailed;
    }
    if (auto written = replaceFileAtomically(*target, *png); !written) {
        io.err << written.error().message << "\n";
        return kExitFailed;
    }
    io.out << "已画出 " << count << " 个字形到 " << displayPath(*target) << " (" << image->width << " × "
           << image->height << ")\n";
    return kExitOk;
}

} // namespace quillet::cli

#include "Arguments.h"
#include "CodeText.h"
#include "Commands.h"
#include "FileIo.h"
#include "GlyphDocument.h"
#include "GlyphDrawing.h"
#include "OutputPlan.h"
#include "TextFile.h"
#include "Utf.h"

#include <istream>
#include <iterator>
#include <ostream>

namespace quillet::cli {

namespace {

// The largest drawing, 255 rows of 256 columns and a bar, is about 66 KB; anything far beyond that is
// not a drawing.
constexpr std::uint64_t kMaxDrawingBytes = 1 << 20;

struct PutOptions {
    std::string library;
    std::uint16_t code = 0;
    std::optional<std::string> drawingFile; // standard input when absent or "-"
};

// The drawing as text: read as every text file is (a byte-order mark is skipped, UTF-16 with its mark is
// read as such), so that an editor's mark is not taken for a column.
Result<std::string> readDrawingText(const std::optional<std::string>& file, std::istream& in) {
    std::vector<std::uint8_t> bytes;
    if (file && *file != "-") {
        auto read = readWholeFile(*file, kMaxDrawingBytes);
        if (!read) {
            return read.error();
        }
        bytes = std::move(*read);
    } else {
        char buffer[4096];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            bytes.insert(bytes.end(), buffer, buffer + in.gcount());
            if (bytes.size() > kMaxDrawingBytes) {
                return usageError("标准输入过长, 不是一个点阵");
            }
        }
    }
    return utf16ToUtf8(decodeTextFile(bytes).text);
}

Result<PutOptions> parsePut(std::span<const std::string> args) {
    auto parsed = parseArguments(args, {});
    if (!parsed) {
        return parsed.error();
    }
    const std::vector<std::string>& positional = parsed->positional;
    if (positional.size() < 2 || positional.size() > 3) {
        return usageError("需要字库文件和字符码, 点阵文件可选 (默认读标准输入)");
    }
    auto code = parseCode(positional[1]);
    if (!code) {
        return usageError(code.error().message);
    }
    PutOptions options{positional[0], *code, {}};
    if (positional.size() == 3) {
        options.drawingFile = positional[2];
    }
    return options;
}

Result<Summary> runPut(const PutOptions& options, CommandStreams& io) {
    // The record is written in place, so the plan has no whole-file output; it still refuses an empty name
    // and a drawing that is the library itself.
    OutputPlan plan;
    plan.addInput(options.library, "字库文件");
    if (options.drawingFile) {
        plan.addInput(*options.drawingFile, "点阵文件");
    }
    if (auto checked = plan.check(); !checked) {
        return checked.error();
    }
    // The library is checked before standard input is read: a wrong library fails at once instead of
    // after the whole input.
    editor::GlyphDocument document;
    if (auto opened = document.openLibrary(options.library); !opened) {
        return opened.error();
    }
    auto drawing = readDrawingText(options.drawingFile, io.in);
    if (!drawing) {
        return drawing.error();
    }
    // The drawing is checked against the library's geometry before anything is written.
    auto glyph = parseDrawing(*drawing, document.width(), document.height());
    if (!glyph) {
        return usageError(glyph.error().message);
    }
    document.paste(*glyph);
    auto saved = document.saveGlyphAt(options.code);
    if (!saved) {
        return saved.error();
    }
    io.out << *saved << "\n";
    return Summary{};
}

} // namespace

Result<Summary> putCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parsePut(args), io, runPut);
}

} // namespace quillet::cli

#include "Arguments.h"
#include "Commands.h"
#include "FileIo.h"
#include "GlyphDocument.h"
#include "GlyphDrawing.h"

#include <istream>
#include <iterator>
#include <ostream>

namespace quillet::cli {

namespace {

// The largest drawing, 255 rows of 256 columns and a bar, is about 66 KB; anything far beyond that is
// not a drawing.
constexpr std::uint64_t kMaxDrawingBytes = 1 << 20;

Result<std::string> readDrawing(const std::optional<std::string>& file, std::istream& in) {
    if (file && *file != "-") {
        auto bytes = readWholeFile(*file, kMaxDrawingBytes);
        if (!bytes) {
            return bytes.error();
        }
        return std::string(bytes->begin(), bytes->end());
    }
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxDrawingBytes) {
            return makeError(ErrorKind::Invalid, "标准输入过长, 不是一个点阵");
        }
    }
    return text;
}

} // namespace

int runPut(std::span<const std::string> args, CommandStreams& io) {
    auto parsed = parseArguments(args, {});
    if (!parsed) {
        return reportUsage(io, "put", parsed.error().message);
    }
    const std::vector<std::string>& positional = parsed->positional;
    if (positional.size() < 2 || positional.size() > 3) {
        return reportUsage(io, "put", "需要字库文件和字符码, 点阵文件可选 (默认读标准输入)");
    }
    auto code = editor::parseGlyphCode(positional[1]);
    if (!code) {
        return reportUsage(io, "put", code.error().message);
    }
    std::optional<std::string> file;
    if (positional.size() == 3) {
        file = positional[2];
    }
    // The library is checked before standard input is read: a wrong library fails at once instead of
    // after the whole input.
    editor::GlyphDocument document;
    if (auto opened = document.openLibrary(positional[0]); !opened) {
        io.err << opened.error().message << "\n";
        return kExitFailed;
    }
    auto drawing = readDrawing(file, io.in);
    if (!drawing) {
        if (drawing.error().kind == ErrorKind::Invalid) {
            return reportUsage(io, "put", drawing.error().message);
        }
        io.err << drawing.error().message << "\n";
        return kExitFailed;
    }
    // The drawing is checked against the library's geometry before anything is written.
    auto glyph = parseDrawing(*drawing, document.width(), document.height());
    if (!glyph) {
        return reportUsage(io, "put", glyph.error().message);
    }
    document.paste(*glyph);
    auto saved = document.saveGlyphAt(*code);
    if (!saved) {
        io.err << saved.error().message << "\n";
        return kExitFailed;
    }
    io.out << *saved << "\n";
    return kExitOk;
}

} // namespace quillet::cli

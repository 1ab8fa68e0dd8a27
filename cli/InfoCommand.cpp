/*
 * Prints what a glyph library's header says and compares the file's real length with the length
 * the header implies. The command takes one path and no options; the run step reads the header,
 * asks for the file length, prints the fields and then the comparison. Both reads come before the
 * first line of output, so a file that fails either prints no partial listing.
 */
#include "Arguments.h"
#include "Commands.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

namespace {

struct InfoOptions {
    std::string library;
};

Result<InfoOptions> parseInfo(std::span<const std::string> args) {
    auto parsed = parseArguments(args, {});
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 1, 1, "需要一个字库文件"); !count) {
        return count.error();
    }
    return InfoOptions{parsed->positional[0]};
}

Result<Summary> runInfo(const InfoOptions& options, CommandStreams& io) {
    auto header = readLibraryHeader(options.library);
    if (!header) {
        return header.error();
    }
    auto length = fileLength(options.library);
    if (!length) {
        return length.error();
    }
    const GlyphParams& p = header->params;
    const LogFontW& f = p.logFont;
    // The flags are stored as bytes, and any nonzero value counts as set, not just 1.
    auto yesNo = [](std::uint8_t v) { return v ? "是" : "否"; };
    // The face name is whatever the file holds: control characters must not reach the terminal.
    io.out << "字体名称: " << escapeForTerminal(utf16ToUtf8(f.faceName())) << "\n"
           << "宽 × 高: " << p.width << " × " << p.height << "\n"
           << "X/Y 偏移: " << p.xOffset << ", " << p.yOffset << "\n"
           << "每行字节: " << p.bytesPerRow << "\n"
           << "每字字节: " << p.glyphSize << "\n"
           << "扫描方式: " << p.scanMode << (p.scanMode == 0 ? " (水平)" : "") << "\n"
           << "lfHeight: " << f.lfHeight << "\n"
           << "lfWeight: " << f.lfWeight << "\n"
           << "斜体/下划线/删除线: " << yesNo(f.lfItalic) << "/" << yesNo(f.lfUnderline) << "/"
           << yesNo(f.lfStrikeOut) << "\n"
           << "裁切: " << (f.lfClipPrecision == kClipAtGlyphEdges ? "在字形边缘" : "从 X/Y 偏移处起")
           << " (lfClipPrecision " << static_cast<int>(f.lfClipPrecision) << ")\n";
    // The expected length is worked out from the header's own glyph size, so it is no more
    // reliable than that field.
    const std::uint64_t expected = libraryFileSize(p.glyphSize);
    io.out << "文件长度: " << *length << " 字节 (应为 " << expected << ")\n";
    // A file that is too long is reported as well as one that is too short. It is only a warning:
    // the command still returns a Summary, as the header was readable.
    if (*length != expected) {
        io.err << "警告: 文件长度与文件头不符 (" << *length << " ≠ " << expected << ")\n";
    }
    return Summary{};
}

} // namespace

Result<Summary> infoCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseInfo(args), io, runInfo);
}

} // namespace quillet::cli

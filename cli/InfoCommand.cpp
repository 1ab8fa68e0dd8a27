#include "Arguments.h"
#include "Commands.h"
#include "FileIo.h"
#include "LibraryFile.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <ostream>

namespace quillet::cli {

int runInfo(std::span<const std::string> args, CommandStreams& io) {
    auto parsed = parseArguments(args, {});
    if (!parsed) {
        return reportUsage(io, "info", parsed.error().message);
    }
    if (parsed->positional.size() != 1) {
        return reportUsage(io, "info", "需要一个字库文件");
    }
    const std::string& path = parsed->positional[0];
    auto header = readLibraryHeader(path);
    if (!header) {
        io.err << header.error().message << "\n";
        return kExitFailed;
    }
    auto length = fileLength(path);
    if (!length) {
        io.err << length.error().message << "\n";
        return kExitFailed;
    }
    const GlyphParams& p = header->params;
    const LogFontW& f = p.logFont;
    auto yesNo = [](std::uint8_t v) { return v ? "是" : "否"; };
    io.out << "字体名称: " << utf16ToUtf8(f.faceName()) << "\n"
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
    const std::uint64_t expected = libraryFileSize(p.glyphSize);
    io.out << "文件长度: " << *length << " 字节 (应为 " << expected << ")\n";
    if (*length != expected) {
        io.err << "警告: 文件长度与文件头不符 (" << *length << " ≠ " << expected << ")\n";
    }
    return kExitOk;
}

} // namespace quillet::cli

#include "Arguments.h"
#include "CodeFields.h"
#include "Commands.h"
#include "GlyphDocument.h"
#include "GlyphDrawing.h"
#include "Utf.h"

#include <ostream>
#include <vector>

namespace quillet::cli {

namespace {

constexpr std::string_view kGb2312Option = "--gb2312";

// Codes in the order given. "--gb2312" may be repeated, so the options are read here rather than by
// parseArguments, which refuses a repeated option.
struct ShowRequest {
    std::string library;
    std::vector<std::uint16_t> codes;
};

Result<ShowRequest> parseShowArguments(std::span<const std::string> args) {
    ShowRequest request;
    bool haveLibrary = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() >= 2 && arg[0] == '-') {
            std::string gb2312;
            if (arg == kGb2312Option) {
                if (i + 1 >= args.size()) {
                    return usageError("选项 --gb2312 缺少参数");
                }
                gb2312 = args[++i];
            } else if (arg.starts_with("--gb2312=")) {
                gb2312 = std::string(arg.substr(kGb2312Option.size() + 1));
            } else if (arg == kHelpRequested) {
                return usageError(std::string(kHelpRequested));
            } else {
                return usageError("未知选项 " + std::string(arg.substr(0, arg.find('='))));
            }
            if (gb2312.empty()) {
                // The editor's empty field loads nothing; here it would show U+0000 as if asked for.
                return usageError("--gb2312 需要一个十六进制的区位码, 例如 B0A1");
            }
            // The same reading as the editor's GB2312 code field: A1B0 is 啊.
            auto field = editor::gb2312CodeChange(utf8ToUtf16(gb2312));
            if (!field) {
                return usageError("--gb2312 " + gb2312 + ": " + field.error().message);
            }
            request.codes.push_back(field->code);
            continue;
        }
        if (!haveLibrary) {
            request.library = std::string(arg);
            haveLibrary = true;
            continue;
        }
        auto code = editor::parseGlyphCode(arg);
        if (!code) {
            return usageError(code.error().message);
        }
        request.codes.push_back(*code);
    }
    if (!haveLibrary) {
        return usageError("需要一个字库文件");
    }
    if (request.codes.empty()) {
        return usageError("需要至少一个字符码");
    }
    return request;
}

} // namespace

int runShow(std::span<const std::string> args, CommandStreams& io) {
    auto request = parseShowArguments(args);
    if (!request) {
        return reportUsage(io, "show", request.error().message);
    }
    editor::GlyphDocument document;
    if (auto opened = document.openLibrary(request->library); !opened) {
        io.err << opened.error().message << "\n";
        return kExitFailed;
    }
    bool first = true;
    for (std::uint16_t code : request->codes) {
        auto loaded = document.loadGlyph(code);
        if (!loaded) {
            io.err << loaded.error().message << "\n";
            return kExitFailed;
        }
        if (!loaded->complete) {
            io.err << "警告: " << editor::formatCodeLine(code) << " 超出字库文件末尾, 缺少的点按空白显示\n";
        }
        if (!first) {
            io.out << "\n";
        }
        first = false;
        io.out << editor::formatCodeLine(code) << "\n" << formatDrawing(document.glyph());
    }
    return kExitOk;
}

} // namespace quillet::cli

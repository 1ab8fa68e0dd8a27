/*
 * Prints chosen glyphs of a library as text drawings, each under a line naming its code. Parsing
 * merges plain codes and --gb2312 codes into one list in command-line order, and the run step
 * opens the library once and loads each code in turn into the same document. Every code is parsed
 * before the library is opened, so a mistyped one prints no drawings.
 */
#include "Arguments.h"
#include "CodeFields.h"
#include "CodeText.h"
#include "Commands.h"
#include "GlyphDocument.h"
#include "GlyphDrawing.h"
#include "Utf.h"

#include <ostream>
#include <vector>

namespace quillet::cli {

namespace {

struct ShowOptions {
    std::string library;
    std::vector<std::uint16_t> codes; // in the order given
};

// The same reading as the editor's GB2312 code field: B0A1 is 啊.
Result<std::uint16_t> gb2312Code(const std::string& text) {
    if (text.empty()) {
        // The editor's empty field loads nothing; here it would show U+0000 as if asked for.
        return usageError("--gb2312 需要一个十六进制的区位码, 例如 B0A1");
    }
    auto field = editor::gb2312CodeChange(utf8ToUtf16(text));
    if (!field) {
        return usageError("--gb2312 " + text + ": " + field.error().message);
    }
    return field->code;
}

Result<ShowOptions> parseShow(std::span<const std::string> args) {
    static constexpr OptionSpec kSpecs[] = {{"--gb2312", OptionKind::Repeated}};
    auto parsed = parseArguments(args, kSpecs);
    if (!parsed) {
        return parsed.error();
    }
    const std::vector<std::string>& positional = parsed->positional;
    if (positional.empty()) {
        return usageError("需要一个字库文件");
    }
    ShowOptions options{positional[0], {}};
    // Each --gb2312 stands between the codes it was given among.
    const std::vector<RepeatedValue> gb2312 = parsed->all("--gb2312");
    // A single pass merges the two lists, relying on the values coming in ascending position. A
    // value at position 2 goes in just before positional[2], and positions 0 and 1 both land ahead
    // of the first code. The loop runs one step past the last positional so that values given
    // after it are picked up too.
    auto next = gb2312.begin();
    for (std::size_t i = 1; i <= positional.size(); ++i) {
        for (; next != gb2312.end() && next->position <= i; ++next) {
            auto code = gb2312Code(next->value);
            if (!code) {
                return code.error();
            }
            options.codes.push_back(*code);
        }
        if (i < positional.size()) {
            auto code = parseCode(positional[i]);
            if (!code) {
                return usageError(code.error().message);
            }
            options.codes.push_back(*code);
        }
    }
    if (options.codes.empty()) {
        return usageError("需要至少一个字符码");
    }
    return options;
}

Result<Summary> runShow(const ShowOptions& options, CommandStreams& io) {
    editor::GlyphDocument document;
    if (auto opened = document.openLibrary(options.library); !opened) {
        return opened.error();
    }
    bool first = true;
    // Repeated codes are drawn again each time. A load error stops the loop, but the glyphs before
    // it have already been printed.
    for (std::uint16_t code : options.codes) {
        auto loaded = document.loadGlyph(code);
        if (!loaded) {
            return loaded.error();
        }
        // A glyph that runs past the end of the file is still drawn after the warning, and the
        // command carries on.
        if (!loaded->complete) {
            io.err << "警告: " << editor::formatCodeLine(code) << " 超出字库文件末尾, 缺少的点按空白显示\n";
        }
        if (!first) {
            io.out << "\n";
        }
        first = false;
        io.out << editor::formatCodeLine(code) << "\n" << formatDrawing(document.glyph());
    }
    return Summary{};
}

} // namespace

Result<Summary> showCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseShow(args), io, runShow);
}

} // namespace quillet::cli

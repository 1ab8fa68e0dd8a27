// The u8g2 output: the characters, in code order, as one font in u8g2's own compressed format, in a C file
// that u8g2_SetFont() takes.

#include "CNames.h"
#include "Formats.h"
#include "OutputFormat.h"
#include "U8g2Font.h"

namespace quillet {

namespace {

// Both arrays have static storage, so the row built from them below can refer to them for as long
// as the program runs.
constexpr std::string_view kU8g2Options[] = {"--advance", "--gap", "--ascent", "--keep-fillers"};
constexpr FormatOption kU8g2OwnOptions[] = {{"--u8g2-name", "NAME", keepName}};

class U8g2Format final : public OutputFormat {
public:
    const FormatRow& row() const override {
        // Built on the first call and shared by later ones, so the returned reference stays valid
        // after the call.
        static const FormatRow row{"--u8g2",
                                   "u8g2 (C)",
                                   "u8g2 字体",
                                   "C 源文件 (*.c)",
                                   "FontLib_u8g2.c",
                                   kU8g2Options,
                                   kU8g2OwnOptions,
                                   AdvanceMode::Auto,
                                   true,
                                   "u8g2 压缩字体的 C 文件 (const uint8_t NAME[])"};
        return row;
    }

    GlyphSelection selection(const FormatSettings& settings) const override {
        return fontSelection(settings);
    }

    // The settings come in writable here but const in symbols() and write(), which both read
    // settings.name, so the name has to be settled in this step.
    Result<void> prepare(FormatSettings& settings, const std::filesystem::path& path) const override {
        return prepareCName(settings, path, "--u8g2-name");
    }

    std::vector<std::string> symbols(const FormatSettings& settings) const override {
        return {settings.name};
    }

    // Encoding comes before the output is opened: a font the format cannot hold returns its error
    // with no stream created.
    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings& settings,
                       OutputPlan& plan, const PlannedFiles& files) const override {
        auto font = encodeU8g2Font(model, set);
        if (!font) {
            return font.error();
        }
        const GlyphGeometry& g = model.geometry();
        const std::string about =
            std::to_string(set.entries.size()) + " glyphs of " + std::to_string(g.width) + " x " +
            std::to_string(g.height) + " pixels as a u8g2 font, written by Quillet.\n   Advance: " +
            advanceModeName(model.advanceRule().mode) + "; " + std::to_string(model.baseline()) +
            " rows above the base line, " + std::to_string(model.descent()) + " below; " +
            std::to_string(font->size()) + " bytes.\n   Use: u8g2_SetFont(&u8g2, " + settings.name +
            "); u8g2_DrawUTF8(&u8g2, x, baseline, text);";
        // Takes the first planned file, so files.ids must not be empty.
        OutputStream out(plan.file(files.ids.front()));
        writeU8g2Source(out, *font, settings.name, about);
        return out.finish();
    }
};

} // namespace

// One stateless instance, created on first use, serves all callers.
const OutputFormat& u8g2Format() {
    static const U8g2Format format;
    return format;
}

} // namespace quillet

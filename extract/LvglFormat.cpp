// The two LVGL outputs: the C font (lv_font_fmt_txt) and the binary font LVGL loads at run time. Both hold
// the characters only, in code order, and advance as the font model says (auto unless told otherwise:
// Latin beside Chinese, no stroke cut).

#include "CNames.h"
#include "Formats.h"
#include "LvglFont.h"
#include "OutputFormat.h"

namespace quillet {

namespace {

// The shared option words this format takes. takesOption() answers false for a shared word missing
// here, so --scan, --bit-order, --invert, --index and --sorted stay out: the LVGL layout fixes the
// bit order and the glyphs go by code.
constexpr std::string_view kLvglOptions[] = {"--advance", "--gap", "--default-char", "--ascent",
                                             "--keep-fillers"};

// Checks the value here but keeps it as text among the format's own options, where write() looks
// it up again.
Result<void> applyVersion(FormatSettings& settings, std::string_view word, std::string_view value) {
    if (!optionChoice(value, "8|9")) {
        return notAChoice(word, "8|9", value);
    }
    return keepOwnOption(settings, word, value);
}

// formatOptions() appends these to the shared table, and findFormatOption() takes the first match,
// so a word here must differ from the shared ones.
constexpr FormatOption kLvglOwnOptions[] = {
    {"--lvgl-name", "NAME", keepName},
    {"--lvgl-version", "8|9", applyVersion},
};
// The binary font has no place for a default glyph and no C name.
constexpr std::string_view kLvglBinOptions[] = {"--advance", "--gap", "--ascent", "--keep-fillers"};

// Adds up the bitmap size from the ink boxes alone, without building the font, and returns one
// note if a glyph's bitmap_index may outgrow its 20 bits.
std::vector<std::string> lvglNotes(const FontModel& model, const GlyphSet& set) {
    std::size_t bytes = 0;
    for (const GlyphSet::Entry& entry : set.entries) {
        const InkBox& box = model.glyph(entry.glyph).ink;
        // Rows are packed without padding, but each glyph starts on a byte boundary, so the
        // rounding up is per glyph: a 5 × 7 box has 35 bits and takes (35 + 7) / 8 = 5 bytes. An
        // empty box adds 0.
        bytes += (static_cast<std::size_t>(box.width) * box.height + 7) / 8;
    }
    if (bytes <= kLvglSmallBitmapLimit) {
        return {};
    }
    return {"LVGL 字体的点阵有 " + std::to_string(bytes) +
            " 字节, 超过 1 MB: lv_conf.h 中需设 LV_FONT_FMT_TXT_LARGE 为 1"};
}

class LvglFormat final : public OutputFormat {
public:
    const FormatRow& row() const override {
        static const FormatRow row{"--lvgl",
                                   "LVGL (C)",
                                   "LVGL 字体",
                                   "C 源文件 (*.c)",
                                   "FontLib.c",
                                   kLvglOptions,
                                   kLvglOwnOptions,
                                   AdvanceMode::Auto,
                                   true,
                                   "LVGL 8/9 字体的 C 文件 (const lv_font_t NAME)"};
        return row;
    }

    GlyphSelection selection(const FormatSettings& settings) const override {
        return fontSelection(settings);
    }

    // Has to run before symbols() and write(), since both use settings.name as it stands.
    Result<void> prepare(FormatSettings& settings, const std::filesystem::path& path) const override {
        return prepareCName(settings, path, "--lvgl-name");
    }

    std::vector<std::string> symbols(const FormatSettings& settings) const override {
        return {settings.name};
    }

    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings& settings,
                       OutputPlan& plan, const PlannedFiles& files) const override {
        OutputStream out(plan.file(files.ids.front()));
        // value() gives an empty view when the option was not given, so version 9 is the default.
        const LvglVersion version =
            settings.value("--lvgl-version") == "8" ? LvglVersion::V8 : LvglVersion::V9;
        writeLvglC(out, buildLvglFont(model, set), {settings.name, version, model.advanceRule()});
        return out.finish();
    }

    // Only the C font needs this note, as the limit is set by a macro in lv_conf.h; the binary
    // format keeps the inherited empty list.
    std::vector<std::string> notes(const FontModel& model, const GlyphSet& set,
                                   const FormatSettings&) const override {
        return lvglNotes(model, set);
    }
};

class LvglBinFormat final : public OutputFormat {
public:
    const FormatRow& row() const override {
        static const FormatRow row{"--lvgl-bin",
                                   "LVGL (BIN)",
                                   "LVGL 二进制字体",
                                   "LVGL 二进制字体 (*.bin)",
                                   "FontLib_lvgl.bin",
                                   kLvglBinOptions,
                                   {},
                                   AdvanceMode::Auto,
                                   true,
                                   "LVGL 二进制字体, 供 lv_binfont_create() / lv_font_load() 在运行时读入"};
        return row;
    }

    GlyphSelection selection(const FormatSettings& settings) const override {
        return fontSelection(settings);
    }

    // The settings are not needed: the font comes from the model and the glyph set alone.
    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings&, OutputPlan& plan,
                       const PlannedFiles& files) const override {
        OutputStream out(plan.file(files.ids.front()));
        writeLvglBin(out, buildLvglFont(model, set));
        return out.finish();
    }
};

} // namespace

// Built on the first call and kept for the whole run, so the table in outputFormats() can hold its
// address whatever the order of static initialisation.
const OutputFormat& lvglFormat() {
    static const LvglFormat format;
    return format;
}

const OutputFormat& lvglBinFormat() {
    static const LvglBinFormat format;
    return format;
}

} // namespace quillet

// The text file: the extraction's array text (see formatGlyphText) as UTF-16LE, no byte-order mark, no
// terminating zero; every character of the selection in its order, control characters and blank cells
// included, since a program may address the glyphs by their position.

#include "ExtractionOutput.h"
#include "Formats.h"
#include "OutputFormat.h"
#include "OutputText.h"

namespace quillet {

namespace {

constexpr std::string_view kTxtOptions[] = {"--scan", "--bit-order", "--invert"};

class TxtFormat final : public OutputFormat {
public:
    const FormatRow& row() const override {
        static const FormatRow row{
            "--txt", "TXT 文本",        "TXT 文件", "文本文件 (*.txt)",    "FontLib.txt", kTxtOptions,
            {},      AdvanceMode::Cell, false,      "C 数组文本, UTF-16LE"};
        return row;
    }

    GlyphSelection selection(const FormatSettings&) const override { return {}; }

    std::optional<std::uint64_t> expectedBytes(const ExtractionResult& result,
                                               const FormatSettings&) const override {
        return extractionTextUnits(result) * sizeof(char16_t);
    }

    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings&, OutputPlan& plan,
                       const PlannedFiles& files) const override {
        OutputStream out(plan.file(files.ids.front()));
        std::string bytes;
        for (const GlyphSet::Entry& entry : set.entries) {
            const FontGlyph& glyph = model.glyph(entry.glyph);
            const std::u16string block =
                glyphBlockText(glyph.code, glyph.record, model.geometry(), model.layout());
            bytes.resize(block.size() * 2);
            for (std::size_t i = 0; i < block.size(); ++i) {
                bytes[2 * i] = static_cast<char>(block[i] & 0xFF);
                bytes[2 * i + 1] = static_cast<char>(block[i] >> 8);
            }
            out << bytes;
        }
        return out.finish();
    }
};

} // namespace

const OutputFormat& txtFormat() {
    static const TxtFormat format;
    return format;
}

} // namespace quillet

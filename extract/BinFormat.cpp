#include "BinFormat.h"

#include "ExtractionOutput.h"
#include "Formats.h"
#include "Gb2312.h"
#include "OutputFormat.h"
#include "OutputText.h"

#include <algorithm>

namespace quillet {

namespace {

constexpr std::string_view kBinOptions[] = {"--scan",  "--bit-order", "--invert",
                                            "--index", "--sorted",    "--keep-fillers"};

void putInt32(std::string& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

// The index entry as the file stores it: for a GB2312 index the code value with the lead byte low, so
// that the two bytes stand in the file in their encoded order (字 is D7 D6); a character without a GB2312
// code keeps its code unit.
std::uint16_t storedEntry(char16_t code, IndexEncoding index) {
    return index == IndexEncoding::Gb2312 ? unicodeToGb2312(code).value_or(code) : code;
}

class BinFormat final : public OutputFormat {
public:
    const FormatRow& row() const override {
        static const FormatRow row{"--bin",
                                   "BIN 文件",
                                   "BIN 文件",
                                   "二进制文件 (*.bin)",
                                   "FontLib.bin",
                                   kBinOptions,
                                   {},
                                   AdvanceMode::Cell,
                                   false,
                                   "字形记录, 可带文件头与索引 (--index)"};
        return row;
    }

    // Without an index a record's place is its address: every character stays, blank cells included.
    // With one, the file is a keyed table.
    GlyphSelection selection(const FormatSettings& settings) const override {
        GlyphSelection selection;
        if (settings.index != IndexEncoding::NoIndex) {
            selection.fillersOut = !settings.keepFillers;
        }
        return selection;
    }

    // Without an index every record goes out; with one, what the fillers leave is known only later.
    std::optional<std::uint64_t> expectedBytes(const ExtractionResult& result,
                                               const FormatSettings& settings) const override {
        if (settings.index != IndexEncoding::NoIndex) {
            return std::nullopt;
        }
        const GlyphGeometry& g = result.geometry;
        return std::uint64_t{result.codes.size()} * laidOutSize(result.layout.scan, g.width, g.height);
    }

    Result<void> write(const FontModel& model, const GlyphSet& set, const FormatSettings& settings,
                       OutputPlan& plan, const PlannedFiles& files) const override {
        const IndexEncoding index = settings.index;
        const bool indexed = index != IndexEncoding::NoIndex;
        std::vector<std::pair<std::uint16_t, std::size_t>> entries; // stored entry, glyph
        entries.reserve(set.entries.size());
        for (const GlyphSet::Entry& entry : set.entries) {
            const char16_t code = model.glyph(entry.glyph).code;
            entries.emplace_back(storedEntry(code, indexed ? index : IndexEncoding::Unicode), entry.glyph);
        }
        // Sorted, the file is in the order of its stored entries, so that a reader can search them by halves.
        if (settings.sorted) {
            std::stable_sort(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        const GlyphGeometry& g = model.geometry();
        const std::size_t size = laidOutSize(model.layout().scan, g.width, g.height);
        OutputStream out(plan.file(files.ids.front()));
        if (indexed) {
            std::string head = index == IndexEncoding::Gb2312 ? "PAGB" : "PAUN";
            putInt32(head, g.width);
            putInt32(head, g.height);
            putInt32(head, static_cast<std::int32_t>(size));
            putInt32(head, static_cast<std::int32_t>(entries.size()));
            for (const auto& [stored, glyph] : entries) {
                head.push_back(static_cast<char>(stored & 0xFF));
                head.push_back(static_cast<char>(stored >> 8));
            }
            out << head;
        }
        std::vector<std::uint8_t> laidOut(size);
        for (const auto& [stored, glyph] : entries) {
            const std::span<const std::uint8_t> record = model.glyph(glyph).record;
            if (model.layout().isLibraryLayout()) {
                out.write(record);
            } else {
                layOutGlyph(record, g.width, g.height, model.layout(), laidOut);
                out.write(laidOut);
            }
        }
        return out.finish();
    }
};

} // namespace

const OutputFormat& binFormat() {
    static const BinFormat format;
    return format;
}

} // namespace quillet

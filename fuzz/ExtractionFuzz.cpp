// The extraction engine over arbitrary library bytes and input text, and the TXT and BIN outputs written
// from its result through the formats table. Input: one flag byte (bits 0-1 the BIN's index, bit 2 a
// UTF-16LE text, bit 3 --keep-fillers, bit 4 --sorted), the library's length (2 bytes, little-endian), the
// library, and the text (UTF-8 or UTF-16LE as the flags say).

#include "BinFormat.h"
#include "ExtractMessages.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FuzzSupport.h"
#include "Gb2312.h"
#include "GlyphBitmap.h"
#include "LibraryFile.h"
#include "Messages.h"
#include "OutputRun.h"
#include "Utf.h"

#include <algorithm>
#include <utility>

namespace {

using namespace quillet;
using quillet::fuzz::ByteReader;

// Every extracted byte costs about eleven units of text; this keeps one run's text to some 64,000 units,
// a few hundred records of a small glyph or a dozen of the largest, so that the fuzzer tries many
// inputs. More characters than that only repeat what the first ones tried.
constexpr std::size_t kWorkBytes = 64u << 10;
constexpr std::size_t kMaxCharacters = 300;

std::uint32_t readInt32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                      (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
}

void checkResult(const ExtractionResult& result, std::u16string_view text, std::span<const std::uint8_t> file,
                 const LibraryHeader& header) {
    FUZZ_CHECK(result.codes == selectCharacters(text));
    FUZZ_CHECK(result.geometry == GlyphGeometry::of(header));
    const GlyphGeometry& g = result.geometry;
    FUZZ_CHECK(g.glyphSize == g.bytesPerRow * static_cast<std::uint32_t>(g.height));
    FUZZ_CHECK(result.glyphs.size() == result.codes.size() * g.glyphSize);
    std::u16string expectedText;
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        const auto record = result.record(i);
        const std::uint64_t offset = glyphOffset(result.codes[i], g.glyphSize);
        for (std::size_t b = 0; b < record.size(); ++b) {
            FUZZ_CHECK(record[b] == (offset + b < file.size() ? file[offset + b] : 0));
        }
        expectedText += formatGlyphText(result.codes[i], record, g.height, g.bytesPerRow);
    }
    FUZZ_CHECK(result.text == expectedText);
}

// One output of the formats table through a plan of its own, as the page saves it.
Result<std::vector<std::string>> writeFormat(std::string_view option, const ExtractionResult& result,
                                             const std::filesystem::path& path,
                                             const FormatSettings& settings) {
    return writeOutput(result, LibrarySource{}, OutputRequest{findFormat(option), path, settings}, {});
}

void checkTxtFile(const ExtractionResult& result) {
    const auto path = std::filesystem::path("/fuzz/out.txt");
    auto written = writeFormat("--txt", result, path, {});
    FUZZ_CHECK(written.ok());
    const std::vector<std::uint8_t> bytes = fuzz::memoryFile(path);
    FUZZ_CHECK(bytes.size() == result.text.size() * 2);
    for (std::size_t i = 0; i < result.text.size(); ++i) {
        FUZZ_CHECK((bytes[2 * i] | (bytes[2 * i + 1] << 8)) == result.text[i]);
    }
}

// Whether a keyed BIN leaves the character out: a private-use unit without ink, a filler of the GB2312 grid.
bool isFiller(const ExtractionResult& result, std::size_t i) {
    const char16_t unit = result.codes[i];
    return unit >= 0xE000 && unit <= 0xF8FF &&
           !GlyphBitmap(result.geometry.width, result.geometry.height, result.record(i)).hasVisibleInk();
}

// Whether the BIN file was written (it is refused when the index leaves out every character).
bool checkBinFile(const ExtractionResult& result, const FormatSettings& settings) {
    const IndexEncoding index = settings.index;
    const auto path = std::filesystem::path("/fuzz/out.bin");
    // The file's records: every character without an index, else all but the fillers (unless kept), as
    // stored entry and position, in the order of the entries when sorted.
    std::vector<std::pair<std::uint16_t, std::size_t>> records;
    for (std::size_t i = 0; i < result.codes.size(); ++i) {
        if (index != IndexEncoding::NoIndex && !settings.keepFillers && isFiller(result, i)) {
            continue;
        }
        const char16_t unit = result.codes[i];
        records.emplace_back(index == IndexEncoding::Gb2312 ? unicodeToGb2312(unit).value_or(unit) : unit, i);
    }
    if (settings.sorted) {
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto written = writeFormat("--bin", result, path, settings);
    if (records.empty()) {
        FUZZ_CHECK(!written.ok() && written.error().message == "没有可写入 BIN 文件的字符");
        return false;
    }
    FUZZ_CHECK(written.ok());
    FUZZ_CHECK(written->empty() == (records.size() == result.codes.size()));
    const std::vector<std::uint8_t> bytes = fuzz::memoryFile(path);
    std::size_t recordsAt = 0;
    if (index != IndexEncoding::NoIndex) {
        const bool gb = index == IndexEncoding::Gb2312;
        recordsAt = kBinHeaderSize + 2 * records.size();
        FUZZ_CHECK(bytes.size() >= recordsAt);
        FUZZ_CHECK(bytes[0] == 'P' && bytes[1] == 'A');
        FUZZ_CHECK(bytes[2] == (gb ? 'G' : 'U') && bytes[3] == (gb ? 'B' : 'N'));
        FUZZ_CHECK(readInt32(bytes, 4) == static_cast<std::uint32_t>(result.geometry.width));
        FUZZ_CHECK(readInt32(bytes, 8) == static_cast<std::uint32_t>(result.geometry.height));
        FUZZ_CHECK(readInt32(bytes, 12) == result.geometry.glyphSize);
        FUZZ_CHECK(readInt32(bytes, 16) == records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            FUZZ_CHECK((bytes[kBinHeaderSize + 2 * i] | (bytes[kBinHeaderSize + 2 * i + 1] << 8)) ==
                       records[i].first);
        }
    }
    const std::size_t size = result.geometry.glyphSize;
    FUZZ_CHECK(bytes.size() == recordsAt + records.size() * size);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto record = result.record(records[i].second);
        FUZZ_CHECK(std::equal(record.begin(), record.end(), bytes.begin() + recordsAt + i * size));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::MemoryFilesOfOneInput files;
    ByteReader input(data, size);
    const std::uint8_t flags = input.byte();
    FormatSettings bin;
    bin.index = static_cast<IndexEncoding>(std::min(flags & 3, 2));
    const bool utf16Text = (flags & 4) != 0;
    bin.keepFillers = (flags & 8) != 0;
    bin.sorted = (flags & 16) != 0;
    const std::span<const std::uint8_t> file = input.take(input.u16());
    const std::span<const std::uint8_t> textBytes = input.rest();

    const std::filesystem::path libraryPath = "/fuzz/library.bin";
    fuzz::putMemoryFile(libraryPath, file);

    SelectedLibrary library;
    auto selected = selectLibrary(library, libraryPath);
    auto header = readGlyphLibraryHeader(libraryPath);
    FUZZ_CHECK(selected.ok() == header.ok());
    FUZZ_CHECK(library.selected == selected.ok());
    if (!selected) {
        FUZZ_CHECK(selected.error().message == header.error().message);
        FUZZ_CHECK(library.path.empty());
    }

    std::u16string text =
        utf16Text ? fuzz::unitsFromBytes(textBytes) : utf8ToUtf16(fuzz::textFromBytes(textBytes));
    const std::size_t glyphSize = library.header.params.glyphSize;
    text.resize(std::min(
        {text.size(), kMaxCharacters, std::max<std::size_t>(1, kWorkBytes / (glyphSize * 11 + 40))}));

    std::vector<int> progress;
    auto result = runExtraction(library, text, [&progress](int percent) { progress.push_back(percent); });
    if (!library.selected) {
        FUZZ_CHECK(!result.ok() && result.error().message == msg::kSelectLibraryFirst);
        return 0;
    }
    if (text.empty()) {
        FUZZ_CHECK(!result.ok() && result.error().message == msg::kEnterCharacters);
        return 0;
    }
    FUZZ_CHECK(result.ok());
    checkResult(*result, text, file, library.header);

    // Before record i of n the run reports i × 100 / n, then 0 once at the end.
    FUZZ_CHECK(progress.size() == result->codes.size() + 1);
    FUZZ_CHECK(progress.back() == 0);
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        FUZZ_CHECK(progress[i] == static_cast<int>(i * 100 / result->codes.size()));
    }

    checkTxtFile(*result);
    const bool binWritten = checkBinFile(*result, bin);
    FUZZ_CHECK(memory_files::count() == (binWritten ? 3u : 2u));

    ExtractionResult empty;
    for (std::string_view option : {"--txt", "--bin"}) {
        auto refused = writeFormat(option, empty, "/fuzz/empty", bin);
        FUZZ_CHECK(!refused.ok() && refused.error().message == msg::kConvertFirst);
    }
    return 0;
}

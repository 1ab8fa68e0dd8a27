// The extraction engine over arbitrary library bytes and input text, and the two output files written
// from its result. Input: one flag byte, the library's length (2 bytes, little-endian), the library, and
// the text (UTF-8 or UTF-16LE as the flags say).

#include "ExtractMessages.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FuzzSupport.h"
#include "Gb2312.h"
#include "LibraryFile.h"
#include "Messages.h"
#include "Utf.h"

#include <algorithm>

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

void checkTxtFile(const ExtractionResult& result) {
    const auto path = std::filesystem::path("/fuzz/out.txt");
    auto written = writeTxtFile(path, result);
    FUZZ_CHECK(written.ok());
    const std::vector<std::uint8_t> bytes = fuzz::memoryFile(path);
    FUZZ_CHECK(bytes.size() == result.text.size() * 2);
    for (std::size_t i = 0; i < result.text.size(); ++i) {
        FUZZ_CHECK((bytes[2 * i] | (bytes[2 * i + 1] << 8)) == result.text[i]);
    }
}

void checkBinFile(const ExtractionResult& result, IndexEncoding index) {
    const auto path = std::filesystem::path("/fuzz/out.bin");
    auto written = writeBinFile(path, result, index);
    FUZZ_CHECK(written.ok());
    const std::vector<std::uint8_t> bytes = fuzz::memoryFile(path);
    std::size_t recordsAt = 0;
    if (index != IndexEncoding::NoIndex) {
        const bool gb = index == IndexEncoding::Gb2312;
        recordsAt = kBinHeaderSize + 2 * result.codes.size();
        FUZZ_CHECK(bytes.size() >= recordsAt);
        FUZZ_CHECK(bytes[0] == 'P' && bytes[1] == 'A');
        FUZZ_CHECK(bytes[2] == (gb ? 'G' : 'U') && bytes[3] == (gb ? 'B' : 'N'));
        FUZZ_CHECK(readInt32(bytes, 4) == static_cast<std::uint32_t>(result.geometry.width));
        FUZZ_CHECK(readInt32(bytes, 8) == static_cast<std::uint32_t>(result.geometry.height));
        FUZZ_CHECK(readInt32(bytes, 12) == result.geometry.glyphSize);
        FUZZ_CHECK(readInt32(bytes, 16) == result.codes.size());
        for (std::size_t i = 0; i < result.codes.size(); ++i) {
            const char16_t unit = result.codes[i];
            const std::uint16_t value = gb ? unicodeToGb2312(unit).value_or(unit) : unit;
            FUZZ_CHECK((bytes[kBinHeaderSize + 2 * i] | (bytes[kBinHeaderSize + 2 * i + 1] << 8)) == value);
        }
    }
    FUZZ_CHECK(bytes.size() == recordsAt + result.glyphs.size());
    FUZZ_CHECK(std::equal(result.glyphs.begin(), result.glyphs.end(), bytes.begin() + recordsAt));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader input(data, size);
    const std::uint8_t flags = input.byte();
    const auto index = static_cast<IndexEncoding>(std::min(flags & 3, 2));
    const bool utf16Text = (flags & 4) != 0;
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
    checkBinFile(*result, index);
    FUZZ_CHECK(memory_files::count() == 3);

    ExtractionResult empty;
    FUZZ_CHECK(writeTxtFile(std::filesystem::path("/fuzz/out.txt"), empty).error().message ==
               msg::kConvertFirst);
    FUZZ_CHECK(writeBinFile(std::filesystem::path("/fuzz/out.bin"), empty, index).error().message ==
               msg::kConvertFirst);
    return 0;
}

#pragma once

// Extraction: which library is selected, which characters a source offers, which distinct characters a
// text selects, and reading their glyph records from the library. No window here: the page and the
// command line call these and show the messages they return.
//
// A character is one UTF-16 code unit; a library holds one record for each of the 65,536 units, surrogate
// halves included.

#include "GlyphLayout.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The order is that of the page's source combo box.
enum class ExtractSource { Unicode = 0, Ascii = 1, Gb2312 = 2, InputBox = 3 };

// The order is that of the page's index combo box; it only affects the binary file.
enum class IndexEncoding { NoIndex = 0, Unicode = 1, Gb2312 = 2 };

// The library the user has chosen, owned by whoever offers the choice (the page). When selected is
// false, path is empty and header is all zero; when true, header is the accepted file's header, whose
// geometry passed the library check.
struct SelectedLibrary {
    std::filesystem::path path;
    LibraryHeader header;
    bool selected = false;
};

// Accepts the file as the selected library, or leaves none selected and returns why: the file error, or
// "字库文件读取失败，请检查是否本软件生成的标准字库!" for a file that is not a library we can read, or the
// refusal of a library whose glyphs have no dots (requireGlyphs).
[[nodiscard]] Result<void> selectLibrary(SelectedLibrary& library, const std::filesystem::path& path);

// The label that names a selected library: "UNICODE:宋体 [宽高:16X16]".
std::u16string libraryLabel(const LibraryHeader& header);

// The text a source puts into the input box:
//   Unicode   every unit U+0001..U+FFFF (65,535), surrogate halves and U+FFFE/U+FFFF included
//   Ascii     U+0001..U+007E (126)
//   Gb2312    the GB2312 area (lead bytes 0xA1..0xF7, trail bytes 0xA1..0xFE) decoded through code page 936
//             in code order (8,178 units, starting with U+3000)
//   InputBox  the prompt "请输入需要转换的字符！"
std::u16string buildCharacterSet(ExtractSource source);

// The distinct code units of the text in the order of their first occurrence; every unit counts, line
// breaks and prompt text included.
std::vector<char16_t> selectCharacters(std::u16string_view text);

// The record layout a result was read with. The binary file takes its header fields from here, never
// from a library opened later. Invariant (from the library check): glyphSize = height × bytesPerRow.
struct GlyphGeometry {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t bytesPerRow = 0;
    std::uint32_t glyphSize = 0;

    static GlyphGeometry of(const LibraryHeader& header);
    bool operator==(const GlyphGeometry&) const = default;
};

// The characters of one extraction run and their records. Invariants: codes holds distinct units in
// selection order; glyphs holds codes.size() records of geometry.glyphSize bytes, record i at
// i × glyphSize, exactly as the library held them (zero where the file ended early), whatever the layout;
// text is the extraction text of exactly these records in that layout (or empty, where the run was told
// not to build it), and every output lays them out in that layout. An empty result (no codes) means there
// is nothing to save.
struct ExtractionResult {
    std::vector<char16_t> codes;
    GlyphGeometry geometry;
    std::vector<std::uint8_t> glyphs;
    std::u16string text;
    GlyphLayout layout;

    bool empty() const { return codes.empty(); }
    std::int32_t count() const { return static_cast<std::int32_t>(codes.size()); }
    std::span<const std::uint8_t> record(std::size_t i) const {
        return std::span(glyphs).subspan(i * geometry.glyphSize, geometry.glyphSize);
    }
    // Back to the empty result, releasing the buffers.
    void clear() { *this = ExtractionResult{}; }
};

// Called with the progress in percent.
using ProgressCallback = std::function<void(int percent)>;

// Reads the records of the text's distinct characters from the selected library and builds the result's
// text. Before reading record i of count it reports ⌊i × 100 / count⌋, and 0 when the run ends, so the
// progress never shows 100. Refused without a selected library ("请先选择好标准的UNICODE字库!") or with
// an empty text ("请输入需要转换的字符!"); a library that cannot be opened or read gives the file error.
// The library is opened once for the whole run. The outputs lay the records out as `layout` says. The
// text is built unless the caller only writes files (the outputs stream their own text).
enum class ResultText { Built, Skipped };
[[nodiscard]] Result<ExtractionResult> runExtraction(const SelectedLibrary& library, std::u16string_view text,
                                                     const ProgressCallback& progress = {},
                                                     const GlyphLayout& layout = {},
                                                     ResultText resultText = ResultText::Built);

} // namespace quillet

#pragma once

// The outward forms of an extraction result: the array text (ready to paste into C source as the body of
// a byte array), the text file holding it, and the binary file of glyph records with an optional header
// and code index.

#include "ExtractionEngine.h"
#include "OutputPlan.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

inline constexpr std::size_t kBinHeaderSize = 20;

// One character's block of array text: the comment line "//%04x    " followed by the unit itself (copied
// verbatim, whatever it is) and CR LF, then `height` row lines of `bytesPerRow` items "0x%02x," each,
// every line ending in CR LF. Hexadecimal digits are lower case. Bytes the record does not hold are left
// out (a checked library always holds height × bytesPerRow).
std::u16string formatGlyphText(char16_t code, std::span<const std::uint8_t> record, std::int32_t height,
                               std::uint32_t bytesPerRow);

// The result's text: the blocks of its characters in selection order, nothing in between. In a layout other
// than the library's, a block's lines are the laid-out glyph's rows, columns or pages (laidOutLineBytes).
std::u16string buildExtractionText(const ExtractionResult& result);

// Gives the result another layout and rebuilds its text; the records stay as read.
void relayOut(ExtractionResult& result, const GlyphLayout& layout);

// The order the records go out in: as selected, or by code (for the binary file, by index entry).
enum class RecordOrder { Selection = 0, ByCode = 1 };

// The positions of the result's characters in that order; keys (one per character, or empty for the code
// units) decide ByCode, ties keeping the selection order.
std::vector<std::size_t> selectionOrder(const ExtractionResult& result, RecordOrder order,
                                        std::span<const std::uint16_t> keys = {});

// The records at those positions, one after another, each laid out as the result's layout says.
std::vector<std::uint8_t> layOutRecords(const ExtractionResult& result, std::span<const std::size_t> order);

// The binary file's index entries, one per character in selection order: the code unit, or for Gb2312
// its GB2312 code value when it has one.
std::vector<std::uint16_t> indexEntries(const ExtractionResult& result, IndexEncoding index);

// The text file: the result's stored text as UTF-16LE, no byte-order mark, no terminating zero. Refused
// for an empty result ("请先转换好字库!"). Written into an output of the caller's plan, or through a plan
// of its own that refuses a path that is one of `inputs`.
[[nodiscard]] Result<void> writeTxtFile(OutputFile& file, const ExtractionResult& result);
[[nodiscard]] Result<void> writeTxtFile(const std::filesystem::path& path, const ExtractionResult& result,
                                        std::span<const PlanInput> inputs = {});

// The binary file. With an index: the 20-byte header ("PA", "UN" or "GB", then width, height, laid-out
// glyph size and count as little-endian int32, all from the result), one 2-byte little-endian entry per
// character (indexEntries), then the records laid out. Without: the laid-out records alone. The header
// has no field for the layout: whoever reads the file must know it. ByCode orders entries and records by
// the entry value. Refused for an empty result ("请先转换好字库!"). Written as writeTxtFile is.
[[nodiscard]] Result<void> writeBinFile(OutputFile& file, const ExtractionResult& result, IndexEncoding index,
                                        RecordOrder order = RecordOrder::Selection);
[[nodiscard]] Result<void> writeBinFile(const std::filesystem::path& path, const ExtractionResult& result,
                                        IndexEncoding index, RecordOrder order = RecordOrder::Selection,
                                        std::span<const PlanInput> inputs = {});

// "N 个字符没有字形: U+4E00-U+4E02, …" for the characters whose glyph is blank although they are no
// space, control character or surrogate half: the library lacks them, and the outputs would show a gap.
std::optional<std::string> blankGlyphWarning(const ExtractionResult& result);

} // namespace quillet

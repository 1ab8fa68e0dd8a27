#pragma once

// The array text of an extraction result (ready to paste into C source as the body of a byte array), the
// records laid out, and the binary file's index entries; the TXT and BIN formats write them.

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

// One character's block of array text: the comment line "//%04x    " followed by the unit itself (copied
// verbatim, whatever it is) and CR LF, then `height` row lines of `bytesPerRow` items "0x%02x," each,
// every line ending in CR LF. Hexadecimal digits are lower case. Bytes the record does not hold are left
// out (a checked library always holds height × bytesPerRow).
std::u16string formatGlyphText(char16_t code, std::span<const std::uint8_t> record, std::int32_t height,
                               std::uint32_t bytesPerRow);

// One character's block in a layout: formatGlyphText of the record, or in another layout of the laid-out
// glyph, a line per row, column or page (laidOutLineBytes).
std::u16string glyphBlockText(char16_t code, std::span<const std::uint8_t> record,
                              const GlyphGeometry& geometry, const GlyphLayout& layout);
// The UTF-16 units of the result's text, without building it.
std::size_t extractionTextUnits(const ExtractionResult& result);

// The result's text: the blocks of its characters in selection order, nothing in between. In a layout other
// than the library's, a block's lines are the laid-out glyph's rows, columns or pages (laidOutLineBytes).
std::u16string buildExtractionText(const ExtractionResult& result);

// Gives the result another layout and rebuilds its text; the records stay as read.
void relayOut(ExtractionResult& result, const GlyphLayout& layout);

// "N 个字符没有字形: U+4E00-U+4E02, …" for the characters whose glyph is blank although they are no
// space, control character or surrogate half: the library lacks them, and the outputs would show a gap.
std::optional<std::string> blankGlyphWarning(const ExtractionResult& result);

} // namespace quillet

#pragma once

// The outward forms of an extraction result: the array text (ready to paste into C source as the body of
// a byte array), the text file holding it, and the binary file of glyph records with an optional header
// and code index.

#include "ExtractionEngine.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace quillet {

inline constexpr std::size_t kBinHeaderSize = 20;

// One character's block of array text: the comment line "//%04x    " followed by the unit itself (copied
// verbatim, whatever it is) and CR LF, then `height` row lines of `bytesPerRow` items "0x%02x," each,
// every line ending in CR LF. Hexadecimal digits are lower case. Bytes the record does not hold are left
// out (a checked library always holds height × bytesPerRow).
std::u16string formatGlyphText(char16_t code, std::span<const std::uint8_t> record, std::int32_t height,
                               std::uint32_t bytesPerRow);

// The result's text: the blocks of its characters in selection order, nothing in between.
std::u16string buildExtractionText(const ExtractionResult& result);

// The text file: the result's stored text as UTF-16LE, no byte-order mark, no terminating zero. Written
// with an atomic replace; refused for an empty result ("请先转换好字库!").
[[nodiscard]] Result<void> writeTxtFile(const std::filesystem::path& path, const ExtractionResult& result);

// The binary file. With an index: the 20-byte header ("PA", "UN" or "GB", then width, height, glyph size
// and count as little-endian int32, all from the result), one 2-byte little-endian entry per character
// (the code unit, or for Gb2312 its GB2312 code value when it has one), then the records. Without: the
// records alone. Written with an atomic replace; refused for an empty result ("请先转换好字库!").
[[nodiscard]] Result<void> writeBinFile(const std::filesystem::path& path, const ExtractionResult& result,
                                        IndexEncoding index);

} // namespace quillet

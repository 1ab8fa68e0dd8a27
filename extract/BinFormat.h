#pragma once

// The binary file of an extraction (see docs/format.md): with an index, a 20-byte header ("PA", then "UN"
// or "GB", then width, height, laid-out glyph size and count as little-endian int32), one 2-byte
// little-endian entry per glyph, then the records laid out; without, the laid-out records alone, one for
// every character of the selection in its order, so that a record's position is its address.

#include <cstddef>

namespace quillet {

inline constexpr std::size_t kBinHeaderSize = 20;

} // namespace quillet

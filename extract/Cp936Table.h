#pragma once

// The generated code page 936 table behind CodePage936.cpp; nothing else should need it.
// Regenerate Cp936Table.cpp with scripts/generate-cp936-table.py.

#include <cstddef>
#include <cstdint>

namespace quillet::cp936 {

inline constexpr unsigned kLeadFirst = 0x81;
inline constexpr unsigned kLeadLast = 0xFE;
inline constexpr unsigned kTrailFirst = 0x40;
inline constexpr unsigned kTrailLast = 0xFE;
inline constexpr std::size_t kLeadCount = kLeadLast - kLeadFirst + 1;
inline constexpr std::size_t kTrailCount = kTrailLast - kTrailFirst + 1;

// The two single bytes above 0x7F that are not lead bytes.
extern const char16_t kSingleByte80;
extern const char16_t kSingleByteFF;

// The character of the double-byte code (lead, trail) is at (lead - 0x81) × kTrailCount + trail - 0x40.
// Every cell with a valid trail byte (0x40..0x7E, 0x80..0xFE) holds a character; the 0x7F column is 0.
extern const char16_t kDoubleByte[kLeadCount * kTrailCount];

// A character the code page does not contain, and the code that encoding gives for it instead: one byte
// (below 0x100) or lead × 256 + trail.
struct BestFit {
    char16_t unit;
    std::uint16_t code;
};
inline constexpr std::size_t kBestFitCount = 417;
extern const BestFit kBestFit[kBestFitCount];

} // namespace quillet::cp936

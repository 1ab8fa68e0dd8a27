#pragma once

// The generated East Asian Width table behind GlyphAdvance.cpp; nothing else should need it.
// Regenerate EastAsianWidthTable.cpp with scripts/generate-east-asian-width.py.

#include "GlyphAdvance.h"

#include <cstddef>

namespace quillet::eaw {

// Code units first..last, all of one class; every unit no run holds is N.
struct Run {
    char16_t first;
    char16_t last;
    EastAsianWidth width;
};
inline constexpr std::size_t kRunCount = 244;
extern const Run kRuns[kRunCount];

} // namespace quillet::eaw

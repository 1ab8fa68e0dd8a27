#pragma once

// The differences between two libraries: the header fields that differ, and the codes whose glyphs
// differ. Libraries of the same geometry compare their records byte for byte (padding bits included);
// libraries of different geometry compare the dots of the cell both have (the top-left
// min(width) × min(height) dots), and the result says so.

#include "CodeText.h"
#include "LibraryFile.h"
#include "Result.h"

#include <string>
#include <vector>

namespace quillet::interchange {

struct HeaderDifference {
    std::string field; // the name `quillet info` uses
    std::string a;
    std::string b;
};

struct LibraryDifferences {
    std::vector<HeaderDifference> header;
    bool sameGeometry = true;
    int commonWidth = 0;
    int commonHeight = 0;
    std::vector<std::uint16_t> codes; // ascending
    bool empty() const { return header.empty() && codes.empty(); }
};

std::vector<HeaderDifference> compareHeaders(const LibraryReader& a, const LibraryReader& b);

// Compares the records of every code of codes (ascending).
[[nodiscard]] Result<LibraryDifferences> compareLibraries(LibraryReader& a, LibraryReader& b,
                                                          const std::vector<std::uint16_t>& codes);

// Two glyphs' drawings next to each other, '#' for ink and '.' for none, a's width columns, three
// spaces, b's width columns; the shorter one padded with blanks.
std::string drawSideBySide(const GlyphBitmap& a, const GlyphBitmap& b);

} // namespace quillet::interchange

#pragma once

// GNU Unifont's .hex format: one glyph per line, "XXXX:" (four to six hexadecimal digits of the code
// point), then the rows of the glyph in hexadecimal, top row first, each row whole bytes with the
// leftmost dot in the high bit. The glyph is rows high (16 in Unifont, 8 × 16 glyphs taking 32 digits
// and 16 × 16 ones 64); the width follows from the digit count: digits × 4 / rows dots, which must be a
// whole number of bytes. Empty lines and lines starting with '#' are skipped; "\r\n", spaces and tabs at a
// line's end and a UTF-8 byte-order mark before the first line are accepted.

#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::interchange {

inline constexpr int kHexDefaultRows = 16;
inline constexpr int kHexMaxRows = 64;
// 64 dots wide at 64 rows: longer lines are refused before they are decoded.
inline constexpr std::size_t kHexMaxDigits = 64 * 64 / 4;
// The widest glyph a line may give, in whole bytes (a glyph bitmap holds at most 255 dots a row).
inline constexpr int kHexMaxWidth = 248;

struct HexGlyph {
    char32_t code = 0;
    int line = 0;      // where it was read, for messages
    GlyphBitmap glyph; // width × rows, exactly the digits given
};

// Refused (ErrorKind::Invalid) at the first line that cannot be read: "第 3 行: ...".
[[nodiscard]] Result<std::vector<HexGlyph>> parseUnifontHex(std::string_view text,
                                                            int rows = kHexDefaultRows);

// What placing the glyphs into a library left out, for the report.
struct HexImportReport {
    std::size_t placed = 0;
    std::vector<std::uint16_t> clipped;  // codes that lost ink at the cell's edges (each once, sorted)
    std::vector<char32_t> beyondBmp;     // code points above U+FFFF (the library holds UTF-16 code units)
    std::vector<std::uint16_t> repeated; // codes given more than once (each once, sorted; the last line wins)
};

struct HexImport {
    std::vector<std::uint8_t> library; // the whole file: header and 65536 records
    HexImportReport report;
};

// A library of params' geometry (bytesPerRow and glyphSize as setSize gives them) whose record of each
// glyph's code holds the glyph with its top-left dot at (xOffset, yOffset), clipped to the cell; every
// other record is blank.
HexImport buildLibraryFromHex(const std::vector<HexGlyph>& glyphs, const GlyphParams& params);

} // namespace quillet::interchange

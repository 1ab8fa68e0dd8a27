#pragma once

// The vertical metrics of a face that the glyph fit needs, in font units, and the reader of the one table
// among them that FreeType leaves as raw bytes: BASE, whose ideographic em box tells where a CJK font
// designs its ideographs. No FreeType here, so the reader can be tested and fuzzed on plain bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quillet {

// A band of the em: top and bottom in font units above the base line (bottom is negative below it).
struct EmBox {
    int top = 0;
    int bottom = 0;
    std::string source; // where it came from, for people: "BASE", "OS/2 typo", "OS/2 win", "hhea"

    int height() const { return top - bottom; }
};

// What the fit reads of a face. Fields a face lacks are 0.
struct FaceMetrics {
    int unitsPerEm = 0;
    int winAscent = 0;
    int winDescent = 0;
    int typoAscender = 0;
    int typoDescender = 0;
    int hheaAscender = 0;
    int hheaDescender = 0;
    std::optional<EmBox> baseIdeographic; // BASE 'ideo'..'idtp' of script hani (else DFLT, else the first)
    bool hasIdeographs = false;           // the face maps 中
    bool scalable = true;                 // false for a face of bitmap strikes only
    int pixelGrid = 0; // a pixel font drawn in outlines: the pixels per em of its grid (Rasteriser.h)
};

// The ideographic em box of the horizontal axis of a BASE table: the coordinates of baseline tags 'ideo'
// (bottom) and 'idtp' (top; one em above 'ideo' when absent). Every offset is checked against the table's
// length; anything missing, out of range or malformed gives nullopt.
std::optional<EmBox> readBaseIdeographicBox(std::span<const std::uint8_t> table, int unitsPerEm);

// The box a face's ideographs are designed in: BASE when present; else, in a face with ideographs whose
// OS/2 typographic ascender − descender is within a tenth of an em of one em, those; else the Windows
// ascent and descent (a face without ideographs is fitted from ascender to descender); else hhea.
EmBox ideographicBox(const FaceMetrics& metrics);

} // namespace quillet

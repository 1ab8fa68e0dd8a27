#pragma once

// Pictures of glyphs: a contact sheet (one cell per code, the glyph enlarged in a light outline with its
// code in hexadecimal under it) and a line of text as a display would show it (glyphs side by side at
// the cell pitch, nothing between them).

#include "GlyphBitmap.h"
#include "OutputPlan.h"
#include "PngImage.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillet::interchange {

inline constexpr std::uint8_t kOutlineLevel = 0xC8;
inline constexpr std::uint8_t kLabelLevel = 0x40;
// A picture larger than this many pixels is refused rather than allocated.
inline constexpr std::uint64_t kMaxSheetPixels = 1ull << 28;

struct SheetCell {
    std::uint16_t code = 0;
    GlyphBitmap glyph;
};

// Where everything of a sheet lies. Each cell is pitchX × pitchY: a margin of 2, the outline (1 pixel)
// around the glyph's width × scale by height × scale dots, a gap of 2 and the label of four digits, each
// digit 3 × 5 dots of labelScale = max(1, scale / 2) pixels with one dot between digits, the label
// centred under the outline; the outline is centred in the cell when the label is wider.
struct SheetLayout {
    int glyphWidth = 0;
    int glyphHeight = 0;
    int scale = 1;
    int columns = 1;
    int rows = 0;
    int labelScale = 1;
    int pitchX = 0;
    int pitchY = 0;
    int imageWidth = 0;
    int imageHeight = 0;

    // The top-left pixel of the glyph's first dot in cell `index`.
    int glyphX(std::size_t index) const;
    int glyphY(std::size_t index) const;
    int labelX(std::size_t index) const;
    int labelY(std::size_t index) const;
};

inline constexpr int kSheetMargin = 2;
inline constexpr int kLabelGap = 2;

SheetLayout sheetLayout(int glyphWidth, int glyphHeight, int scale, int columns, std::size_t cells);

// Refused (ErrorKind::Refused, "图片过大 …") when the picture would exceed kMaxSheetPixels: checked by
// the renderers and, before any glyph is read, by whoever knows the count.
[[nodiscard]] Result<void> checkSheetSize(int glyphWidth, int glyphHeight, int scale, int columns,
                                          std::size_t cells);
[[nodiscard]] Result<void> checkTextPictureSize(std::size_t longestLine, std::size_t lines, int glyphWidth,
                                                int glyphHeight, int scale);

// Refused (ErrorKind::Refused) when the picture would exceed kMaxSheetPixels.
[[nodiscard]] Result<GrayImage> renderSheet(const std::vector<SheetCell>& cells, int glyphWidth,
                                            int glyphHeight, int scale, int columns);

// The sheet as a PNG file, through an output plan that refuses a target that is one of `inputs`
// (the window's "保存为图片").
[[nodiscard]] Result<void> saveSheetPng(const std::filesystem::path& target,
                                        const std::vector<SheetCell>& cells, int glyphWidth, int glyphHeight,
                                        int scale, int columns, std::span<const PlanInput> inputs = {});

// lines[i] holds the glyphs of line i; the picture is the longest line's glyphs × width × scale wide and
// lines × height × scale high.
[[nodiscard]] Result<GrayImage> renderTextLines(const std::vector<std::vector<GlyphBitmap>>& lines,
                                                int glyphWidth, int glyphHeight, int scale);

} // namespace quillet::interchange

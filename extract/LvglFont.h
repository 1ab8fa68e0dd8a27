#pragma once

// A font model as an LVGL font: the C file in LVGL's text font format (lv_font_fmt_txt) defining one
// `const lv_font_t`, or the same font in LVGL's binary format, which lv_binfont_create() (LVGL 9) and
// lv_font_load() (LVGL 8) read at run time from a file system (external flash, an SD card).
//
// Both carry 1 bit per pixel. Each glyph is its ink box (box_w × box_h, placed by ofs_x/ofs_y against the
// base line) and advances by adv_w, both as the font model gives them. The line is the cell: line_height
// is the glyph height and the base line lies where the model puts it. There is no kerning.

#include "FontModel.h"
#include "OutputFormat.h"
#include "OutputText.h"
#include "Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// One glyph as LVGL holds it: the ink box's rows packed bit after bit (box_w × box_h bits, the first dot
// of the box in bit 7 of the first byte, no padding between rows), the box's place against the pen
// (ofs_x right of it, ofs_y from the base line up to the box's bottom edge) and the advance in pixels.
struct LvglGlyph {
    char16_t code = 0;
    int advance = 0;
    int boxWidth = 0;
    int boxHeight = 0;
    int offsetX = 0;
    int offsetY = 0;
    std::vector<std::uint8_t> bits;
};

// A character map over consecutive glyph ids from firstGlyph. Range: every code from start to
// start + length - 1 (LVGL's format 0 tiny); Sparse: the codes start + list[i] (sparse tiny). A map never
// spans a code it does not hold as a glyph of its own: LVGL 8 reads a "format 0 full" map's hole as its
// first glyph, so those maps are not used.
struct LvglCmap {
    enum class Kind { Range, Sparse } kind = Kind::Range;
    std::uint32_t start = 0;
    std::uint16_t length = 0; // range_length: the codes the map spans
    std::uint16_t firstGlyph = 1;
    std::vector<std::uint16_t> list; // Sparse
};

// The font: glyphs ascending by code (glyph id i + 1; id 0 is LVGL's "no glyph"), the character maps in
// code order with no two spanning the same code, and the line.
struct LvglFont {
    int lineHeight = 0;
    int baseLine = 0; // LVGL's base_line: rows below the base line
    std::vector<LvglGlyph> glyphs;
    std::vector<LvglCmap> cmaps;
    std::size_t bitmapBytes = 0;             // all glyphs' bits, each glyph from a byte boundary
    std::optional<std::size_t> defaultGlyph; // index into glyphs
};

// The character maps for ascending, distinct codes: the split into ranges and sparse lists that makes the
// tables smallest (a map costs its own entry, 24 bytes on a 32-bit target, a sparse list 2 bytes a
// character), within LVGL's limit of 511 maps.
std::vector<LvglCmap> lvglCmaps(std::span<const char16_t> codes);

// The font of a model's glyph set (ascending by code).
LvglFont buildLvglFont(const FontModel& model, const GlyphSet& set);

// The LVGL the C file is written for. The file compiles under both (it asks LVGL_VERSION_MAJOR where the
// structures differ); the version only decides what the file assumes when lvgl.h does not say and what
// its comment tells the reader. The binary format is the same for both.
enum class LvglVersion { V8 = 8, V9 = 9 };

// The C file's words that are not in the font: its name, the LVGL it is written for, the advance rule.
struct LvglSource {
    std::string name;
    LvglVersion version = LvglVersion::V9;
    AdvanceRule advance;
};

void writeLvglC(OutputStream& out, const LvglFont& font, const LvglSource& source);
void writeLvglBin(OutputStream& out, const LvglFont& font);

// Without LV_FONT_FMT_TXT_LARGE a glyph's bitmap_index has 20 bits.
inline constexpr std::size_t kLvglSmallBitmapLimit = std::size_t{1} << 20;

} // namespace quillet

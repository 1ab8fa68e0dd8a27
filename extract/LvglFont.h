#pragma once

// The extraction as an LVGL font: a C file in LVGL's text font format (lv_font_fmt_txt) defining one
// `const lv_font_t`, or the same font in LVGL's binary format, which lv_binfont_create() (LVGL 9) and
// lv_font_load() (LVGL 8) read at run time from a file system (external flash, an SD card).
//
// Both carry 1 bit per pixel. Each glyph is cropped to its ink box (box_w × box_h, placed by ofs_x/ofs_y
// against the base line) and advances by adv_w as the advance mode says; a glyph whose ink reaches past its
// advance (a narrow character given half a cell) is cropped to the advance, so what LVGL draws is exactly
// the cell's columns left of the advance. The line is the cell: line_height is the glyph height and the
// base line lies where the library's font put it. There is no kerning. Control characters and surrogate
// halves are left out, as from the C file (cTable).

#include "COutput.h"
#include "ExtractionEngine.h"
#include "GlyphAdvance.h"
#include "OutputPlan.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// The advance an LVGL font gets when none is asked for. LVGL's users put Latin text beside Chinese, so
// narrow characters advance by half the cell and ideographs by the whole.
inline constexpr AdvanceMode kLvglDefaultAdvance = AdvanceMode::Half;

// The LVGL the C file is written for. The file compiles under both (it asks LVGL_VERSION_MAJOR where the
// structures differ); the version only decides what the file assumes when lvgl.h does not say and what
// its comment tells the reader. The binary format is the same for both.
enum class LvglVersion { V8 = 8, V9 = 9 };

struct LvglOptions {
    std::string name; // the lv_font_t's C identifier; its tables start with it
    LvglVersion version = LvglVersion::V9;
    AdvanceMode advance = kLvglDefaultAdvance; // see glyphAdvance
    int gap = kDefaultAdvanceGap;
    SpaceAdvances spaces;                // Ink only: the font's own advances of its blank space glyphs
    int baseline = 0;                    // rows of the cell above the base line (0..height)
    std::optional<char16_t> defaultChar; // the glyph shown for a character the font lacks (C only)
};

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
// start + length - 1 (LVGL's format 0 tiny); Sparse: the codes start + list[i] (sparse tiny); Offsets: the
// codes start + i whose offsets[i] is not 0, or i = 0, map to firstGlyph + offsets[i] (format 0 full).
struct LvglCmap {
    enum class Kind { Range, Sparse, Offsets } kind = Kind::Range;
    std::uint32_t start = 0;
    std::uint16_t length = 0; // range_length: the codes the map spans
    std::uint16_t firstGlyph = 1;
    std::vector<std::uint16_t> list;   // Sparse
    std::vector<std::uint8_t> offsets; // Offsets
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

// The character maps for ascending, distinct codes: the split into ranges, sparse lists and offset maps
// that makes the tables smallest (a map costs its own entry, 24 bytes on a 32-bit target, a sparse list 2
// bytes a character, an offset map 1 byte a code it spans), within LVGL's limit of 511 maps.
std::vector<LvglCmap> lvglCmaps(std::span<const char16_t> codes);

// The font of a result. Refused for an empty result ("请先转换好字库!"), for a result without a character
// the font can hold, for a name that is not a C identifier and for a default character the font lacks.
[[nodiscard]] Result<LvglFont> buildLvglFont(const ExtractionResult& result, const LvglOptions& options);

// Messages about what the font leaves out or needs, one line each (empty when there is nothing to say).
std::vector<std::string> lvglNotes(const ExtractionResult& result, const LvglFont& font);

std::string formatLvglC(const LvglFont& font, const LvglOptions& options);
std::vector<std::uint8_t> formatLvglBin(const LvglFont& font, const LvglOptions& options);

// Writes the C file or the binary font into an output of the caller's plan.
[[nodiscard]] Result<void> writeLvglC(OutputFile& file, const ExtractionResult& result,
                                      const LvglOptions& options);
[[nodiscard]] Result<void> writeLvglBin(OutputFile& file, const ExtractionResult& result,
                                        const LvglOptions& options);
// The C file through a plan of its own, which also refuses a path that is one of `inputs`.
[[nodiscard]] Result<void> writeLvglC(const std::filesystem::path& path, const ExtractionResult& result,
                                      const LvglOptions& options, std::span<const PlanInput> inputs = {});

} // namespace quillet

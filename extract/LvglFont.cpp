/*
 * Turns the glyphs a GlyphSet picks from a FontModel into an LVGL font, and writes that font
 * either as C source or as the binary LVGL's loader reads. buildLvglFont packs the ink, adds up
 * the bitmap bytes and splits the codes into character maps; both writers then work from its
 * result alone. Glyph ids run one ahead of positions in font.glyphs, because id 0 is LVGL's "no
 * glyph". Glyphs, maps, bitmap indexes and file offsets therefore all have to keep one order,
 * ascending by code.
 */
#include "LvglFont.h"

#include "CNames.h"
#include "CodeText.h"

#include <algorithm>
#include <limits>

namespace quillet {

namespace {

// What one character map costs in a C font beyond its lists: lv_font_fmt_txt_cmap_t on a 32-bit target.
constexpr std::size_t kCmapEntryBytes = 24;
// cmap_num is a 9-bit field.
constexpr std::size_t kMaxCmaps = 511;

std::string glyphComment(char16_t code) {
    return "/* " + formatCode(code) + commentCharacter(code) + " */";
}

// The glyph's ink box as LVGL holds it.
LvglGlyph lvglGlyph(const FontModel& model, const FontGlyph& glyph) {
    LvglGlyph out;
    out.code = glyph.code;
    out.advance = glyph.advance;
    const InkBox& box = glyph.ink;
    // A blank glyph keeps its code and advance but gets no box and no bitmap bytes.
    if (box.empty()) {
        return out;
    }
    out.boxWidth = box.width;
    out.boxHeight = box.height;
    out.offsetX = box.left;
    // LVGL counts ofs_y upwards from the base line to the box's lower edge. With 14 rows above the
    // base line, a box whose last row is 13 gets 0, and one whose last row is 15 gets 14 - 16 =
    // -2, two rows below the line.
    out.offsetY = model.baseline() - (box.bottom() + 1);
    const std::vector<bool> dots = model.inkDots(glyph);
    out.bits.assign((dots.size() + 7) / 8, 0);
    for (std::size_t bit = 0; bit < dots.size(); ++bit) {
        if (dots[bit]) {
            // Rows follow each other without padding. A box 5 wide and 3 high is 15 bits in 2
            // bytes, and dot 5, the first of its second row, is 0x80 >> 5 = 0x04 in byte 0.
            out.bits[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        }
    }
    return out;
}

// The smallest split for one entry cost; see lvglCmaps.
std::vector<LvglCmap> cheapestCmaps(std::span<const char16_t> codes, std::size_t entryCost) {
    using Kind = LvglCmap::Kind;
    // Works through the prefixes of the code list in one pass. The last map of each prefix is
    // either a range or a sparse list, and one running index per kind gives the best place for
    // that map to begin, so no inner search is needed. The codes must ascend without duplicates:
    // the lengths and list offsets below are unsigned differences from a map's first code.
    const std::size_t n = codes.size();
    constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
    // cost[i]: the least the first i codes can cost; from[i] and kind[i]: the last map of that split.
    std::vector<std::size_t> cost(n + 1, kNever);
    std::vector<std::size_t> from(n + 1, 0);
    std::vector<Kind> kind(n + 1, Kind::Range);
    cost[0] = 0;
    std::size_t runStart = 0;
    std::size_t sparseFrom = 0; // the j that makes cost[j] - 2j least so far
    for (std::size_t i = 1; i <= n; ++i) {
        // codes[i - 1] is the code this prefix adds. When it does not follow its predecessor
        // directly, a range can begin no earlier than here: for 41, 42, 50 the third step sets
        // runStart to 2.
        if (i > 1 && codes[i - 1] != codes[i - 2] + 1) {
            runStart = i - 1;
        }
        // A sparse map from j costs cost[j] + entryCost + 2 * (i - j), so the best j has the least
        // cost[j] - 2j whatever i is. The terms are moved across the comparison because the
        // difference could fall below zero in unsigned arithmetic.
        if (cost[i - 1] + 2 * sparseFrom < cost[sparseFrom] + 2 * (i - 1)) {
            sparseFrom = i - 1;
        }
        // The cost of a split never falls as it covers more codes, so a range is best begun where the
        // run of consecutive codes begins.
        const auto consider = [&](std::size_t j, Kind k, std::size_t c) {
            // The strict test lets the range, offered first, win a tie. At an entry cost of 24, a
            // lone code is a range for 24 rather than a list for 26, while five scattered codes
            // cost 120 as ranges and only 24 + 10 = 34 as one list.
            if (c < cost[i]) {
                cost[i] = c;
                from[i] = j;
                kind[i] = k;
            }
        };
        consider(runStart, Kind::Range, cost[runStart] + entryCost);
        consider(sparseFrom, Kind::Sparse, cost[sparseFrom] + entryCost + 2 * (i - sparseFrom));
    }
    std::vector<LvglCmap> cmaps;
    // The chosen maps are only known from the end backwards: from[i] is where the last map begins
    // and also the length of the prefix left to split. The result is reversed afterwards so that
    // the maps ascend by code again.
    for (std::size_t i = n; i > 0; i = from[i]) {
        const std::size_t j = from[i];
        LvglCmap cmap;
        cmap.kind = kind[i];
        cmap.start = codes[j];
        // The length spans gaps too. A sparse map of 0x30, 0x32 and 0x37 starts at 0x30, has
        // length 8 and lists 0, 2 and 7.
        cmap.length = static_cast<std::uint16_t>(codes[i - 1] - codes[j] + 1u);
        // The code at index j has glyph id j + 1, as id 0 is taken.
        cmap.firstGlyph = static_cast<std::uint16_t>(j + 1);
        if (cmap.kind == Kind::Sparse) {
            for (std::size_t k = j; k < i; ++k) {
                cmap.list.push_back(static_cast<std::uint16_t>(codes[k] - codes[j]));
            }
        }
        cmaps.push_back(std::move(cmap));
    }
    std::reverse(cmaps.begin(), cmaps.end());
    return cmaps;
}

// What the advance rule means, for the C file's first comment.
std::string advanceText(const AdvanceRule& rule) {
    // The line breaks and indents inside the texts below continue the block comment that
    // writeIntro has open, so no text here may contain a comment end.
    std::string text = advanceModeName(rule.mode);
    switch (rule.mode) {
    case AdvanceMode::Cell:
        return text + ", every glyph by the cell width";
    case AdvanceMode::Half:
        return text +
               ", narrow characters (ASCII, Latin, half-width forms) by half the cell, the rest by the "
               "cell;\n   ink right of a glyph's advance is cropped";
    case AdvanceMode::Auto:
        return text + " (gap " + std::to_string(rule.gap) +
               "), narrow characters by half the cell where their ink fits it, else by their ink\n   plus "
               "the "
               "gap; the rest by the cell; the digits share one advance";
    // Ink leaves the switch for the return below, which also gives the function a value on every
    // path.
    case AdvanceMode::Ink:
        break;
    }
    return text + " (gap " + std::to_string(rule.gap) +
           "), every glyph by its ink's right edge plus the gap, a blank glyph by the font's own\n   advance "
           "or a third of the cell; the digits share one advance";
}

} // namespace

std::vector<LvglCmap> lvglCmaps(std::span<const char16_t> codes) {
    // A map more costs more, so asking more for each ends with fewer maps: one sparse list at the least.
    std::size_t entryCost = kCmapEntryBytes;
    std::vector<LvglCmap> cmaps = cheapestCmaps(codes, entryCost);
    // The raised price only steers the choice of split and is written nowhere. A run of 20 codes
    // behind a sparse list is its own range at 24 (24 against 40 bytes) but joins the list at 48,
    // which saves a map.
    while (cmaps.size() > kMaxCmaps) {
        entryCost *= 2;
        cmaps = cheapestCmaps(codes, entryCost);
    }
    return cmaps;
}

// The set's entries must be in ascending code order without duplicates, because their order
// becomes the order of the glyph ids and is what lvglCmaps relies on.
LvglFont buildLvglFont(const FontModel& model, const GlyphSet& set) {
    LvglFont font;
    font.lineHeight = model.lineHeight();
    // LVGL's base_line counts the rows below the base line, hence the descent and not the model's
    // baseline().
    font.baseLine = model.descent();
    font.glyphs.reserve(set.entries.size());
    std::vector<char16_t> codes;
    codes.reserve(set.entries.size());
    for (const GlyphSet::Entry& entry : set.entries) {
        // The model's index refers to all its glyphs, the font's only to those in the set, so the
        // place is taken anew. If the set leaves the default glyph out, font.defaultGlyph stays
        // empty and no placeholder code is written.
        if (model.defaultGlyph() == entry.glyph) {
            font.defaultGlyph = font.glyphs.size();
        }
        font.glyphs.push_back(lvglGlyph(model, model.glyph(entry.glyph)));
        // The sum decides in writeIntro whether the C file demands LVGL's large font format, and
        // in writeGlyphTables whether the bitmap array needs a filler byte.
        font.bitmapBytes += font.glyphs.back().bits.size();
        codes.push_back(model.glyph(entry.glyph).code);
    }
    font.cmaps = lvglCmaps(codes);
    return font;
}

namespace {

void writeIntro(OutputStream& c, const LvglFont& font, const LvglSource& source) {
    const std::string& p = source.name;
    // Macros of the generated file begin with P and its identifiers with p, so that several fonts
    // can be compiled into one program.
    const std::string P = macroCase(p);
    const int version = static_cast<int>(source.version);
    c << "/* " << p << ": " << std::to_string(font.glyphs.size())
      << " glyphs, an LVGL font written by Quillet.\n";
    c << "   Written for LVGL " << std::to_string(version) << "; it compiles under LVGL "
      << (version == 9 ? "8" : "9") << " as well. 1 bit per pixel, no kerning.\n";
    c << "   Line height " << std::to_string(font.lineHeight) << " (the cell), "
      << std::to_string(font.lineHeight - font.baseLine) << " rows above the base line and "
      << std::to_string(font.baseLine) << " below.\n";
    c << "   Advance: " << advanceText(source.advance) << ".\n";
    if (font.defaultGlyph) {
        c << "   A character the font lacks shows as " << formatCode(font.glyphs[*font.defaultGlyph].code)
          << " (LVGL's placeholder: a fallback font that has\n   the character comes first).\n";
    }
    c << "   Use: LV_FONT_DECLARE(" << p << "); then lv_obj_set_style_text_font(label, &" << p
      << ", 0). */\n\n";
    // The generated lines choose between the two usual include paths: "lvgl.h" where the compiler
    // can find it, else "lvgl/lvgl.h". The test is nested so that a compiler without __has_include
    // never evaluates it, and a build may define LV_LVGL_H_INCLUDE_SIMPLE itself.
    c << "#ifdef __has_include\n#if __has_include(\"lvgl.h\")\n#ifndef LV_LVGL_H_INCLUDE_SIMPLE\n"
         "#define LV_LVGL_H_INCLUDE_SIMPLE\n#endif\n#endif\n#endif\n\n";
    c << "#ifdef LV_LVGL_H_INCLUDE_SIMPLE\n#include \"lvgl.h\"\n#else\n#include \"lvgl/lvgl.h\"\n#endif\n\n";
    // This has to follow the include, which is where LVGL_VERSION_MAJOR comes from. The version
    // the file was written for is used only when that macro is absent; the later version tests all
    // read this one macro.
    c << "#if defined(LVGL_VERSION_MAJOR)\n#define " << P << "_LVGL_MAJOR LVGL_VERSION_MAJOR\n#else\n#define "
      << P << "_LVGL_MAJOR " << std::to_string(version) << "\n#endif\n";
    c << "#if " << P << "_LVGL_MAJOR < 8\n#error \"" << p << " is a font for LVGL 8 or 9\"\n#endif\n";
    // Without LV_FONT_FMT_TXT_LARGE the descriptor's bitmap_index has 20 bits, too few for an
    // offset past 1 MB. The check turns that into a compile error instead of wrong glyphs on the
    // display.
    if (font.bitmapBytes > kLvglSmallBitmapLimit) {
        c << "#if !LV_FONT_FMT_TXT_LARGE\n#error \"" << p
          << ": its bitmaps pass 1 MB; set LV_FONT_FMT_TXT_LARGE to 1 in lv_conf.h\"\n#endif\n";
    }
    c << "\n#ifndef LV_ATTRIBUTE_LARGE_CONST\n#define LV_ATTRIBUTE_LARGE_CONST\n#endif\n\n";
}

// Each glyph's box, rows packed bit after bit; then each glyph's descriptor.
void writeGlyphTables(OutputStream& c, const LvglFont& font, const std::string& p) {
    c << "static LV_ATTRIBUTE_LARGE_CONST const uint8_t " << p << "_bitmaps[] = {\n";
    {
        CArrayLines lines(c, 12);
        for (const LvglGlyph& glyph : font.glyphs) {
            // Blank glyphs add no bytes here but still get a descriptor below, so the ids stay in
            // step.
            if (glyph.bits.empty()) {
                continue;
            }
            c << "    " << glyphComment(glyph.code) << "\n";
            for (std::uint8_t byte : glyph.bits) {
                lines.item(hexByte(byte));
            }
            // Starts the next glyph's comment, or the closing brace, on a line of its own.
            lines.endLine();
        }
    }
    // Standard C before C23 has no empty initialiser, so one byte stands in the array. No glyph
    // reads it, since every box is 0 by 0.
    if (font.bitmapBytes == 0) {
        c << "    0x00, /* every glyph is blank */\n";
    }
    c << "};\n\n";
    c << "static const lv_font_fmt_txt_glyph_dsc_t " << p << "_glyph_dsc[] = {\n";
    // The descriptor's position in this array is the glyph id, so this entry must come first: the
    // maps' first id is 1.
    c << "    {.bitmap_index = 0, .adv_w = 0, .box_w = 0, .box_h = 0, .ofs_x = 0, .ofs_y = 0}, /* id 0: none "
         "*/\n";
    // Adds up sizes in the order the bytes were written above. Glyphs of 2, 0 and 5 bytes get the
    // indexes 0, 2 and 2; the blank one shares its index with its successor and reads nothing
    // there.
    std::size_t bitmapIndex = 0;
    for (const LvglGlyph& glyph : font.glyphs) {
        // adv_w is in sixteenths of a pixel, so an advance of 12 is written as 192.
        c << "    {.bitmap_index = " << std::to_string(bitmapIndex)
          << ", .adv_w = " << std::to_string(glyph.advance * 16)
          << ", .box_w = " << std::to_string(glyph.boxWidth)
          << ", .box_h = " << std::to_string(glyph.boxHeight)
          << ", .ofs_x = " << std::to_string(glyph.offsetX) << ", .ofs_y = " << std::to_string(glyph.offsetY)
          << "}, " << glyphComment(glyph.code) << "\n";
        bitmapIndex += glyph.bits.size();
    }
    c << "};\n\n";
}

// Writes the lists before the map table that names them, since C needs them declared first. Both
// loops build a list's name from the map's index i, so the numbers skip the ranges but agree with
// each other.
void writeCmaps(OutputStream& c, const LvglFont& font, const std::string& p) {
    for (std::size_t i = 0; i < font.cmaps.size(); ++i) {
        const LvglCmap& cmap = font.cmaps[i];
        if (cmap.kind == LvglCmap::Kind::Range) {
            continue;
        }
        c << "static const uint16_t " << p << "_cmap" << std::to_string(i) << "_list[] = {\n";
        {
            CArrayLines lines(c, 12);
            for (std::uint16_t code : cmap.list) {
                lines.item(hex4(code));
            }
        }
        c << "};\n\n";
    }
    c << "static const lv_font_fmt_txt_cmap_t " << p << "_cmaps[] = {\n";
    for (std::size_t i = 0; i < font.cmaps.size(); ++i) {
        const LvglCmap& cmap = font.cmaps[i];
        const bool sparse = cmap.kind == LvglCmap::Kind::Sparse;
        // For a range LVGL adds the distance from range_start to glyph_id_start: with start 0x41
        // and first id 10, 0x43 is glyph 12. For a sparse map it adds the place of that distance
        // in the list, so the list must be ascending and as long as the map has glyphs.
        c << "    {.range_start = " << hex4(cmap.start) << ", .range_length = " << std::to_string(cmap.length)
          << ", .glyph_id_start = " << std::to_string(cmap.firstGlyph) << ",\n     .unicode_list = "
          << (sparse ? p + "_cmap" + std::to_string(i) + "_list" : std::string("NULL"))
          << ", .glyph_id_ofs_list = NULL, .list_length = " << std::to_string(sparse ? cmap.list.size() : 0)
          << ", .type = "
          << (sparse ? "LV_FONT_FMT_TXT_CMAP_SPARSE_TINY" : "LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY") << "},\n";
    }
    c << "};\n\n";
}

// A character the font lacks gets the default glyph as a placeholder. Returns the names of the two
// lookup functions the font uses.
std::pair<std::string, std::string> writeDefaultGlyph(OutputStream& c, const LvglFont& font,
                                                      const std::string& p) {
    // Without a default glyph LVGL's own lookup functions serve as they are, and nothing is
    // written.
    if (!font.defaultGlyph) {
        return {"lv_font_get_glyph_dsc_fmt_txt", "lv_font_get_bitmap_fmt_txt"};
    }
    const std::string P = macroCase(p);
    const std::string fallback = hex4(font.glyphs[*font.defaultGlyph].code);
    const std::string glyphDsc = p + "_get_glyph_dsc";
    c << "/* A character the font lacks gets the default glyph as a placeholder: LVGL looks in the fallback\n"
         "   fonts first and shows the placeholder only when none has the character. Control characters get\n"
         "   nothing. */\n";
    c << "static bool " << glyphDsc
      << "(const lv_font_t *font, lv_font_glyph_dsc_t *dsc, uint32_t letter, uint32_t letter_next)\n{\n";
    // The generated function tries the character itself first, so the placeholder never hides a
    // glyph the font has.
    c << "    if (lv_font_get_glyph_dsc_fmt_txt(font, dsc, letter, letter_next)) {\n        return true;\n   "
         " }\n";
    // The test for control characters comes before the second lookup and so prevents it. The next
    // letter is given as 0 because the font has no kerning.
    c << "    if (letter < 0x20u || !lv_font_get_glyph_dsc_fmt_txt(font, dsc, " << fallback
      << "u, 0)) {\n        return false;\n    }\n";
    c << "    dsc->is_placeholder = 1;\n    return true;\n}\n\n";
    // LVGL 8 passes the character again when it wants the bitmap, so the substitution made for the
    // descriptor must be repeated here, or box and bitmap would disagree. LVGL 9 passes the
    // descriptor, which already refers to the default glyph, so its stock function is enough.
    c << "#if " << P << "_LVGL_MAJOR == 8\n/* LVGL 8 asks for a bitmap by character. */\n";
    c << "static const uint8_t *" << p << "_get_glyph_bitmap(const lv_font_t *font, uint32_t letter)\n{\n";
    c << "    const uint8_t *bitmap = lv_font_get_bitmap_fmt_txt(font, letter);\n";
    c << "    return bitmap != NULL || letter < 0x20u ? bitmap : lv_font_get_bitmap_fmt_txt(font, "
      << fallback << "u);\n}\n";
    c << "#define " << P << "_GET_GLYPH_BITMAP " << p << "_get_glyph_bitmap\n#else\n";
    c << "#define " << P << "_GET_GLYPH_BITMAP lv_font_get_bitmap_fmt_txt\n#endif\n\n";
    // The second name is a macro, not a function: which one it stands for is settled when the C
    // file is compiled, by the LVGL version found there.
    return {glyphDsc, P + "_GET_GLYPH_BITMAP"};
}

void writeFontDescription(OutputStream& c, const LvglFont& font, const std::string& p) {
    const std::string P = macroCase(p);
    // The cache is the one table without const, because LVGL 8 writes to it during lookups.
    c << "#if " << P << "_LVGL_MAJOR == 8\n/* LVGL 8 remembers the last character looked up here. */\n";
    c << "static lv_font_fmt_txt_glyph_cache_t " << p << "_cache;\n#endif\n\n";
    c << "static const lv_font_fmt_txt_dsc_t " << p << "_dsc = {\n";
    c << "    .glyph_bitmap = " << p << "_bitmaps,\n";
    c << "    .glyph_dsc = " << p << "_glyph_dsc,\n";
    c << "    .cmaps = " << p << "_cmaps,\n";
    c << "    .kern_dsc = NULL,\n    .kern_scale = 0,\n";
    // lvglCmaps keeps this count within the 9 bits of the field.
    c << "    .cmap_num = " << std::to_string(font.cmaps.size()) << ",\n";
    c << "    .bpp = 1,\n    .kern_classes = 0,\n    .bitmap_format = 0,\n";
    // An initialiser that names a member the struct lacks does not compile, so .cache is written
    // for version 8 only.
    c << "#if " << P << "_LVGL_MAJOR == 8\n    .cache = &" << p
      << "_cache,\n#else\n    .stride = 0,\n#endif\n};\n\n";
}

} // namespace

// The order of the calls is the order of declaration C needs: the description points to the glyph
// tables and maps, and the font object at the end points to the description and the lookup
// functions.
void writeLvglC(OutputStream& c, const LvglFont& font, const LvglSource& source) {
    const std::string& p = source.name;
    writeIntro(c, font, source);
    writeGlyphTables(c, font, p);
    writeCmaps(c, font, p);
    writeFontDescription(c, font, p);
    const auto [glyphDsc, glyphBitmap] = writeDefaultGlyph(c, font, p);
    // The underline goes one row below the base line when at least two rows lie there, else on the
    // line itself. headSection applies the same rule, and the two must stay alike for both outputs
    // to look the same.
    const int underline = font.baseLine >= 2 ? -1 : 0;
    c << "const lv_font_t " << p << " = {\n";
    c << "    .get_glyph_dsc = " << glyphDsc << ",\n";
    c << "    .get_glyph_bitmap = " << glyphBitmap << ",\n";
    c << "    .line_height = " << std::to_string(font.lineHeight) << ",\n";
    c << "    .base_line = " << std::to_string(font.baseLine) << ",\n";
    c << "    .subpx = LV_FONT_SUBPX_NONE,\n";
    c << "    .underline_position = " << std::to_string(underline) << ",\n";
    c << "    .underline_thickness = 1,\n";
    c << "    .dsc = &" << p << "_dsc,\n";
    c << "};\n";
}

namespace {

// Bits, most significant first, from a byte boundary.
struct BitWriter {
    std::vector<std::uint8_t> bytes;
    // Counts all bits written so far, not the position within the last byte.
    std::size_t bit = 0;

    // Writes the low `count` bits of value and drops the rest, which leaves a negative number in
    // two's complement of that width. After put(5, 3) and put(1, 2) the bits are 10101 and the
    // byte is 0xA8; the unused end of the last byte stays 0.
    void put(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (bit % 8 == 0) {
                bytes.push_back(0);
            }
            if ((value >> i) & 1u) {
                bytes.back() |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
            }
            ++bit;
        }
    }
};

// The fewest bits that hold a value of 0 or more, and at least 1: 0 needs 1, 15 needs 4 and 16
// needs 5.
int unsignedBits(int value) {
    int bits = 1;
    while ((1 << bits) <= value) {
        ++bits;
    }
    return bits;
}

// The fewest bits whose two's complement range holds both ends: -2 to 7 needs 4 (-8 to 7), and -2
// to 8 needs 5.
int signedBits(int low, int high) {
    int bits = 1;
    while (low < -(1 << (bits - 1)) || high > (1 << (bits - 1)) - 1) {
        ++bits;
    }
    return bits;
}

// Little-endian fields, as LVGL's loader reads them.
void u8(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
}
void u16(std::string& out, unsigned value) {
    u8(out, value);
    u8(out, value >> 8);
}
void u32(std::string& out, std::uint32_t value) {
    u16(out, value & 0xFFFF);
    u16(out, value >> 16);
}

// A section: its length, its label and its body, padded to four bytes where `align` says.
std::string section(const char* label, std::string body, bool align) {
    // Padding comes before the length is taken and so counts in it: an aligned body of 5 bytes
    // grows to 8 and the section's length is 16, with the 8 bytes of length and label.
    while (align && body.size() % 4 != 0) {
        body.push_back('\0');
    }
    std::string out;
    u32(out, static_cast<std::uint32_t>(body.size() + 8));
    // Exactly four characters are copied, without the terminating null, so a label must have four
    // letters.
    out.append(label, 4);
    return out + body;
}

// The field widths every glyph record of the font shares.
struct GlyfFields {
    // The widths are written to the head section, from which the loader learns how to cut up the
    // records; record() and recordBytes() must use the same ones.
    int advanceBits = 1;
    int xyBits = 1;
    int whBits = 1;

    explicit GlyfFields(const LvglFont& font) {
        // Starting from 0 keeps 0 within every range, so the all-zero glyph 0 fits the widths and
        // a font without glyphs still gets widths of 1.
        int maxAdvance = 0, maxBox = 0, lowOffset = 0, highOffset = 0;
        for (const LvglGlyph& glyph : font.glyphs) {
            maxAdvance = std::max(maxAdvance, glyph.advance);
            maxBox = std::max({maxBox, glyph.boxWidth, glyph.boxHeight});
            lowOffset = std::min({lowOffset, glyph.offsetX, glyph.offsetY});
            highOffset = std::max({highOffset, glyph.offsetX, glyph.offsetY});
        }
        advanceBits = unsignedBits(maxAdvance);
        xyBits = signedBits(lowOffset, highOffset);
        whBits = unsignedBits(maxBox);
    }

    // The order of the fields is the loader's: advance, x and y offset, box width and height, then
    // the dots, with no alignment between them.
    std::vector<std::uint8_t> record(const LvglGlyph& glyph) const {
        BitWriter record;
        record.put(static_cast<std::uint32_t>(glyph.advance), advanceBits);
        // The cast keeps the bits of a negative offset, and put() cuts them to xyBits, which
        // signedBits made wide enough for the sign.
        record.put(static_cast<std::uint32_t>(glyph.offsetX), xyBits);
        record.put(static_cast<std::uint32_t>(glyph.offsetY), xyBits);
        record.put(static_cast<std::uint32_t>(glyph.boxWidth), whBits);
        record.put(static_cast<std::uint32_t>(glyph.boxHeight), whBits);
        const std::size_t bits = static_cast<std::size_t>(glyph.boxWidth) * glyph.boxHeight;
        for (std::size_t b = 0; b < bits; ++b) {
            // The dots are copied bit by bit because they seldom begin on a byte boundary. With
            // widths of 5, 3 and 4 the fields take 5 + 6 + 8 = 19 bits, so the first dot is bit 4
            // of the third byte.
            record.put((glyph.bits[b / 8] >> (7 - b % 8)) & 1u, 1);
        }
        return std::move(record.bytes);
    }
    // Must agree with what record() produces, as writeLvglBin takes all offsets from it before a
    // record exists. With 19 bits of fields, a box of 8 by 10 makes 99 bits, or 13 bytes.
    std::size_t recordBytes(const LvglGlyph& glyph) const {
        const std::size_t bits = static_cast<std::size_t>(advanceBits + 2 * xyBits + 2 * whBits) +
                                 static_cast<std::size_t>(glyph.boxWidth) * glyph.boxHeight;
        return (bits + 7) / 8;
    }
};

// The fields have no tags: the loader knows each by its position, so their order and sizes are
// fixed.
std::string headSection(const LvglFont& font, const GlyfFields& f, bool longOffsets) {
    std::string h;
    const int ascent = font.lineHeight - font.baseLine;
    // Stored as a negative 16-bit number: a base_line of 3 becomes 0xFFFD.
    const unsigned descent = static_cast<unsigned>(-font.baseLine) & 0xFFFF;
    u32(h, 1);               // version
    u16(h, 3);               // tables: head, cmap, loca, glyf; no kern
    u16(h, font.lineHeight); // font_size
    u16(h, ascent);          // ascent: line_height = ascent - descent
    u16(h, descent);         // descent: base_line = -descent
    u16(h, ascent);          // typo_ascent
    u16(h, descent);
    u16(h, 0);                                   // typo_line_gap
    u16(h, descent);                             // min_y
    u16(h, ascent);                              // max_y
    u16(h, 0);                                   // default_advance_width (each glyph has its own)
    u16(h, 0);                                   // kerning_scale
    // Must match the width of the offsets that writeLvglBin puts in the loca section.
    u8(h, longOffsets ? 1 : 0);                  // index_to_loc_format
    // The count includes glyph 0, so a font of 255 glyphs already gives 256 and selects the wider
    // form.
    u8(h, font.glyphs.size() + 1 > 255 ? 1 : 0); // glyph_id_format
    u8(h, 0);                                    // advance_width_format: whole pixels
    u8(h, 1);                                    // bits_per_pixel
    u8(h, f.xyBits);
    u8(h, f.whBits);
    u8(h, f.advanceBits);
    u8(h, 0);                                                            // compression_id: plain
    u8(h, 0);                                                            // subpixels_mode
    u8(h, 0);                                                            // padding
    u16(h, static_cast<unsigned>(font.baseLine >= 2 ? -1 : 0) & 0xFFFF); // underline_position
    u16(h, 1);                                                           // underline_thickness
    return section("head", std::move(h), true);
}

std::string cmapSection(const LvglFont& font) {
    std::string m;
    u32(m, static_cast<std::uint32_t>(font.cmaps.size()));
    // Offsets count from the start of the section: 8 bytes of length and label, 4 of map count and
    // 16 for each map entry, so with three maps the first list begins at 60.
    std::size_t dataOffset = 12 + 16 * font.cmaps.size();
    for (const LvglCmap& cmap : font.cmaps) {
        const bool sparse = cmap.kind == LvglCmap::Kind::Sparse;
        // A range has no list, so its offset is 0 and it moves dataOffset on by nothing.
        u32(m, sparse ? static_cast<std::uint32_t>(dataOffset) : 0);
        u32(m, cmap.start);
        u16(m, cmap.length);
        u16(m, cmap.firstGlyph);
        u16(m, static_cast<unsigned>(cmap.list.size()));
        // LVGL's cmap types: 2 format 0 tiny, 3 sparse tiny.
        u8(m, sparse ? 3 : 2);
        u8(m, 0);
        dataOffset += 2 * cmap.list.size();
    }
    // The lists must follow in the order of the entries above, since their offsets were added up
    // in that order.
    for (const LvglCmap& cmap : font.cmaps) {
        for (std::uint16_t code : cmap.list) {
            u16(m, code);
        }
    }
    return section("cmap", std::move(m), true);
}

} // namespace

// Works in two passes over the glyphs: the first takes sizes only, to settle the offsets and their
// width, which head and loca need before the glyf section; the second writes the records.
void writeLvglBin(OutputStream& out, const LvglFont& font) {
    const GlyfFields fields(font);
    // The glyph records: glyph 0, LVGL's "no glyph", is all zero. Their offsets are known from their sizes,
    // so the records themselves are made one at a time as they go out.
    const LvglGlyph none;
    std::vector<std::uint32_t> offsets;
    offsets.reserve(font.glyphs.size() + 1);
    // Holds the length of the glyf section so far, its 8-byte header included, and so also the
    // offset of the next glyph. If glyph 0 takes 3 bytes, glyph 1 begins at 11.
    std::size_t glyf = 8 + fields.recordBytes(none);
    offsets.push_back(8);
    for (const LvglGlyph& glyph : font.glyphs) {
        offsets.push_back(static_cast<std::uint32_t>(glyf));
        glyf += fields.recordBytes(glyph);
    }
    // One width serves the whole table, chosen by the section's full length, which no offset
    // exceeds.
    const bool longOffsets = glyf > 0xFFFF;
    out << headSection(font, fields, longOffsets) << cmapSection(font);
    std::string loca;
    u32(loca, static_cast<std::uint32_t>(offsets.size()));
    for (std::uint32_t offset : offsets) {
        longOffsets ? u32(loca, offset) : u16(loca, offset);
    }
    out << section("loca", std::move(loca), true);
    // The last glyph's size is what remains of the section, so the section ends with it: no padding.
    std::string head;
    // Written by hand instead of through section(), which would need all records in memory at
    // once. The length already includes these 8 bytes.
    u32(head, static_cast<std::uint32_t>(glyf));
    out << head << "glyf";
    out.write(fields.record(none));
    for (const LvglGlyph& glyph : font.glyphs) {
        // The same order as in the first pass, as the offsets already written depend on it.
        out.write(fields.record(glyph));
    }
}

} // namespace quillet

#include "LvglFont.h"

#include "CodeText.h"
#include "ExtractMessages.h"
#include "GlyphBitmap.h"
#include "Utf.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>

namespace quillet {

namespace {

// What one character map costs in a C font beyond its lists: lv_font_fmt_txt_cmap_t on a 32-bit target.
constexpr std::size_t kCmapEntryBytes = 24;
// cmap_num is a 9-bit field.
constexpr std::size_t kMaxCmaps = 511;
// An offset map holds uint8_t offsets: at most 256 glyphs.
constexpr std::size_t kMaxOffsetGlyphs = 256;
// Without LV_FONT_FMT_TXT_LARGE a glyph's bitmap_index has 20 bits.
constexpr std::size_t kSmallBitmapIndexLimit = std::size_t{1} << 20;

constexpr char kHexDigits[] = "0123456789abcdef";

std::string upperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string hex4(std::uint32_t value) {
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text.push_back(kHexDigits[(value >> shift) & 0xF]);
    }
    return text;
}

std::string glyphComment(char16_t code) {
    std::string text = "/* " + formatCode(code);
    if (isShowableInComment(code)) {
        text += " ";
        appendUtf8(text, code);
    }
    return text + " */";
}

// The glyph's ink left of its advance, as LVGL holds it.
LvglGlyph lvglGlyph(const GlyphBitmap& glyph, char16_t code, const LvglOptions& options) {
    LvglGlyph out;
    out.code = code;
    out.advance = glyphAdvance(glyph, code, AdvanceRule{options.advance, options.gap, options.spaces});
    const int visible = std::min(out.advance, glyph.width());
    int left = visible;
    int right = -1;
    int top = glyph.height();
    int bottom = -1;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < visible; ++x) {
            if (glyph.dot(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return out;
    }
    out.boxWidth = right - left + 1;
    out.boxHeight = bottom - top + 1;
    out.offsetX = left;
    out.offsetY = options.baseline - (bottom + 1);
    out.bits.assign((static_cast<std::size_t>(out.boxWidth) * out.boxHeight + 7) / 8, 0);
    std::size_t bit = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x, ++bit) {
            if (glyph.dot(x, y)) {
                out.bits[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
            }
        }
    }
    return out;
}

// The smallest split for one entry cost; see lvglCmaps.
std::vector<LvglCmap> cheapestCmaps(std::span<const char16_t> codes, std::size_t entryCost) {
    using Kind = LvglCmap::Kind;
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
        if (i > 1 && codes[i - 1] != codes[i - 2] + 1) {
            runStart = i - 1;
        }
        if (cost[i - 1] + 2 * sparseFrom < cost[sparseFrom] + 2 * (i - 1)) {
            sparseFrom = i - 1;
        }
        // The cost of a split never falls as it covers more codes, so a range is best begun where the
        // run of consecutive codes begins.
        const auto consider = [&](std::size_t j, Kind k, std::size_t c) {
            if (c < cost[i]) {
                cost[i] = c;
                from[i] = j;
                kind[i] = k;
            }
        };
        consider(runStart, Kind::Range, cost[runStart] + entryCost);
        consider(sparseFrom, Kind::Sparse, cost[sparseFrom] + entryCost + 2 * (i - sparseFrom));
        for (std::size_t j = i > kMaxOffsetGlyphs ? i - kMaxOffsetGlyphs : 0; j < i; ++j) {
            consider(j, Kind::Offsets, cost[j] + entryCost + (codes[i - 1] - codes[j] + 1u));
        }
    }
    std::vector<LvglCmap> cmaps;
    for (std::size_t i = n; i > 0; i = from[i]) {
        const std::size_t j = from[i];
        LvglCmap cmap;
        cmap.kind = kind[i];
        cmap.start = codes[j];
        cmap.length = static_cast<std::uint16_t>(codes[i - 1] - codes[j] + 1u);
        cmap.firstGlyph = static_cast<std::uint16_t>(j + 1);
        if (cmap.kind == Kind::Sparse) {
            for (std::size_t k = j; k < i; ++k) {
                cmap.list.push_back(static_cast<std::uint16_t>(codes[k] - codes[j]));
            }
        } else if (cmap.kind == Kind::Offsets) {
            cmap.offsets.assign(cmap.length, 0);
            for (std::size_t k = j; k < i; ++k) {
                cmap.offsets[codes[k] - codes[j]] = static_cast<std::uint8_t>(k - j);
            }
        }
        cmaps.push_back(std::move(cmap));
    }
    std::reverse(cmaps.begin(), cmaps.end());
    return cmaps;
}

// What the advance mode means, for the C file's first comment. A mode without a sentence here is named
// only.
std::string advanceText(const LvglOptions& options) {
    std::string text = advanceModeName(options.advance);
    if (options.advance == AdvanceMode::Cell) {
        text += ", every glyph by the cell width";
    } else if (options.advance == AdvanceMode::Half) {
        text += ", narrow characters (ASCII, Latin, half-width forms) by half the cell, the rest by the cell";
    } else if (options.advance == AdvanceMode::Ink) {
        text += " (gap " + std::to_string(options.gap) +
                "), every glyph by its ink's right edge plus the gap, a blank glyph by the font's own "
                "advance or a third of the cell";
    }
    return text;
}

} // namespace

std::vector<LvglCmap> lvglCmaps(std::span<const char16_t> codes) {
    // A map more costs more, so asking more for each ends with fewer maps: one sparse list at the least.
    std::size_t entryCost = kCmapEntryBytes;
    std::vector<LvglCmap> cmaps = cheapestCmaps(codes, entryCost);
    while (cmaps.size() > kMaxCmaps) {
        entryCost *= 2;
        cmaps = cheapestCmaps(codes, entryCost);
    }
    return cmaps;
}

Result<LvglFont> buildLvglFont(const ExtractionResult& result, const LvglOptions& options) {
    if (result.empty()) {
        return makeError(ErrorKind::Refused, msg::kConvertFirst);
    }
    if (!isCIdentifier(options.name)) {
        return makeError(ErrorKind::Invalid, "LVGL 字体名应为 C 标识符: " + options.name);
    }
    const CTable table = cTable(result, CIndex::Unicode);
    if (table.entries.empty()) {
        return makeError(ErrorKind::Refused, "没有可写入 LVGL 字体的字符");
    }
    const GlyphGeometry& g = result.geometry;
    LvglOptions clamped = options;
    clamped.baseline = std::clamp(options.baseline, 0, g.height);
    LvglFont font;
    font.lineHeight = g.height;
    font.baseLine = g.height - clamped.baseline;
    font.glyphs.reserve(table.entries.size());
    std::vector<char16_t> codes;
    codes.reserve(table.entries.size());
    for (const CTable::Entry& entry : table.entries) {
        const char16_t code = result.codes[entry.at];
        if (options.defaultChar && code == *options.defaultChar) {
            font.defaultGlyph = font.glyphs.size();
        }
        font.glyphs.push_back(
            lvglGlyph(GlyphBitmap(g.width, g.height, result.record(entry.at)), code, clamped));
        font.bitmapBytes += font.glyphs.back().bits.size();
        codes.push_back(code);
    }
    if (options.defaultChar && !font.defaultGlyph) {
        return makeError(ErrorKind::Refused,
                         "默认字符 " + formatCode(*options.defaultChar) + " 不在 LVGL 字体的字符中");
    }
    font.cmaps = lvglCmaps(codes);
    return font;
}

std::vector<std::string> lvglNotes(const ExtractionResult& result, const LvglFont& font) {
    std::vector<std::string> notes;
    const CTable table = cTable(result, CIndex::Unicode);
    if (!table.notCharacters.empty()) {
        notes.push_back("LVGL 字体不收控制字符和代理项, 略去 " + std::to_string(table.notCharacters.size()) +
                        " 个: " + formatCodeRuns(table.notCharacters, 8));
    }
    if (font.bitmapBytes > kSmallBitmapIndexLimit) {
        notes.push_back("LVGL 字体的点阵有 " + std::to_string(font.bitmapBytes) +
                        " 字节, 超过 1 MB: lv_conf.h 中需设 LV_FONT_FMT_TXT_LARGE 为 1");
    }
    return notes;
}

std::string formatLvglC(const LvglFont& font, const LvglOptions& options) {
    const std::string& p = options.name;
    const std::string P = upperCase(p);
    const int version = static_cast<int>(options.version);
    const int ascent = font.lineHeight - font.baseLine;
    std::string c;
    c.reserve(font.bitmapBytes * 6 + font.glyphs.size() * 120 + 4096);
    c +=
        "/* " + p + ": " + std::to_string(font.glyphs.size()) + " glyphs, an LVGL font written by Quillet.\n";
    c += "   Written for LVGL " + std::to_string(version) + "; it compiles under LVGL " +
         (version == 9 ? "8" : "9") + " as well. 1 bit per pixel, no kerning.\n";
    c += "   Line height " + std::to_string(font.lineHeight) + " (the cell), " + std::to_string(ascent) +
         " rows above the base line and " + std::to_string(font.baseLine) + " below.\n";
    c += "   Advance: " + advanceText(options) + ";\n   ink right of a glyph's advance is cropped.\n";
    if (font.defaultGlyph) {
        c += "   A character the font lacks shows as " + formatCode(font.glyphs[*font.defaultGlyph].code) +
             " (LVGL's placeholder: a fallback font that has\n   the character comes first).\n";
    }
    c += "   Use: LV_FONT_DECLARE(" + p + "); then lv_obj_set_style_text_font(label, &" + p + ", 0). */\n\n";
    c += "#ifdef __has_include\n#if __has_include(\"lvgl.h\")\n#ifndef LV_LVGL_H_INCLUDE_SIMPLE\n"
         "#define LV_LVGL_H_INCLUDE_SIMPLE\n#endif\n#endif\n#endif\n\n";
    c += "#ifdef LV_LVGL_H_INCLUDE_SIMPLE\n#include \"lvgl.h\"\n#else\n#include \"lvgl/lvgl.h\"\n#endif\n\n";
    c += "#if defined(LVGL_VERSION_MAJOR)\n#define " + P + "_LVGL_MAJOR LVGL_VERSION_MAJOR\n#else\n#define " +
         P + "_LVGL_MAJOR " + std::to_string(version) + "\n#endif\n";
    c += "#if " + P + "_LVGL_MAJOR < 8\n#error \"" + p + " is a font for LVGL 8 or 9\"\n#endif\n";
    if (font.bitmapBytes > kSmallBitmapIndexLimit) {
        c += "#if !LV_FONT_FMT_TXT_LARGE\n#error \"" + p +
             ": its bitmaps pass 1 MB; set LV_FONT_FMT_TXT_LARGE to 1 in lv_conf.h\"\n#endif\n";
    }
    c += "\n#ifndef LV_ATTRIBUTE_LARGE_CONST\n#define LV_ATTRIBUTE_LARGE_CONST\n#endif\n\n";

    // Each glyph's box, rows packed bit after bit.
    c += "static LV_ATTRIBUTE_LARGE_CONST const uint8_t " + p + "_bitmaps[] = {\n";
    for (const LvglGlyph& glyph : font.glyphs) {
        if (glyph.bits.empty()) {
            continue;
        }
        c += "    " + glyphComment(glyph.code) + "\n";
        for (std::size_t b = 0; b < glyph.bits.size(); ++b) {
            c += b % 12 == 0 ? "    " : " ";
            c += "0x";
            c += kHexDigits[glyph.bits[b] >> 4];
            c += kHexDigits[glyph.bits[b] & 0xF];
            c += ",";
            if (b % 12 == 11 || b + 1 == glyph.bits.size()) {
                c += "\n";
            }
        }
    }
    if (font.bitmapBytes == 0) {
        c += "    0x00, /* every glyph is blank */\n";
    }
    c += "};\n\n";

    c += "static const lv_font_fmt_txt_glyph_dsc_t " + p + "_glyph_dsc[] = {\n";
    c += "    {.bitmap_index = 0, .adv_w = 0, .box_w = 0, .box_h = 0, .ofs_x = 0, .ofs_y = 0}, /* id 0: none "
         "*/\n";
    std::size_t bitmapIndex = 0;
    for (const LvglGlyph& glyph : font.glyphs) {
        c += "    {.bitmap_index = " + std::to_string(bitmapIndex) +
             ", .adv_w = " + std::to_string(glyph.advance * 16) +
             ", .box_w = " + std::to_string(glyph.boxWidth) +
             ", .box_h = " + std::to_string(glyph.boxHeight) + ", .ofs_x = " + std::to_string(glyph.offsetX) +
             ", .ofs_y = " + std::to_string(glyph.offsetY) + "}, " + glyphComment(glyph.code) + "\n";
        bitmapIndex += glyph.bits.size();
    }
    c += "};\n\n";

    for (std::size_t i = 0; i < font.cmaps.size(); ++i) {
        const LvglCmap& cmap = font.cmaps[i];
        if (cmap.kind == LvglCmap::Kind::Range) {
            continue;
        }
        const bool sparse = cmap.kind == LvglCmap::Kind::Sparse;
        const std::size_t size = sparse ? cmap.list.size() : cmap.offsets.size();
        c += "static const " + std::string(sparse ? "uint16_t " : "uint8_t ") + p + "_cmap" +
             std::to_string(i) + (sparse ? "_list[] = {\n" : "_offsets[] = {\n");
        for (std::size_t k = 0; k < size; ++k) {
            c += k % 12 == 0 ? "    " : " ";
            c += sparse ? hex4(cmap.list[k]) : std::to_string(cmap.offsets[k]);
            c += ",";
            if (k % 12 == 11 || k + 1 == size) {
                c += "\n";
            }
        }
        c += "};\n\n";
    }
    c += "static const lv_font_fmt_txt_cmap_t " + p + "_cmaps[] = {\n";
    for (std::size_t i = 0; i < font.cmaps.size(); ++i) {
        const LvglCmap& cmap = font.cmaps[i];
        const std::string name = p + "_cmap" + std::to_string(i);
        std::string list = "NULL";
        std::string offsets = "NULL";
        std::string listLength = "0";
        const char* type = "LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY";
        if (cmap.kind == LvglCmap::Kind::Sparse) {
            list = name + "_list";
            listLength = std::to_string(cmap.list.size());
            type = "LV_FONT_FMT_TXT_CMAP_SPARSE_TINY";
        } else if (cmap.kind == LvglCmap::Kind::Offsets) {
            offsets = name + "_offsets";
            listLength = std::to_string(cmap.offsets.size());
            type = "LV_FONT_FMT_TXT_CMAP_FORMAT0_FULL";
        }
        c += "    {.range_start = " + hex4(cmap.start) + ", .range_length = " + std::to_string(cmap.length) +
             ", .glyph_id_start = " + std::to_string(cmap.firstGlyph) + ",\n     .unicode_list = " + list +
             ", .glyph_id_ofs_list = " + offsets + ", .list_length = " + listLength + ", .type = " + type +
             "},\n";
    }
    c += "};\n\n";

    c += "#if " + P + "_LVGL_MAJOR == 8\n/* LVGL 8 remembers the last character looked up here. */\n";
    c += "static lv_font_fmt_txt_glyph_cache_t " + p + "_cache;\n#endif\n\n";
    c += "static const lv_font_fmt_txt_dsc_t " + p + "_dsc = {\n";
    c += "    .glyph_bitmap = " + p + "_bitmaps,\n";
    c += "    .glyph_dsc = " + p + "_glyph_dsc,\n";
    c += "    .cmaps = " + p + "_cmaps,\n";
    c += "    .kern_dsc = NULL,\n    .kern_scale = 0,\n";
    c += "    .cmap_num = " + std::to_string(font.cmaps.size()) + ",\n";
    c += "    .bpp = 1,\n    .kern_classes = 0,\n    .bitmap_format = 0,\n";
    c += "#if " + P + "_LVGL_MAJOR == 8\n    .cache = &" + p +
         "_cache,\n#else\n    .stride = 0,\n#endif\n};\n\n";

    std::string glyphDsc = "lv_font_get_glyph_dsc_fmt_txt";
    std::string glyphBitmap = "lv_font_get_bitmap_fmt_txt";
    if (font.defaultGlyph) {
        const std::string fallback = hex4(font.glyphs[*font.defaultGlyph].code);
        glyphDsc = p + "_get_glyph_dsc";
        c += "/* A character the font lacks gets the default glyph as a placeholder: LVGL looks in the "
             "fallback\n"
             "   fonts first and shows the placeholder only when none has the character. Control characters "
             "get\n"
             "   nothing. */\n";
        c += "static bool " + glyphDsc +
             "(const lv_font_t *font, lv_font_glyph_dsc_t *dsc, uint32_t letter, uint32_t letter_next)\n{\n";
        c += "    if (lv_font_get_glyph_dsc_fmt_txt(font, dsc, letter, letter_next)) {\n        return "
             "true;\n    }\n";
        c += "    if (letter < 0x20u || !lv_font_get_glyph_dsc_fmt_txt(font, dsc, " + fallback +
             "u, 0)) {\n        return false;\n    }\n";
        c += "    dsc->is_placeholder = 1;\n    return true;\n}\n\n";
        c += "#if " + P + "_LVGL_MAJOR == 8\n/* LVGL 8 asks for a bitmap by character. */\n";
        c += "static const uint8_t *" + p + "_get_glyph_bitmap(const lv_font_t *font, uint32_t letter)\n{\n";
        c += "    const uint8_t *bitmap = lv_font_get_bitmap_fmt_txt(font, letter);\n";
        c += "    return bitmap != NULL || letter < 0x20u ? bitmap : lv_font_get_bitmap_fmt_txt(font, " +
             fallback + "u);\n}\n";
        c += "#define " + P + "_GET_GLYPH_BITMAP " + p + "_get_glyph_bitmap\n#else\n";
        c += "#define " + P + "_GET_GLYPH_BITMAP lv_font_get_bitmap_fmt_txt\n#endif\n\n";
        glyphBitmap = P + "_GET_GLYPH_BITMAP";
    }

    const int underline = font.baseLine >= 2 ? -1 : 0;
    c += "const lv_font_t " + p + " = {\n";
    c += "    .get_glyph_dsc = " + glyphDsc + ",\n";
    c += "    .get_glyph_bitmap = " + glyphBitmap + ",\n";
    c += "    .line_height = " + std::to_string(font.lineHeight) + ",\n";
    c += "    .base_line = " + std::to_string(font.baseLine) + ",\n";
    c += "    .subpx = LV_FONT_SUBPX_NONE,\n";
    c += "    .underline_position = " + std::to_string(underline) + ",\n";
    c += "    .underline_thickness = 1,\n";
    c += "    .dsc = &" + p + "_dsc,\n";
    c += "};\n";
    return c;
}

namespace {

// Little-endian fields and bit fields, as LVGL's loader reads them.
struct BinWriter {
    std::vector<std::uint8_t> bytes;

    void u8(unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    void u16(unsigned value) {
        u8(value & 0xFF);
        u8((value >> 8) & 0xFF);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void label(const char* name) {
        for (int i = 0; i < 4; ++i) {
            u8(static_cast<unsigned char>(name[i]));
        }
    }
    // Starts a section: its length (patched by endSection) and its label.
    std::size_t beginSection(const char* name) {
        const std::size_t at = bytes.size();
        u32(0);
        label(name);
        return at;
    }
    void endSection(std::size_t at, bool align) {
        while (align && bytes.size() % 4 != 0) {
            u8(0);
        }
        const std::uint32_t length = static_cast<std::uint32_t>(bytes.size() - at);
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(length >> (8 * i));
        }
    }
};

// Bits, most significant first, from a byte boundary.
struct BitWriter {
    std::vector<std::uint8_t> bytes;
    std::size_t bit = 0;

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

int unsignedBits(int value) {
    int bits = 1;
    while ((1 << bits) <= value) {
        ++bits;
    }
    return bits;
}

int signedBits(int low, int high) {
    int bits = 1;
    while (low < -(1 << (bits - 1)) || high > (1 << (bits - 1)) - 1) {
        ++bits;
    }
    return bits;
}

} // namespace

std::vector<std::uint8_t> formatLvglBin(const LvglFont& font, const LvglOptions& options) {
    (void)options;
    int maxAdvance = 0;
    int maxBox = 0;
    int lowOffset = 0;
    int highOffset = 0;
    for (const LvglGlyph& glyph : font.glyphs) {
        maxAdvance = std::max(maxAdvance, glyph.advance);
        maxBox = std::max({maxBox, glyph.boxWidth, glyph.boxHeight});
        lowOffset = std::min({lowOffset, glyph.offsetX, glyph.offsetY});
        highOffset = std::max({highOffset, glyph.offsetX, glyph.offsetY});
    }
    const int advanceBits = unsignedBits(maxAdvance);
    const int xyBits = signedBits(lowOffset, highOffset);
    const int whBits = unsignedBits(maxBox);

    // The glyph records: glyph 0, LVGL's "no glyph", is all zero.
    std::vector<std::uint8_t> glyf;
    std::vector<std::uint32_t> offsets;
    const auto addRecord = [&](const LvglGlyph& glyph) {
        offsets.push_back(static_cast<std::uint32_t>(8 + glyf.size()));
        BitWriter record;
        record.put(static_cast<std::uint32_t>(glyph.advance), advanceBits);
        record.put(static_cast<std::uint32_t>(glyph.offsetX), xyBits);
        record.put(static_cast<std::uint32_t>(glyph.offsetY), xyBits);
        record.put(static_cast<std::uint32_t>(glyph.boxWidth), whBits);
        record.put(static_cast<std::uint32_t>(glyph.boxHeight), whBits);
        const std::size_t bits = static_cast<std::size_t>(glyph.boxWidth) * glyph.boxHeight;
        for (std::size_t b = 0; b < bits; ++b) {
            record.put((glyph.bits[b / 8] >> (7 - b % 8)) & 1u, 1);
        }
        glyf.insert(glyf.end(), record.bytes.begin(), record.bytes.end());
    };
    addRecord(LvglGlyph{});
    for (const LvglGlyph& glyph : font.glyphs) {
        addRecord(glyph);
    }
    const bool longOffsets = 8 + glyf.size() > 0xFFFF;

    BinWriter out;
    const int ascent = font.lineHeight - font.baseLine;
    const std::size_t head = out.beginSection("head");
    out.u32(1);                       // version
    out.u16(3);                       // tables: head, cmap, loca, glyf; no kern
    out.u16(font.lineHeight);         // font_size
    out.u16(ascent);                  // ascent: line_height = ascent - descent
    out.u16(-font.baseLine & 0xFFFF); // descent: base_line = -descent
    out.u16(ascent);                  // typo_ascent
    out.u16(-font.baseLine & 0xFFFF);
    out.u16(0);                                   // typo_line_gap
    out.u16(-font.baseLine & 0xFFFF);             // min_y
    out.u16(ascent);                              // max_y
    out.u16(0);                                   // default_advance_width (each glyph has its own)
    out.u16(0);                                   // kerning_scale
    out.u8(longOffsets ? 1 : 0);                  // index_to_loc_format
    out.u8(font.glyphs.size() + 1 > 255 ? 1 : 0); // glyph_id_format
    out.u8(0);                                    // advance_width_format: whole pixels
    out.u8(1);                                    // bits_per_pixel
    out.u8(xyBits);
    out.u8(whBits);
    out.u8(advanceBits);
    out.u8(0);                                       // compression_id: plain
    out.u8(0);                                       // subpixels_mode
    out.u8(0);                                       // padding
    out.u16((font.baseLine >= 2 ? -1 : 0) & 0xFFFF); // underline_position
    out.u16(1);                                      // underline_thickness
    out.endSection(head, true);

    const std::size_t cmap = out.beginSection("cmap");
    out.u32(static_cast<std::uint32_t>(font.cmaps.size()));
    std::size_t dataOffset = 12 + 16 * font.cmaps.size();
    const auto dataBytes = [](const LvglCmap& m) {
        return m.kind == LvglCmap::Kind::Sparse ? 2 * m.list.size() : m.offsets.size();
    };
    for (const LvglCmap& m : font.cmaps) {
        out.u32(m.kind == LvglCmap::Kind::Range ? 0 : static_cast<std::uint32_t>(dataOffset));
        out.u32(m.start);
        out.u16(m.length);
        out.u16(m.firstGlyph);
        out.u16(static_cast<unsigned>(m.kind == LvglCmap::Kind::Sparse ? m.list.size() : m.offsets.size()));
        // LVGL's cmap types: 0 format 0 full, 2 format 0 tiny, 3 sparse tiny.
        out.u8(m.kind == LvglCmap::Kind::Range ? 2 : m.kind == LvglCmap::Kind::Sparse ? 3 : 0);
        out.u8(0);
        dataOffset += dataBytes(m);
    }
    for (const LvglCmap& m : font.cmaps) {
        for (std::uint16_t code : m.list) {
            out.u16(code);
        }
        for (std::uint8_t offset : m.offsets) {
            out.u8(offset);
        }
    }
    out.endSection(cmap, true);

    const std::size_t loca = out.beginSection("loca");
    out.u32(static_cast<std::uint32_t>(offsets.size()));
    for (std::uint32_t offset : offsets) {
        if (longOffsets) {
            out.u32(offset);
        } else {
            out.u16(offset);
        }
    }
    out.endSection(loca, true);

    // The last glyph's size is what remains of the section, so the section ends with it.
    const std::size_t glyfAt = out.beginSection("glyf");
    out.bytes.insert(out.bytes.end(), glyf.begin(), glyf.end());
    out.endSection(glyfAt, false);
    return std::move(out.bytes);
}

namespace {

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

Result<void> writeLvglC(OutputFile& file, const ExtractionResult& result, const LvglOptions& options) {
    auto font = buildLvglFont(result, options);
    if (!font) {
        return font.error();
    }
    return file.write(asBytes(formatLvglC(*font, options)));
}

Result<void> writeLvglBin(OutputFile& file, const ExtractionResult& result, const LvglOptions& options) {
    auto font = buildLvglFont(result, options);
    if (!font) {
        return font.error();
    }
    return file.write(formatLvglBin(*font, options));
}

Result<void> writeLvglC(const std::filesystem::path& path, const ExtractionResult& result,
                        const LvglOptions& options, std::span<const PlanInput> inputs) {
    auto font = buildLvglFont(result, options);
    if (!font) {
        return font.error();
    }
    const std::string text = formatLvglC(*font, options);
    return writeWholeFile(path, asBytes(text), inputs);
}

} // namespace quillet

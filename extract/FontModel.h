#pragma once

// The font every extraction output writes. It is built once per run from the records an extraction read
// and the few choices that shape a font (the advance rule, the base line, the default character), and it
// works out, once, every fact a writer needs about each glyph: its code, its record (a view into the
// extraction result, never a copy), its ink box and its advance. It also decides which glyphs an output
// holds and says what it leaves out and why. Writers only put these facts into their format's bytes: none
// crops a glyph, computes an advance, looks up a font or decides what to leave out by itself.

#include "ExtractionEngine.h"
#include "GlyphAdvance.h"
#include "GlyphBitmap.h"
#include "LibraryFont.h"
#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The smallest rectangle of the cell that holds a glyph's ink, in cell coordinates (x right, y down from
// the top-left dot). Empty (width 0) for a glyph without ink.
struct InkBox {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width == 0; }
    int right() const { return left + width - 1; }
    int bottom() const { return top + height - 1; }
    bool operator==(const InkBox&) const = default;
};

// One glyph of the font. Invariants: record is the library's record of code (geometry.glyphSize bytes);
// 0 < columns <= cell width; ink lies within the first `columns` columns (ink right of them, which the
// advance rule cut off, is not in the box); advance is what the rule gives (the digits' shared one where
// the rule follows the ink).
struct FontGlyph {
    char16_t code = 0;
    std::span<const std::uint8_t> record;
    int advance = 0;
    int columns = 0;
    InkBox ink;
    bool blank = true; // no ink anywhere in the cell
};

// What a keyed table looks a glyph up by.
enum class GlyphKey {
    Unicode, // the UTF-16 code unit
    Gb2312,  // the GB2312 code as a program types it and reads it from a GB2312 string: lead byte high
             // (字, bytes D7 D6, is 0xD7D6), ASCII as its one byte
};

// Why an output holds no glyph for a character of the selection.
enum class LeftOutReason {
    NotCharacter, // a control character or a surrogate half
    SurrogateHalf,
    NoGb2312Code, // the table is keyed by GB2312 and the character has no GB2312 code
    BlankFiller,  // a private-use unit with no ink: the GB2312 grid's unassigned cells, which a keyed
                  // table has no use for (kept where the position is the address: TXT, BIN without index)
};

// Which glyphs of the font an output holds, in its row of the formats table.
struct GlyphSelection {
    bool charactersOnly = false; // leave out control characters and surrogate halves
    bool surrogatesOut = false;  // leave out surrogate halves (but keep control characters)
    bool fillersOut = false;     // leave out blank private-use units
    GlyphKey key = GlyphKey::Unicode;
    bool unkeyedKept = false; // Gb2312: a character without a GB2312 code stays, keyed by its code unit
    bool sortedByKey = false; // ascending by key, ties in selection order; otherwise in selection order
};

// One output's glyphs: each with the key it is looked up by and its place in FontModel::glyphs().
struct GlyphSet {
    struct Entry {
        std::uint16_t key = 0;
        std::size_t glyph = 0;
    };
    struct LeftOut {
        LeftOutReason reason;
        std::vector<std::uint16_t> codes; // ascending
    };
    std::vector<Entry> entries;
    std::vector<LeftOut> leftOut; // only reasons with codes
};

// The choices that shape the font, and what the library's font gives.
struct FontSettings {
    LibraryFont font;
    AdvanceMode advance = AdvanceMode::Cell;
    int gap = kDefaultAdvanceGap;        // Ink and Auto
    std::optional<int> baseline;         // rows above the base line, in place of the font's
    std::optional<char16_t> defaultChar; // the glyph shown for a character the font lacks
};

class FontModel {
public:
    // The font of an extraction result, which must outlive it. Refused for an empty result
    // ("请先转换好字库!") and for a default character that is not among the result's characters.
    [[nodiscard]] static Result<FontModel> build(const ExtractionResult& result,
                                                 const FontSettings& settings);

    const GlyphGeometry& geometry() const { return m_result->geometry; }
    // How the outputs that carry whole cells (TXT, BIN, C) lay their bytes out.
    const GlyphLayout& layout() const { return m_result->layout; }
    const ExtractionResult& result() const { return *m_result; }
    const AdvanceRule& advanceRule() const { return m_advance; }
    // The face name, family and style of the font that made the library.
    const LibraryFont& libraryFont() const { return m_font; }

    // The line is the cell: lineHeight rows, of which baseline lie above the base line and descent below.
    int lineHeight() const { return geometry().height; }
    int baseline() const { return m_baseline; }
    int descent() const { return lineHeight() - m_baseline; }

    // Every glyph of the selection, in selection order.
    std::span<const FontGlyph> glyphs() const { return m_glyphs; }
    const FontGlyph& glyph(std::size_t i) const { return m_glyphs[i]; }
    GlyphBitmap bitmap(const FontGlyph& glyph) const;
    // Whether the glyph has a dot at (x, y) of the cell; nothing outside it.
    bool dot(const FontGlyph& glyph, int x, int y) const;
    // The dots of the glyph's ink box, row by row from its top-left dot: what the fonts that crop a glyph
    // to its ink hold.
    std::vector<bool> inkDots(const FontGlyph& glyph) const;

    // The default glyph's place in glyphs(), when one was asked for.
    std::optional<std::size_t> defaultGlyph() const { return m_defaultGlyph; }
    // The half-width characters whose ink the advance rule (Half) cut off on the right, ascending.
    const std::vector<std::uint16_t>& cutByAdvance() const { return m_cutByAdvance; }

    GlyphSet select(const GlyphSelection& selection) const;

private:
    FontModel() = default;

    const ExtractionResult* m_result = nullptr;
    LibraryFont m_font;
    AdvanceRule m_advance;
    int m_baseline = 0;
    std::vector<FontGlyph> m_glyphs;
    std::optional<std::size_t> m_defaultGlyph;
    std::vector<std::uint16_t> m_cutByAdvance;
};

// One line per reason a set left characters out ("C 文件不收控制字符和代理项, 略去 3 个: U+0001-U+0003"),
// naming the output by its row's `outputName`.
std::vector<std::string> leftOutNotes(const GlyphSet& set, std::string_view outputName);

// The warning for the characters of the set whose ink the advance rule cut off, when there are any.
std::optional<std::string> cutByAdvanceWarning(const FontModel& model, const GlyphSet& set);

} // namespace quillet

#pragma once

// Turns one UTF-16 code unit of the font a LOGFONTW describes into a glyph exactly as a library record
// holds it: 1 bit per dot, no antialiasing, the character cell's top-left corner at (xOffset, yOffset),
// the base line one ascent below the cell's top.
//
// Clipping: a library made the plain way clips everything to the rectangle from (xOffset, yOffset) to
// (width, height), so nothing is drawn left of a positive xOffset or above a positive yOffset. A library
// whose LOGFONTW has lfClipPrecision = kClipAtGlyphEdges (1; the glyph fit writes it) is clipped only at
// the glyph's own edges, (0, 0) to (width, height), so ink that reaches left of the pen or above the
// ascent still shows when the offsets leave room for it. The header records the value, so a library
// renders the same again from its header.
//
// A pixel font drawn in outlines (every outline point on a grid of whole pixels at one small size, as
// Unifont's) asked for between whole multiples of that size is drawn at the multiple below, centred.
//
// Sizes: a scalable face with an embedded bitmap strike at exactly the asked pixels per em draws the
// strike and places it by the strike's own ascent; a strike glyph that is blank is drawn from the
// outline instead. A face of bitmap strikes only takes, for a negative lfHeight (character height), the
// strike whose pixels per em are nearest |lfHeight|, for a positive one the strike whose line height is;
// when no strike is within a pixel of a character height, the one pickStrike names is drawn enlarged,
// every dot a square of scale × scale, and centred in the height asked (FontSizing::centring).

#include "FontMapper.h"
#include "FontMetrics.h"
#include "GlyphBitmap.h"
#include "GlyphDefaults.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace quillet {

// lfClipPrecision values with a meaning here: clip at the offsets (every other value) or at the glyph's
// edges only.
inline constexpr std::uint8_t kClipAtGlyphEdges = 1;

// The font the mapper chooses for logFont at pixelsPerEm (0: not known yet), so that a family whose
// files or faces hold strikes of different sizes gives the one that matches.
template <typename Font> Result<FontChoice> mapFontForSize(const Font& logFont, int pixelsPerEm) {
    if constexpr (requires { mapFont(logFont, pixelsPerEm); }) {
        return mapFont(logFont, pixelsPerEm);
    } else {
        return mapFont(logFont);
    }
}

// The pixels per em a LOGFONTW asks for when that is known before its face is opened: a negative
// lfHeight is the character height itself; otherwise 0.
constexpr int requestedPixelsPerEm(std::int32_t lfHeight) {
    return lfHeight < 0 && lfHeight >= -kMaxFontHeight ? -lfHeight : 0;
}

// The sides of a glyph where ink was cut off, as bits.
enum ClipSide : unsigned {
    kClipTop = 1,
    kClipBottom = 2,
    kClipLeft = 4,
    kClipRight = 8,
};

// The CJK ideographs U+4E00..U+9FFF: what the clipping count and the glyph fit count apart.
inline constexpr char32_t kFirstCountedIdeograph = 0x4E00;
inline constexpr char32_t kLastCountedIdeograph = 0x9FFF;
constexpr bool isCountedIdeograph(char32_t code) {
    return code >= kFirstCountedIdeograph && code <= kLastCountedIdeograph;
}

// What mixed text on a display shows besides the ideographs: printable ASCII and the common full-width
// punctuation.
inline constexpr std::u16string_view kTextPunctuation = u"，。、；：？！“”‘’《》（）【】…—";
constexpr bool isTextCharacter(char32_t code) {
    return (code >= 0x21 && code <= 0x7E) ||
           (code <= 0xFFFF &&
            kTextPunctuation.find(static_cast<char16_t>(code)) != std::u16string_view::npos);
}

// How many glyphs lost ink, in all and on each side (a glyph cut on two sides counts on both), and how
// many of them are CJK ideographs U+4E00..U+9FFF.
struct ClipCounts {
    std::uint64_t glyphs = 0;
    std::uint64_t top = 0;
    std::uint64_t bottom = 0;
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::uint64_t ideographs = 0;
    std::vector<char16_t> text; // the text characters (isTextCharacter) cut

    void add(unsigned sides, char32_t code = 0) {
        if (sides != 0 && isTextCharacter(code)) {
            text.push_back(static_cast<char16_t>(code));
        }
        ideographs += sides != 0 && isCountedIdeograph(code) ? 1 : 0;
        glyphs += sides != 0 ? 1 : 0;
        top += (sides & kClipTop) != 0 ? 1 : 0;
        bottom += (sides & kClipBottom) != 0 ? 1 : 0;
        left += (sides & kClipLeft) != 0 ? 1 : 0;
        right += (sides & kClipRight) != 0 ? 1 : 0;
    }
    ClipCounts& operator+=(const ClipCounts& o) {
        glyphs += o.glyphs;
        top += o.top;
        bottom += o.bottom;
        left += o.left;
        right += o.right;
        ideographs += o.ideographs;
        text.insert(text.end(), o.text.begin(), o.text.end());
        std::sort(text.begin(), text.end());
        return *this;
    }
    bool operator==(const ClipCounts&) const = default;
};

// The ink of one rendered glyph relative to the pen (x) and the base line (y, growing downwards):
// columns [left, right) and rows [top, bottom). Empty for a glyph without ink.
struct GlyphInk {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty = true;
};

// The pixel geometry a LOGFONTW gives on the face it was mapped to.
struct FontSizing {
    int pixelWidth = 0;  // horizontal pixels per em (differs from pixelHeight only when lfWidth is set)
    int pixelHeight = 0; // pixels per em
    int ascent = 0;      // pixels from the cell's top edge down to the base line
    bool syntheticBold = false;    // lfWeight asks for bold and the face is not bold
    bool syntheticOblique = false; // lfItalic is set and the face is upright
    bool strike = false;           // glyphs come from a bitmap strike of exactly this size
    int scale = 1; // an enlarged strike: every dot of the strike (pixelHeight / scale) drawn scale × scale
    // A strike smaller than the character height asked (pickStrike): the columns right and rows down the
    // glyphs move so that they sit in the middle of that height.
    // The same for a pixel font drawn in outlines (FontSizing::pixelGrid) between whole multiples of its
    // grid: the multiple below, centred, rather than its pixels resampled into uneven strokes.
    int centring = 0;
    int askedPixels = 0; // the character height asked, when centring
    int pixelGrid = 0;   // a pixel font drawn in outlines: the pixels per em its outlines are drawn on
};

// Glyphs one rasteriser drew for one font at one size, as FreeType gave them before they are placed in a
// cell: what the glyph fit draws of its sample at the size it chooses, handed to the rasterisers of the
// library so that those glyphs are not drawn a second time. Read-only once handed over: any number of
// threads may read it.
class DrawnGlyphs;

// Owns a FreeType library and one open face. Not thread-safe: give every thread its own Rasteriser.
// The face stays open between calls and is replaced only when the LOGFONTW maps to another font.
class Rasteriser {
public:
    Rasteriser();
    ~Rasteriser();
    Rasteriser(Rasteriser&& other) noexcept;
    Rasteriser& operator=(Rasteriser&& other) noexcept;
    Rasteriser(const Rasteriser&) = delete;
    Rasteriser& operator=(const Rasteriser&) = delete;

    // Maps logFont to a font, opens it and sizes it; nothing to do when logFont is the current one.
    // renderGlyph does this itself, so calling it first is only needed to learn the choice or the error.
    [[nodiscard]] Result<FontChoice> selectFont(const LogFontW& logFont);
    // The same with the mapping already made, so that several rasterisers use one choice.
    [[nodiscard]] Result<void> selectFont(const LogFontW& logFont, const FontChoice& choice);

    // The glyph of one code unit with params' geometry and font. Blank for control characters
    // (0x0000-0x001F), surrogate halves, code units the font has no glyph for, and when the font cannot
    // be opened: a record never shows the font's "missing glyph" box.
    // When clippedSides is given, it receives the ClipSide bits of the ink the glyph lost at its edges:
    // exact, as the rendered bitmap holds the glyph's whole ink at its place.
    GlyphBitmap renderGlyph(char16_t code, const GlyphParams& params, unsigned* clippedSides = nullptr);

    // The ink of one code unit in logFont as renderGlyph would place it, before any clipping. Empty when
    // the code unit has no glyph or the font cannot be opened.
    GlyphInk glyphInk(char32_t code, const LogFontW& logFont);

    // The font's own advance of one code unit in logFont, in whole pixels (a synthetic bold's smear
    // included), as renderGlyph moves the pen; nullopt when the font has no glyph for it or cannot be
    // opened.
    std::optional<int> fontAdvance(char32_t code, const LogFontW& logFont);

    // From now on keeps a copy of every glyph drawn, for each font and size it is drawn at, and draws none
    // of them twice.
    void keepDrawnGlyphs();
    // The glyphs kept for logFont's font and size; null when none were. The clip precision does not
    // change how a glyph is drawn, only where it is cut, so it does not matter here. The set grows while
    // this rasteriser draws at that size: hand it to others once this one is done with it.
    std::shared_ptr<const DrawnGlyphs> keptGlyphs(const LogFontW& logFont);
    // Glyphs another rasteriser drew: placed instead of drawing them again whenever this one is on the same
    // font and size (clip precision aside). Null stops it.
    void reuseDrawnGlyphs(std::shared_ptr<const DrawnGlyphs> glyphs);
    // How many glyphs this rasteriser has had FreeType draw (those drawn before are not counted).
    std::uint64_t glyphsDrawn() const;

    // The metrics of the face logFont maps to; nullopt when it cannot be opened.
    std::optional<FaceMetrics> faceMetrics(const LogFontW& logFont);

    // The font and sizing of the last successful selectFont (or renderGlyph); null before that.
    const FontChoice* currentFont() const;
    const FontSizing* currentSizing() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Appends the record of glyph in the layout params asks for: height rows of calcBytesPerRow(width)
// bytes. Appends nothing for a scan mode other than 0 (no record layout exists for it) or a size of 0.
// Returns false, appending nothing, when the glyph does not have params' geometry.
bool writeGlyphRows(std::vector<std::uint8_t>& out, const GlyphBitmap& glyph, const GlyphParams& params);

} // namespace quillet

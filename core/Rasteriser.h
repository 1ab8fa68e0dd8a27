#pragma once

// Turns one UTF-16 code unit of the font a LOGFONTW describes into a glyph exactly as a library record
// holds it: 1 bit per dot, no antialiasing, the character cell's top-left corner at (xOffset, yOffset),
// the base line one ascent below the cell's top, everything clipped to the rectangle from
// (xOffset, yOffset) to (width, height).

#include "FontMapper.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillet {

// The pixel geometry a LOGFONTW gives on the face it was mapped to.
struct FontSizing {
    int pixelWidth = 0;  // horizontal pixels per em (differs from pixelHeight only when lfWidth is set)
    int pixelHeight = 0; // pixels per em
    int ascent = 0;      // pixels from the cell's top edge down to the base line
    bool syntheticBold = false;    // lfWeight asks for bold and the face is not bold
    bool syntheticOblique = false; // lfItalic is set and the face is upright
};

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
    GlyphBitmap renderGlyph(char16_t code, const GlyphParams& params);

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

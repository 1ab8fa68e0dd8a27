#include "Rasteriser.h"

#include "FontFiles.h"
#include "Utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace quillet {

namespace {

// What the platform gives a LOGFONTW whose height is 0: a cell 16 pixels high.
constexpr std::int64_t kDefaultCellHeight = 16;
// Larger sizes are drawn at the largest font height (GlyphDefaults.h says why).
constexpr std::int64_t kMaxPixelsPerEm = kMaxFontHeight;
// The slant of a synthetic oblique, tan 12° in 16.16 fixed point (the same slant FreeType uses).
constexpr FT_Fixed kObliqueShear = 0x0366A;

// value × num / den rounded half away from zero; den > 0.
std::int64_t scaleRounded(std::int64_t value, std::int64_t num, std::int64_t den) {
    const std::int64_t product = value * num;
    return product >= 0 ? (product + den / 2) / den : -((-product + den / 2) / den);
}

// A horizontal stroke of the font (underline, strike-out): its top edge in pixels above the base line
// (negative: below) and its thickness.
struct LineBand {
    std::int64_t top = 0;
    std::int64_t thickness = 1;
};

// The glyph under construction together with the rectangle that drawing is clipped to. All
// coordinates are 64-bit so that offsets anywhere in the int32 range cannot overflow.
class Canvas {
public:
    Canvas(GlyphBitmap& glyph, std::int64_t left, std::int64_t top)
        : m_glyph(glyph), m_left(left), m_top(top), m_right(glyph.width()), m_bottom(glyph.height()) {}

    bool empty() const { return m_left >= m_right || m_top >= m_bottom; }
    std::int64_t left() const { return m_left; }
    std::int64_t top() const { return m_top; }

    // ORs a FreeType bitmap into the glyph with its top-left pixel at (originX, originY).
    void drawBitmap(const FT_Bitmap& bitmap, std::int64_t originX, std::int64_t originY) {
        const std::int64_t x0 = std::max(m_left, originX);
        const std::int64_t x1 = std::min(m_right, originX + bitmap.width);
        const std::int64_t y0 = std::max(m_top, originY);
        const std::int64_t y1 = std::min(m_bottom, originY + bitmap.rows);
        if (x0 >= x1 || y0 >= y1 || bitmap.buffer == nullptr) {
            return;
        }
        const std::int64_t pitch = std::abs(bitmap.pitch);
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::int64_t sourceRow = y - originY;
            // A negative pitch means the rows are stored bottom-up.
            const unsigned char* source =
                bitmap.buffer + (bitmap.pitch >= 0 ? sourceRow : bitmap.rows - 1 - sourceRow) * pitch;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                copyMonoRow(source, originX, x0, x1, m_glyph.bytes().data() + y * m_glyph.bytesPerRow());
            } else {
                copyGreyRow(bitmap.pixel_mode, source, originX, x0, x1, y);
            }
        }
    }

    // Sets every dot of columns [x0, x1) in rows [y0, y0 + height), within the clip rectangle.
    void fillRect(std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t height) {
        x0 = std::max(x0, m_left);
        x1 = std::min(x1, m_right);
        const std::int64_t y1 = std::min(y0 + height, m_bottom);
        y0 = std::max(y0, m_top);
        for (std::int64_t y = y0; y < y1; ++y) {
            for (std::int64_t x = x0; x < x1; ++x) {
                m_glyph.setDot(static_cast<int>(x), static_cast<int>(y), true);
            }
        }
    }

private:
    // The bits of the byte covering columns [first, first + 8) that lie in [x0, x1), high bit first.
    static std::uint8_t columnMask(std::int64_t first, std::int64_t x0, std::int64_t x1) {
        const std::int64_t from = std::max<std::int64_t>(x0 - first, 0);
        const std::int64_t to = std::min<std::int64_t>(x1 - first, 8);
        if (from >= to) {
            return 0;
        }
        return static_cast<std::uint8_t>((0xFFu >> from) & (0xFFu << (8 - to)));
    }

    // A 1-bit source row has the same bit order as a record row, so whole bytes are shifted into place.
    void copyMonoRow(const unsigned char* source, std::int64_t originX, std::int64_t x0, std::int64_t x1,
                     std::uint8_t* target) const {
        const std::int64_t firstByte = (x0 - originX) / 8;
        const std::int64_t endByte = (x1 - originX + 7) / 8;
        const int bytesPerRow = m_glyph.bytesPerRow();
        for (std::int64_t i = firstByte; i < endByte; ++i) {
            const std::int64_t column = originX + 8 * i;
            const auto bits = static_cast<std::uint8_t>(source[i] & columnMask(column, x0, x1));
            if (bits == 0) {
                continue;
            }
            if (column < 0) {
                // Only the columns from 0 on survived the mask; they move to the front of byte 0.
                target[0] |= static_cast<std::uint8_t>(bits << -column);
                continue;
            }
            const std::int64_t index = column / 8;
            const int shift = static_cast<int>(column % 8);
            target[index] |= static_cast<std::uint8_t>(bits >> shift);
            if (shift != 0 && index + 1 < bytesPerRow) {
                target[index + 1] |= static_cast<std::uint8_t>(bits << (8 - shift));
            }
        }
    }

    // Embedded bitmaps may carry grey levels or colour; a dot is ink when it is at least half covered.
    void copyGreyRow(unsigned char mode, const unsigned char* source, std::int64_t originX, std::int64_t x0,
                     std::int64_t x1, std::int64_t y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            const std::int64_t sx = x - originX;
            bool ink = false;
            if (mode == FT_PIXEL_MODE_GRAY) {
                ink = source[sx] >= 128;
            } else if (mode == FT_PIXEL_MODE_BGRA) {
                ink = source[sx * 4 + 3] >= 128;
            }
            if (ink) {
                m_glyph.setDot(static_cast<int>(x), static_cast<int>(y), true);
            }
        }
    }

    GlyphBitmap& m_glyph;
    std::int64_t m_left;
    std::int64_t m_top;
    std::int64_t m_right;
    std::int64_t m_bottom;
};

bool inkAt(const FT_Bitmap& bitmap, std::int64_t x, std::int64_t y) {
    const std::int64_t pitch = std::abs(bitmap.pitch);
    const unsigned char* row = bitmap.buffer + (bitmap.pitch >= 0 ? y : bitmap.rows - 1 - y) * pitch;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
    case FT_PIXEL_MODE_GRAY:
        return row[x] >= 128;
    case FT_PIXEL_MODE_BGRA:
        return row[x * 4 + 3] >= 128;
    default:
        return false;
    }
}

// Whether any dot of columns [x0, x1) in rows [y0, y1) of bitmap is ink (the ranges already clamped to it).
// A 1-bit bitmap is tested a byte at a time, masked to the columns asked for.
bool inkIn(const FT_Bitmap& bitmap, std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        const std::int64_t pitch = std::abs(bitmap.pitch);
        const std::int64_t first = x0 / 8;
        const std::int64_t last = (x1 - 1) / 8;
        const auto firstMask = static_cast<unsigned char>(0xFFu >> (x0 % 8));
        const auto lastMask = static_cast<unsigned char>(0xFFu << (7 - (x1 - 1) % 8));
        for (std::int64_t y = y0; y < y1; ++y) {
            const unsigned char* row = bitmap.buffer + (bitmap.pitch >= 0 ? y : bitmap.rows - 1 - y) * pitch;
            if (first == last) {
                if ((row[first] & firstMask & lastMask) != 0) {
                    return true;
                }
                continue;
            }
            if ((row[first] & firstMask) != 0 || (row[last] & lastMask) != 0) {
                return true;
            }
            for (std::int64_t i = first + 1; i < last; ++i) {
                if (row[i] != 0) {
                    return true;
                }
            }
        }
        return false;
    }
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < x1; ++x) {
            if (inkAt(bitmap, x, y)) {
                return true;
            }
        }
    }
    return false;
}

bool blankBitmap(const FT_Bitmap& bitmap) {
    return bitmap.buffer == nullptr || !inkIn(bitmap, 0, bitmap.width, 0, bitmap.rows);
}

// The ClipSide bits of the ink of bitmap, drawn with its top-left pixel at (left, top) and repeated
// `smear` more times one pixel further right each, that falls outside [clipLeft, clipRight) ×
// [clipTop, clipBottom). A bitmap inside the rectangle costs four compares; one that crosses it is
// scanned only in the strips outside, which the hinter or a strike often leaves blank.
unsigned clippedSides(const FT_Bitmap& bitmap, std::int64_t left, std::int64_t top, int smear,
                      std::int64_t clipLeft, std::int64_t clipTop, std::int64_t clipRight,
                      std::int64_t clipBottom) {
    const std::int64_t width = bitmap.width;
    const std::int64_t rows = bitmap.rows;
    if (bitmap.buffer == nullptr || width == 0 || rows == 0 ||
        (left >= clipLeft && top >= clipTop && left + width + smear <= clipRight &&
         top + rows <= clipBottom)) {
        return 0;
    }
    unsigned sides = 0;
    const auto clampX = [&](std::int64_t x) { return std::clamp<std::int64_t>(x, 0, width); };
    const auto clampY = [&](std::int64_t y) { return std::clamp<std::int64_t>(y, 0, rows); };
    if (top < clipTop && inkIn(bitmap, 0, width, 0, clampY(clipTop - top))) {
        sides |= kClipTop;
    }
    if (top + rows > clipBottom && inkIn(bitmap, 0, width, clampY(clipBottom - top), rows)) {
        sides |= kClipBottom;
    }
    if (left < clipLeft && inkIn(bitmap, 0, clampX(clipLeft - left), 0, rows)) {
        sides |= kClipLeft;
    }
    if (left + width + smear > clipRight && inkIn(bitmap, clampX(clipRight - left - smear), width, 0, rows)) {
        sides |= kClipRight;
    }
    return sides;
}

template <typename Table> const Table* sfntTable(FT_Face face, FT_Sfnt_Tag tag) {
    return static_cast<const Table*>(FT_Get_Sfnt_Table(face, tag));
}

// The tables of a face that sizing reads; nullptr for one the face does not have (an OS/2 table of
// version 0xFFFF is none).
struct SizingTables {
    const TT_OS2* os2 = nullptr;
    const TT_HoriHeader* hhea = nullptr;
    const TT_Postscript* post = nullptr;
};

SizingTables sizingTables(FT_Face face) {
    SizingTables tables;
    tables.os2 = sfntTable<TT_OS2>(face, FT_SFNT_OS2);
    if (tables.os2 != nullptr && tables.os2->version == 0xFFFF) {
        tables.os2 = nullptr;
    }
    tables.hhea = sfntTable<TT_HoriHeader>(face, FT_SFNT_HHEA);
    tables.post = sfntTable<TT_Postscript>(face, FT_SFNT_POST);
    return tables;
}

// The cell a positive lfHeight measures, in font units: usWinAscent + usWinDescent of the OS/2 table, or
// the hhea ascender − descender when there is none, or FreeType's own; both 0 when no table sets one.
struct CellUnits {
    std::int64_t ascent = 0;
    std::int64_t descent = 0;
};

CellUnits cellUnits(FT_Face face, const SizingTables& tables) {
    const TT_OS2* os2 = tables.os2;
    const TT_HoriHeader* hhea = tables.hhea;
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        return {os2->usWinAscent, os2->usWinDescent};
    }
    if (hhea != nullptr && hhea->Ascender - hhea->Descender > 0) {
        return {hhea->Ascender, -hhea->Descender};
    }
    if (face->ascender - face->descender > 0) {
        return {face->ascender, -face->descender};
    }
    return {};
}

// Whole pixels per em for an outline face: `asked` as lfHeight says it (a cell height scaled to the em),
// `height` what is drawn (a pixel font's grid multiple at or below `asked`), `width` the horizontal
// pixels per em, which lfWidth scales against the font's xAvgCharWidth.
struct EmPixels {
    std::int64_t asked = 0;
    std::int64_t height = 0;
    std::int64_t width = 0;
};

EmPixels emPixels(const LogFontW& request, std::int64_t lfHeight, const CellUnits& cell,
                  std::int64_t unitsPerEm, int pixelGrid, const TT_OS2* os2) {
    const std::int64_t cellHeight = cell.ascent + cell.descent;
    std::int64_t ppem = lfHeight < 0 ? -lfHeight : lfHeight;
    if (lfHeight > 0 && cellHeight > 0) {
        ppem = scaleRounded(lfHeight, unitsPerEm, cellHeight);
    }
    ppem = std::clamp<std::int64_t>(ppem, 1, kMaxPixelsPerEm);
    // A pixel font between whole multiples of its grid: the multiple below, centred in the size asked.
    const std::int64_t asked = ppem;
    if (pixelGrid > 0 && ppem > pixelGrid && ppem % pixelGrid != 0) {
        ppem = ppem / pixelGrid * pixelGrid;
    }
    std::int64_t ppemX = ppem;
    if (request.lfWidth != 0 && os2 != nullptr && os2->xAvgCharWidth > 0) {
        ppemX = std::clamp<std::int64_t>(scaleRounded(std::abs(static_cast<std::int64_t>(request.lfWidth)),
                                                      unitsPerEm, os2->xAvgCharWidth),
                                         1, kMaxPixelsPerEm);
    }
    return {asked, ppem, ppemX};
}

} // namespace

// A pixel font drawn in outlines (Unifont): every point of its outlines on a grid of whole pixels at some
// small size. That size in pixels per em, read from the outlines of a few common characters; 0 for a face
// of ordinary outlines.
int outlinePixelGrid(FT_Face face) {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM <= 0) {
        return 0;
    }
    constexpr int kMinGrid = 6;
    constexpr int kMaxGrid = 32;
    constexpr int kMinPoints = 40;
    long grid = face->units_per_EM;
    int points = 0;
    for (const char32_t code : {U'H', U'a', U'g', U'o', U'@', U'中', U'國', U'字'}) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            continue;
        }
        const FT_Outline& outline = face->glyph->outline;
        for (int i = 0; i < outline.n_points; ++i) {
            grid = std::gcd(grid, std::gcd(static_cast<long>(outline.points[i].x),
                                           static_cast<long>(outline.points[i].y)));
            ++points;
        }
        if (grid <= face->units_per_EM / kMaxGrid) {
            return 0;
        }
    }
    if (points < kMinPoints || grid <= 0 || face->units_per_EM % grid != 0) {
        return 0;
    }
    const long pixels = face->units_per_EM / grid;
    return pixels >= kMinGrid && pixels <= kMaxGrid ? static_cast<int>(pixels) : 0;
}

// The font and size a glyph was drawn at, less what only cuts or decorates it afterwards.
struct DrawingKey {
    FontChoice font;
    LogFontW logFont;

    DrawingKey(FontChoice chosen, LogFontW drawn) : font(std::move(chosen)), logFont(drawn) {
        logFont.lfClipPrecision = 0;
    }
    bool operator==(const DrawingKey&) const = default;
};

class DrawnGlyphs {
public:
    explicit DrawnGlyphs(DrawingKey key) : m_key(std::move(key)) {}

    // One glyph as Rasteriser::Impl::draw gave it; `drawn` false where it gave none.
    struct Glyph {
        bool drawn = false;
        FT_Bitmap bitmap{}; // points into dots
        std::vector<unsigned char> dots;
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t advance = 0;
    };

    const DrawingKey& key() const { return m_key; }
    const Glyph* find(char32_t code) const {
        const auto found = m_glyphs.find(code);
        return found == m_glyphs.end() ? nullptr : &found->second;
    }
    void add(char32_t code, const FT_Bitmap* bitmap, std::int64_t left, std::int64_t top,
             std::int64_t advance) {
        Glyph& glyph = m_glyphs[code];
        glyph.drawn = bitmap != nullptr;
        if (bitmap == nullptr) {
            return;
        }
        glyph.bitmap = *bitmap;
        const std::size_t bytes = static_cast<std::size_t>(std::abs(bitmap->pitch)) * bitmap->rows;
        if (bitmap->buffer != nullptr && bytes > 0) {
            glyph.dots.assign(bitmap->buffer, bitmap->buffer + bytes);
            glyph.bitmap.buffer = glyph.dots.data();
        } else {
            glyph.bitmap.buffer = nullptr;
        }
        glyph.left = left;
        glyph.top = top;
        glyph.advance = advance;
    }

private:
    DrawingKey m_key;
    std::unordered_map<char32_t, Glyph> m_glyphs; // node-based: a Glyph's bitmap stays where it is
};

struct Rasteriser::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FontChoice font;                 // the font `face` was opened from
    std::optional<LogFontW> logFont; // set when the face is sized for it
    FontSizing sizing;
    int pixelGrid = 0; // outlinePixelGrid of the face
    LineBand underline;
    LineBand strikeOut;
    int boldPixels = 0; // how far a synthetic bold smears each dot to the right
    FT_Int32 loadFlags = 0;
    // An enlarged strike's glyph, made from the slot's bitmap; see draw().
    std::vector<unsigned char> enlargedDots;
    FT_Bitmap enlarged{};
    // Glyphs kept as they are drawn (keepDrawnGlyphs), one set per font and size; `keeping` is the set
    // for the current one.
    bool keepAll = false;
    std::vector<std::shared_ptr<DrawnGlyphs>> kept;
    DrawnGlyphs* keeping = nullptr;
    // Glyphs drawn elsewhere, used while the face is at their font and size (`reusing`).
    std::shared_ptr<const DrawnGlyphs> reused;
    bool reusing = false;
    std::uint64_t drawnByFreeType = 0;

    Impl() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
        }
    }
    ~Impl() {
        closeFace();
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void closeFace() {
        if (face != nullptr) {
            FT_Done_Face(face);
            face = nullptr;
        }
        logFont.reset();
        keeping = nullptr;
        reusing = false;
    }

    Result<void> open(const FontChoice& choice) {
        if (face != nullptr && font.file == choice.file && font.faceIndex == choice.faceIndex &&
            font.bytes == choice.bytes) {
            font = choice;
            return {};
        }
        closeFace();
        // Without memory FreeType cannot even start, or fails to open a sound font: that is said as such,
        // not blamed on the file.
        const FT_Error opened =
            library == nullptr ? FT_Err_Out_Of_Memory : openChosenFace(library, choice, &face);
        if (opened != 0) {
            face = nullptr;
            return fontFileError(choice.file, choice.faceIndex, opened);
        }
        font = choice;
        pixelGrid = outlinePixelGrid(face);
        return {};
    }

    Result<void> size(const LogFontW& request);
    void sizeStrikes(std::int64_t lfHeight);
    Result<void> sizeOutlines(const LogFontW& request, std::int64_t lfHeight, const SizingTables& tables);
    void placeOnStrike(const LogFontW& request, const EmPixels& em);
    void placeLines(const SizingTables& tables, std::int64_t ppem);
    void chooseStyle(const LogFontW& request, const SizingTables& tables);
    void sizeBitmapFace(std::int64_t lfHeight);
    void enlargeSizing(int scale);
    FT_GlyphSlot renderSlot(char32_t code);

    // One glyph as a record draws it: its bitmap (the slot's, or the enlarged copy of an enlarged
    // strike's), the bitmap's left column and top row relative to the pen and the base line (up is
    // positive), and the advance in whole pixels.
    struct DrawnGlyph {
        const FT_Bitmap* bitmap = nullptr;
        std::int64_t left = 0;
        std::int64_t top = 0;
        std::int64_t advance = 0;
    };
    std::optional<DrawnGlyph> draw(char32_t code);
    std::optional<DrawnGlyph> drawWithFreeType(char32_t code);
    // After the face is sized for logFont: which kept and reused glyphs apply now.
    void matchDrawnGlyphs();
};

void Rasteriser::Impl::matchDrawnGlyphs() {
    keeping = nullptr;
    reusing = false;
    if (!logFont) {
        return;
    }
    const DrawingKey now(font, *logFont);
    reusing = reused != nullptr && reused->key() == now;
    if (!keepAll) {
        return;
    }
    for (const auto& set : kept) {
        if (set->key() == now) {
            keeping = set.get();
            return;
        }
    }
    kept.push_back(std::make_shared<DrawnGlyphs>(now));
    keeping = kept.back().get();
}

// Sizes the face the way the platform reads a LOGFONTW. A positive lfHeight is the cell height
// (ascent + descent as usWinAscent + usWinDescent of the OS/2 table, or the hhea ascender − descender
// when there is none), a negative one the em height, 0 a 16-pixel cell. lfWidth, when set, is the
// wanted average character width and scales the em horizontally against the font's xAvgCharWidth.
Result<void> Rasteriser::Impl::size(const LogFontW& request) {
    sizing.scale = 1;
    sizing.centring = 0;
    sizing.askedPixels = 0;
    sizing.pixelGrid = 0;
    const SizingTables tables = sizingTables(face);
    const std::int64_t lfHeight = request.lfHeight == 0 ? kDefaultCellHeight : request.lfHeight;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM <= 0) {
        sizeStrikes(lfHeight);
    } else if (auto sized = sizeOutlines(request, lfHeight, tables); !sized) {
        return sized;
    }
    chooseStyle(request, tables);
    return {};
}

// A face with bitmaps only. A character height is drawn from the strike pickStrike names, enlarged as it
// says and centred in the height asked when still smaller by more than a row; a cell height takes the
// strike whose line height is nearest.
void Rasteriser::Impl::sizeStrikes(std::int64_t lfHeight) {
    if (lfHeight >= 0) {
        sizeBitmapFace(lfHeight);
        return;
    }
    std::vector<int> strikes;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        strikes.push_back(static_cast<int>((face->available_sizes[i].y_ppem + 32) / 64));
    }
    const int asked = static_cast<int>(std::min<std::int64_t>(-lfHeight, kMaxPixelsPerEm));
    const StrikePick pick = pickStrike(strikes, asked);
    sizeBitmapFace(-pick.pixels);
    enlargeSizing(pick.scale);
    if (sizing.pixelHeight > 0 && asked - sizing.pixelHeight > 1) {
        sizing.centring = (asked - sizing.pixelHeight) / 2;
        sizing.askedPixels = asked;
        sizing.ascent += sizing.centring;
    }
}

// An outline face: sized in whole pixels per em, its ascent scaled from the cell (a pixel font's grid
// multiple centred in the size asked), then placed by an embedded strike of that size and given its
// underline and strike-out.
Result<void> Rasteriser::Impl::sizeOutlines(const LogFontW& request, std::int64_t lfHeight,
                                            const SizingTables& tables) {
    const std::int64_t unitsPerEm = face->units_per_EM;
    const CellUnits cell = cellUnits(face, tables);
    const EmPixels em = emPixels(request, lfHeight, cell, unitsPerEm, pixelGrid, tables.os2);
    // Whole pixels per em, as the platform uses: hinting and embedded bitmaps both need them.
    if (const FT_Error sized =
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(em.width), static_cast<FT_UInt>(em.height));
        sized != 0) {
        return fontFileError(font.file, font.faceIndex, sized);
    }
    sizing.pixelGrid = pixelGrid;
    sizing.pixelWidth = static_cast<int>(em.width);
    sizing.pixelHeight = static_cast<int>(em.height);
    sizing.ascent = static_cast<int>(
        cell.ascent + cell.descent > 0 ? scaleRounded(cell.ascent, em.height, unitsPerEm) : em.height);
    if (em.asked - em.height > 1) {
        sizing.centring = static_cast<int>((em.asked - em.height) / 2);
        sizing.askedPixels = static_cast<int>(em.asked);
        sizing.ascent += sizing.centring;
    }
    placeOnStrike(request, em);
    placeLines(tables, em.height);
    return {};
}

// FreeType draws an embedded strike when one has exactly this size, and the strike was drawn against its
// own ascent, which may differ from the outline's by a row (AR PL UMing at 15 px): place it by that one. A
// slanted glyph comes from the outline and keeps the outline's ascent.
void Rasteriser::Impl::placeOnStrike(const LogFontW& request, const EmPixels& em) {
    sizing.strike = false;
    if (request.lfItalic && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0) {
        return;
    }
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        if ((strike.y_ppem + 32) / 64 == em.height && (strike.x_ppem + 32) / 64 == em.width) {
            sizing.strike = true;
            sizing.ascent = static_cast<int>((face->size->metrics.ascender + 32) / 64);
            return;
        }
    }
}

// The font's own stroke positions: post for the underline, OS/2 for the strike-out, both giving the top
// of the stroke. Fonts without them get a thin line below the base line and one at about half the
// x-height.
void Rasteriser::Impl::placeLines(const SizingTables& tables, std::int64_t ppem) {
    const std::int64_t unitsPerEm = face->units_per_EM;
    const TT_Postscript* post = tables.post;
    const TT_OS2* os2 = tables.os2;
    if (post != nullptr && post->underlineThickness > 0) {
        underline.top = scaleRounded(post->underlinePosition, ppem, unitsPerEm);
        underline.thickness =
            std::max<std::int64_t>(1, scaleRounded(post->underlineThickness, ppem, unitsPerEm));
    } else {
        underline = LineBand{-std::max<std::int64_t>(1, ppem / 10), 1};
    }
    if (os2 != nullptr && os2->yStrikeoutSize > 0) {
        strikeOut.top = scaleRounded(os2->yStrikeoutPosition, ppem, unitsPerEm);
        strikeOut.thickness = std::max<std::int64_t>(1, scaleRounded(os2->yStrikeoutSize, ppem, unitsPerEm));
    } else {
        strikeOut = LineBand{scaleRounded(ppem, 3, 10), underline.thickness};
    }
}

// Bold and italic the face lacks are made by the rasteriser, and the glyphs loaded to suit.
void Rasteriser::Impl::chooseStyle(const LogFontW& request, const SizingTables& tables) {
    const bool faceIsBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0 ||
                            (tables.os2 != nullptr && tables.os2->usWeightClass >= 600);
    sizing.syntheticBold = request.lfWeight >= 600 && !faceIsBold;
    sizing.syntheticOblique = request.lfItalic != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
    // FreeType's own emboldening strength, em / 24, in whole pixels and at least one.
    boldPixels = sizing.syntheticBold ? std::max(1, sizing.pixelHeight / 24) : 0;
    // Hinted for 1-bit output. Embedded bitmaps are used where the face has a strike at exactly this
    // size, except when the glyph must be slanted, which needs the outline.
    loadFlags = FT_LOAD_TARGET_MONO | (sizing.syntheticOblique ? FT_LOAD_NO_BITMAP : 0);
}

// A face with bitmaps only: the strike whose pixels per em are nearest a character height (negative
// lfHeight), or whose line height is nearest a cell height (positive).
void Rasteriser::Impl::sizeBitmapFace(std::int64_t lfHeight) {
    int best = -1;
    std::int64_t bestDistance = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const FT_Bitmap_Size& strike = face->available_sizes[i];
        const std::int64_t distance = lfHeight < 0 ? std::abs((strike.y_ppem + 32) / 64 + lfHeight)
                                                   : std::abs(strike.height - lfHeight);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best >= 0 && FT_Select_Size(face, best) == 0) {
        sizing.pixelWidth = static_cast<int>(face->size->metrics.x_ppem);
        sizing.pixelHeight = static_cast<int>(face->size->metrics.y_ppem);
        sizing.ascent = static_cast<int>((face->size->metrics.ascender + 32) / 64);
        sizing.strike = true;
    } else {
        sizing = FontSizing{};
    }
    underline = LineBand{-1, 1};
    strikeOut = LineBand{scaleRounded(sizing.pixelHeight, 3, 10), 1};
}

// Every size of an enlarged strike grows by its factor.
void Rasteriser::Impl::enlargeSizing(int scale) {
    if (scale <= 1 || sizing.pixelHeight <= 0) {
        return;
    }
    sizing.scale = scale;
    sizing.pixelWidth *= scale;
    sizing.pixelHeight *= scale;
    sizing.ascent *= scale;
    underline = LineBand{underline.top * scale, underline.thickness * scale};
    strikeOut = LineBand{strikeOut.top * scale, strikeOut.thickness * scale};
}

std::optional<Rasteriser::Impl::DrawnGlyph> Rasteriser::Impl::draw(char32_t code) {
    // A glyph drawn before at this font and size, by another rasteriser or by this one.
    const DrawnGlyphs::Glyph* before = reusing ? reused->find(code) : nullptr;
    if (before == nullptr && keeping != nullptr) {
        before = keeping->find(code);
    }
    if (before != nullptr) {
        if (!before->drawn) {
            return std::nullopt;
        }
        return DrawnGlyph{&before->bitmap, before->left, before->top, before->advance};
    }
    const std::optional<DrawnGlyph> drawn = drawWithFreeType(code);
    ++drawnByFreeType;
    if (keeping != nullptr) {
        if (drawn) {
            keeping->add(code, drawn->bitmap, drawn->left, drawn->top, drawn->advance);
        } else {
            keeping->add(code, nullptr, 0, 0, 0);
        }
    }
    return drawn;
}

std::optional<Rasteriser::Impl::DrawnGlyph> Rasteriser::Impl::drawWithFreeType(char32_t code) {
    FT_GlyphSlot slot = renderSlot(code);
    if (slot == nullptr) {
        return std::nullopt;
    }
    const std::int64_t advance = (slot->advance.x + 32) / 64;
    const int scale = sizing.scale;
    if (scale <= 1) {
        return DrawnGlyph{&slot->bitmap, slot->bitmap_left, slot->bitmap_top, advance};
    }
    const FT_Bitmap& source = slot->bitmap;
    enlarged = FT_Bitmap{};
    enlarged.width = source.width * static_cast<unsigned>(scale);
    enlarged.rows = source.rows * static_cast<unsigned>(scale);
    enlarged.pitch = static_cast<int>((enlarged.width + 7) / 8);
    enlarged.pixel_mode = FT_PIXEL_MODE_MONO;
    enlarged.num_grays = 2;
    enlargedDots.assign(static_cast<std::size_t>(enlarged.pitch) * enlarged.rows, 0);
    enlarged.buffer = enlargedDots.data();
    for (unsigned y = 0; y < enlarged.rows; ++y) {
        unsigned char* row =
            enlarged.buffer + static_cast<std::size_t>(y) * static_cast<unsigned>(enlarged.pitch);
        for (unsigned x = 0; x < enlarged.width; ++x) {
            if (source.buffer != nullptr &&
                inkAt(source, x / static_cast<unsigned>(scale), y / static_cast<unsigned>(scale))) {
                row[x >> 3] = static_cast<unsigned char>(row[x >> 3] | (0x80u >> (x & 7)));
            }
        }
    }
    return DrawnGlyph{&enlarged, static_cast<std::int64_t>(slot->bitmap_left) * scale,
                      static_cast<std::int64_t>(slot->bitmap_top) * scale, advance * scale};
}

Rasteriser::Rasteriser() : m_impl(std::make_unique<Impl>()) {}
Rasteriser::~Rasteriser() = default;
Rasteriser::Rasteriser(Rasteriser&& other) noexcept = default;
Rasteriser& Rasteriser::operator=(Rasteriser&& other) noexcept = default;

Result<FontChoice> Rasteriser::selectFont(const LogFontW& logFont) {
    if (m_impl && m_impl->logFont == logFont) {
        return m_impl->font;
    }
    auto choice = mapFontForSize(logFont, requestedPixelsPerEm(logFont.lfHeight));
    if (!choice) {
        if (m_impl) {
            m_impl->closeFace();
        }
        return choice.error();
    }
    if (auto selected = selectFont(logFont, *choice); !selected) {
        return selected.error();
    }
    return *choice;
}

Result<void> Rasteriser::selectFont(const LogFontW& logFont, const FontChoice& choice) {
    if (!m_impl) {
        m_impl = std::make_unique<Impl>();
    }
    Impl& impl = *m_impl;
    if (impl.logFont == logFont && impl.font == choice) {
        return {};
    }
    impl.logFont.reset();
    impl.matchDrawnGlyphs();
    if (auto opened = impl.open(choice); !opened) {
        return opened;
    }
    if (auto sized = impl.size(logFont); !sized) {
        return sized;
    }
    impl.logFont = logFont;
    impl.matchDrawnGlyphs();
    return {};
}

void Rasteriser::keepDrawnGlyphs() {
    if (!m_impl) {
        m_impl = std::make_unique<Impl>();
    }
    m_impl->keepAll = true;
    m_impl->matchDrawnGlyphs();
}

std::shared_ptr<const DrawnGlyphs> Rasteriser::keptGlyphs(const LogFontW& logFont) {
    if (!m_impl) {
        return nullptr;
    }
    // Whichever font they were drawn from: a rasteriser reuses them only on that same font.
    const DrawingKey wanted(FontChoice{}, logFont);
    for (const auto& set : m_impl->kept) {
        if (set->key().logFont == wanted.logFont) {
            return set;
        }
    }
    return nullptr;
}

std::uint64_t Rasteriser::glyphsDrawn() const {
    return m_impl ? m_impl->drawnByFreeType : 0;
}

void Rasteriser::reuseDrawnGlyphs(std::shared_ptr<const DrawnGlyphs> glyphs) {
    if (!m_impl) {
        m_impl = std::make_unique<Impl>();
    }
    m_impl->reused = std::move(glyphs);
    m_impl->matchDrawnGlyphs();
}

const FontChoice* Rasteriser::currentFont() const {
    return m_impl && m_impl->logFont ? &m_impl->font : nullptr;
}

const FontSizing* Rasteriser::currentSizing() const {
    return m_impl && m_impl->logFont ? &m_impl->sizing : nullptr;
}

// Loads and renders one code point at the face's size the way every glyph of a library is rendered.
// Null when the face has no glyph for it or FreeType fails.
FT_GlyphSlot Rasteriser::Impl::renderSlot(char32_t code) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, loadFlags) != 0) {
        return nullptr;
    }
    FT_GlyphSlot slot = face->glyph;
    // A strike may hold a blank bitmap for a character whose outline has ink (AR PL UMing's 11-pixel
    // strike for ⅰ..ⅹ): draw the outline then.
    if (slot->format == FT_GLYPH_FORMAT_BITMAP && FT_IS_SCALABLE(face) && blankBitmap(slot->bitmap)) {
        if (FT_Load_Glyph(face, index, loadFlags | FT_LOAD_NO_BITMAP) != 0) {
            return nullptr;
        }
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours == 0) {
            return nullptr;
        }
    }
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (sizing.syntheticOblique) {
            FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        // The hinter marks outlines of fonts that never ask for dropout control as "ignore dropouts",
        // and the 1-bit rasteriser then loses strokes thinner than a pixel (the top bar of 宀 at 21 px
        // in some faces). Smart dropout control with stubs keeps them, as the platform's rasteriser does.
        slot->outline.flags &= ~FT_OUTLINE_IGNORE_DROPOUTS;
        slot->outline.flags |= FT_OUTLINE_SMART_DROPOUTS | FT_OUTLINE_INCLUDE_STUBS;
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            return nullptr;
        }
    }
    return slot->format == FT_GLYPH_FORMAT_BITMAP ? slot : nullptr;
}

GlyphBitmap Rasteriser::renderGlyph(char16_t code, const GlyphParams& params, unsigned* clipped) {
    if (clipped != nullptr) {
        *clipped = 0;
    }
    GlyphBitmap glyph(params.width, params.height);
    // The character cell starts at the offsets; unless the font asks for clipping at the glyph's edges,
    // nothing is drawn left of or above it.
    const bool glyphEdges = params.logFont.lfClipPrecision == kClipAtGlyphEdges;
    Canvas canvas(glyph, glyphEdges ? 0 : std::max<std::int64_t>(0, params.xOffset),
                  glyphEdges ? 0 : std::max<std::int64_t>(0, params.yOffset));
    if (canvas.empty() || code < 0x20 || isSurrogate(code)) {
        return glyph;
    }
    if (auto selected = selectFont(params.logFont); !selected) {
        return glyph;
    }
    Impl& impl = *m_impl;
    const std::optional<Impl::DrawnGlyph> drawn = impl.draw(code);
    if (!drawn) {
        return glyph;
    }

    const std::int64_t penX = static_cast<std::int64_t>(params.xOffset) + impl.sizing.centring;
    const std::int64_t baseline = static_cast<std::int64_t>(params.yOffset) + impl.sizing.ascent;
    const std::int64_t left = penX + drawn->left;
    const std::int64_t top = baseline - drawn->top;
    if (clipped != nullptr) {
        *clipped = clippedSides(*drawn->bitmap, left, top, impl.boldPixels, canvas.left(), canvas.top(),
                                glyph.width(), glyph.height());
    }
    // A synthetic bold overstrikes the glyph shifted right by one pixel at a time.
    for (int shift = 0; shift <= impl.boldPixels; ++shift) {
        canvas.drawBitmap(*drawn->bitmap, left + shift, top);
    }
    const std::int64_t advance = drawn->advance + impl.boldPixels;
    if (params.logFont.lfUnderline != 0) {
        canvas.fillRect(penX, penX + advance, baseline - impl.underline.top, impl.underline.thickness);
    }
    if (params.logFont.lfStrikeOut != 0) {
        canvas.fillRect(penX, penX + advance, baseline - impl.strikeOut.top, impl.strikeOut.thickness);
    }
    return glyph;
}

GlyphInk Rasteriser::glyphInk(char32_t code, const LogFontW& logFont) {
    GlyphInk ink;
    if (code < 0x20 || !selectFont(logFont)) {
        return ink;
    }
    Impl& impl = *m_impl;
    const std::optional<Impl::DrawnGlyph> drawn = impl.draw(code);
    if (!drawn) {
        return ink;
    }
    const FT_Bitmap& bitmap = *drawn->bitmap;
    if (bitmap.buffer == nullptr) {
        return ink;
    }
    int x0 = static_cast<int>(bitmap.width);
    int x1 = -1;
    int y0 = static_cast<int>(bitmap.rows);
    int y1 = -1;
    for (int y = 0; y < static_cast<int>(bitmap.rows); ++y) {
        for (int x = 0; x < static_cast<int>(bitmap.width); ++x) {
            if (inkAt(bitmap, x, y)) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return ink;
    }
    ink.empty = false;
    ink.left = static_cast<int>(drawn->left) + x0 + impl.sizing.centring;
    ink.right = static_cast<int>(drawn->left) + x1 + 1 + impl.boldPixels + impl.sizing.centring;
    ink.top = -static_cast<int>(drawn->top) + y0;
    ink.bottom = -static_cast<int>(drawn->top) + y1 + 1;
    return ink;
}

std::optional<int> Rasteriser::fontAdvance(char32_t code, const LogFontW& logFont) {
    if (code < 0x20 || !selectFont(logFont)) {
        return std::nullopt;
    }
    // Only the advance is wanted: a space in a strike is a blank bitmap, which draw() would replace by an
    // outline of no contours and so by nothing.
    Impl& impl = *m_impl;
    const FT_UInt index = FT_Get_Char_Index(impl.face, code);
    if (index == 0 || FT_Load_Glyph(impl.face, index, impl.loadFlags) != 0) {
        return std::nullopt;
    }
    const std::int64_t advance =
        (impl.face->glyph->advance.x + 32) / 64 * impl.sizing.scale + impl.boldPixels;
    return static_cast<int>(std::clamp<std::int64_t>(advance, 0, 1 << 16));
}

std::optional<FaceMetrics> Rasteriser::faceMetrics(const LogFontW& logFont) {
    if (!selectFont(logFont)) {
        return std::nullopt;
    }
    FT_Face face = m_impl->face;
    FaceMetrics m;
    m.unitsPerEm = face->units_per_EM;
    m.scalable = FT_IS_SCALABLE(face) && face->units_per_EM > 0;
    m.pixelGrid = m_impl->pixelGrid;
    m.hasIdeographs = FT_Get_Char_Index(face, U'中') != 0;
    if (const auto* os2 = sfntTable<TT_OS2>(face, FT_SFNT_OS2); os2 != nullptr && os2->version != 0xFFFF) {
        m.winAscent = os2->usWinAscent;
        m.winDescent = os2->usWinDescent;
        m.typoAscender = os2->sTypoAscender;
        m.typoDescender = os2->sTypoDescender;
    }
    if (const auto* hhea = sfntTable<TT_HoriHeader>(face, FT_SFNT_HHEA); hhea != nullptr) {
        m.hheaAscender = hhea->Ascender;
        m.hheaDescender = hhea->Descender;
    }
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, TTAG_BASE, 0, nullptr, &length) == 0 && length > 0 && length < (1u << 24)) {
        std::vector<std::uint8_t> base(length);
        if (FT_Load_Sfnt_Table(face, TTAG_BASE, 0, base.data(), &length) == 0) {
            m.baseIdeographic = readBaseIdeographicBox(base, m.unitsPerEm);
        }
    }
    return m;
}

bool writeGlyphRows(std::vector<std::uint8_t>& out, const GlyphBitmap& glyph, const GlyphParams& params) {
    if (glyph.width() != (params.width & 0xFF) || glyph.height() != (params.height & 0xFF)) {
        return false;
    }
    if (params.scanMode != 0) {
        return true;
    }
    const auto bytes = glyph.bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

} // namespace quillet

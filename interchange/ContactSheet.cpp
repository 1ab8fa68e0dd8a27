/*
 * Paints glyphs into a gray image, either as a grid of outlined, labelled cells or as lines of
 * text without gaps. sheetLayout derives the measures of a sheet from the glyph size, scale and
 * cell count; checkSheetSize and renderSheet both use it, so the size tested is the size
 * allocated. Both renderers check the size before they create the image, then paint each dot as a
 * filled square through drawGlyph. saveSheetPng adds the encoding and the writing.
 */
#include "ContactSheet.h"

#include "FileIo.h"
#include "OutputPlan.h"

#include <algorithm>
#include <array>

namespace quillet::interchange {

namespace {

// The hexadecimal digits as 3 × 5 dots, one row per entry, the leftmost dot in bit 2.
constexpr std::array<std::array<std::uint8_t, 5>, 16> kDigits{{
    {7, 5, 5, 5, 7}, // 0
    {2, 6, 2, 2, 7}, // 1
    {7, 1, 7, 4, 7}, // 2
    {7, 1, 7, 1, 7}, // 3
    {5, 5, 7, 1, 1}, // 4
    {7, 4, 7, 1, 7}, // 5
    {7, 4, 7, 5, 7}, // 6
    {7, 1, 2, 2, 2}, // 7
    {7, 5, 7, 5, 7}, // 8
    {7, 5, 7, 1, 7}, // 9
    {2, 5, 7, 5, 5}, // A
    {6, 5, 6, 5, 6}, // B
    {3, 4, 4, 4, 3}, // C
    {6, 5, 5, 5, 6}, // D
    {7, 4, 6, 4, 7}, // E
    {7, 4, 6, 4, 4}, // F
}};

constexpr int kDigitWidth = 3;
constexpr int kDigitHeight = 5;
constexpr int kLabelDigits = 4;
// Four digits and the three dots between them.
constexpr int kLabelDots = kLabelDigits * kDigitWidth + (kLabelDigits - 1);

// Goes by the bitmap's own size, so a glyph larger than the cell the caller laid out would be
// painted over what lies around it.
void drawGlyph(GrayImage& image, const GlyphBitmap& glyph, int left, int top, int scale) {
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            if (glyph.dot(x, y)) {
                image.fill(left + x * scale, top + y * scale, scale, scale, kBlack);
            }
        }
    }
}

void drawLabel(GrayImage& image, std::uint16_t code, int left, int top, int scale) {
    for (int d = 0; d < kLabelDigits; ++d) {
        // The shifts 12, 8, 4, 0 take the most significant digit first: 0x4E00 gives 4, E, 0, 0.
        const auto& digit = kDigits[(code >> (12 - 4 * d)) & 0xF];
        // The extra dot is the space between digits. At scale 2 the digits start at 0, 8, 16 and
        // 24 and end at 30, which is kLabelDots × 2.
        const int digitLeft = left + d * (kDigitWidth + 1) * scale;
        for (int y = 0; y < kDigitHeight; ++y) {
            for (int x = 0; x < kDigitWidth; ++x) {
                // 4 >> x goes from bit 2 to bit 0, so a row of 6 (binary 110) fills the left and
                // middle dots.
                if (digit[static_cast<std::size_t>(y)] & (4 >> x)) {
                    image.fill(digitLeft + x * scale, top + y * scale, scale, scale, kLabelLevel);
                }
            }
        }
    }
}

// Shared by both size checks. The 2^28 in the text repeats kMaxSheetPixels and has to change with
// it.
Error tooLarge() {
    return makeError(ErrorKind::Refused, "图片过大 (超过 2^28 个像素), 请缩小 --scale 或范围");
}

} // namespace

SheetLayout sheetLayout(int glyphWidth, int glyphHeight, int scale, int columns, std::size_t cells) {
    SheetLayout l;
    l.glyphWidth = glyphWidth;
    l.glyphHeight = glyphHeight;
    l.scale = std::max(1, scale);
    l.labelScale = std::max(1, l.scale / 2);
    // A sheet with fewer cells than columns is narrowed to its cells. No cells still give one
    // column, which keeps the divisor below from being zero, and then rows is 0.
    l.columns = std::max(1, std::min<int>(columns, static_cast<int>(std::max<std::size_t>(cells, 1))));
    // Rounds up: 20 cells in 16 columns give (20 + 15) / 16 = 2 rows.
    l.rows = static_cast<int>((cells + static_cast<std::size_t>(l.columns) - 1) /
                              static_cast<std::size_t>(l.columns));
    const int boxWidth = glyphWidth * l.scale + 2;
    const int boxHeight = glyphHeight * l.scale + 2;
    // The wider of outline and label sets the pitch. A glyph 8 dots wide at scale 1 has a box of
    // 10 but a label of 15, so pitchX is 19; a 16 × 16 glyph at scale 4 has a box of 66 and a
    // label of 30, so pitchX is 70 and pitchY is 66 + 2 + 10 + 4 = 82.
    l.pitchX = std::max(boxWidth, kLabelDots * l.labelScale) + 2 * kSheetMargin;
    l.pitchY = boxHeight + kLabelGap + kDigitHeight * l.labelScale + 2 * kSheetMargin;
    l.imageWidth = l.columns * l.pitchX;
    l.imageHeight = l.rows * l.pitchY;
    return l;
}

int SheetLayout::glyphX(std::size_t index) const {
    const int boxWidth = glyphWidth * scale + 2;
    // Centres the box and then steps over its outline: with pitch 70 and box 66 the first glyph
    // starts at 4 / 2 + 1 = 3.
    return static_cast<int>(index % static_cast<std::size_t>(columns)) * pitchX + (pitchX - boxWidth) / 2 + 1;
}

int SheetLayout::glyphY(std::size_t index) const {
    return static_cast<int>(index / static_cast<std::size_t>(columns)) * pitchY + kSheetMargin + 1;
}

int SheetLayout::labelX(std::size_t index) const {
    return static_cast<int>(index % static_cast<std::size_t>(columns)) * pitchX +
           (pitchX - kLabelDots * labelScale) / 2;
}

int SheetLayout::labelY(std::size_t index) const {
    // The 1 is the lower outline. For 16 × 16 at scale 4 this is 3 + 64 + 1 + 2 = 70; the digits
    // end at 80, and the margin fills the pitch of 82.
    return glyphY(index) + glyphHeight * scale + 1 + kLabelGap;
}

Result<void> checkSheetSize(int glyphWidth, int glyphHeight, int scale, int columns, std::size_t cells) {
    const SheetLayout l = sheetLayout(glyphWidth, glyphHeight, scale, columns, cells);
    if (static_cast<std::uint64_t>(l.imageWidth) * static_cast<std::uint64_t>(l.imageHeight) >
        kMaxSheetPixels) {
        return tooLarge();
    }
    return {};
}

Result<void> checkTextPictureSize(std::size_t longestLine, std::size_t lines, int glyphWidth, int glyphHeight,
                                  int scale) {
    const std::uint64_t width =
        longestLine * static_cast<std::uint64_t>(glyphWidth) * static_cast<std::uint64_t>(scale);
    const std::uint64_t height =
        lines * static_cast<std::uint64_t>(glyphHeight) * static_cast<std::uint64_t>(scale);
    // The limits on the single sides are needed too: renderTextLines casts them to int, a product
    // of sides within them cannot wrap 64 bits, and where one side is 0 the product would let any
    // other side through.
    if (width * height > kMaxSheetPixels || width > INT32_MAX || height > INT32_MAX) {
        return tooLarge();
    }
    return {};
}

Result<GrayImage> renderSheet(const std::vector<SheetCell>& cells, int glyphWidth, int glyphHeight, int scale,
                              int columns) {
    if (auto fits = checkSheetSize(glyphWidth, glyphHeight, scale, columns, cells.size()); !fits) {
        return fits.error();
    }
    // From here on the layout's scale counts, not the parameter, because sheetLayout raises it to
    // at least 1.
    const SheetLayout l = sheetLayout(glyphWidth, glyphHeight, scale, columns, cells.size());
    GrayImage image(l.imageWidth, l.imageHeight);
    const int boxWidth = glyphWidth * l.scale + 2;
    const int boxHeight = glyphHeight * l.scale + 2;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int left = l.glyphX(i) - 1;
        const int top = l.glyphY(i) - 1;
        image.fill(left, top, boxWidth, 1, kOutlineLevel);
        image.fill(left, top + boxHeight - 1, boxWidth, 1, kOutlineLevel);
        image.fill(left, top, 1, boxHeight, kOutlineLevel);
        image.fill(left + boxWidth - 1, top, 1, boxHeight, kOutlineLevel);
        drawGlyph(image, cells[i].glyph, l.glyphX(i), l.glyphY(i), l.scale);
        drawLabel(image, cells[i].code, l.labelX(i), l.labelY(i), l.labelScale);
    }
    return image;
}

Result<void> saveSheetPng(const std::filesystem::path& target, const std::vector<SheetCell>& cells,
                          int glyphWidth, int glyphHeight, int scale, int columns,
                          std::span<const PlanInput> inputs) {
    // Rendering and encoding are finished before the file is written, so a failure in either
    // leaves the target untouched.
    auto image = renderSheet(cells, glyphWidth, glyphHeight, scale, columns);
    if (!image) {
        return image.error();
    }
    auto png = encodePng(*image);
    if (!png) {
        return png.error();
    }
    return writeWholeFile(target, *png, inputs);
}

Result<GrayImage> renderTextLines(const std::vector<std::vector<GlyphBitmap>>& lines, int glyphWidth,
                                  int glyphHeight, int scale) {
    std::size_t longest = 0;
    for (const auto& line : lines) {
        longest = std::max(longest, line.size());
    }
    if (auto fits = checkTextPictureSize(longest, lines.size(), glyphWidth, glyphHeight, scale); !fits) {
        return fits.error();
    }
    // The casts rely on the check above. The image is as wide as the longest line; a shorter line
    // leaves the rest of its row unpainted, and an empty line keeps its height.
    GrayImage image(static_cast<int>(longest) * glyphWidth * scale,
                    static_cast<int>(lines.size()) * glyphHeight * scale);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        for (std::size_t i = 0; i < lines[row].size(); ++i) {
            drawGlyph(image, lines[row][i], static_cast<int>(i) * glyphWidth * scale,
                      static_cast<int>(row) * glyphHeight * scale, scale);
        }
    }
    return image;
}

} // namespace quillet::interchange

// The editing commands beyond painting: the history of the dots, whole-glyph transforms, the clipboard's
// text form, copying from the font, the keyboard's cursor and the enlarged grid.

#include "EditorFixture.h"
#include "GlyphClipboard.h"
#include "Rasteriser.h"

// Copying from the font goes through fontconfig, which allocates a few bytes when it initialises and
// never frees them; the leak checker of the sanitizer build is told to look past that one library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace quillet::editor {
namespace {

using GlyphEditingTest = EditorFixture;

// The glyph's rows as a drawing, for readable comparisons.
std::string drawingOf(const GlyphDocument& doc) {
    const GlyphBitmap& glyph = doc.glyph();
    std::string text;
    for (int r = 0; r < glyph.height(); ++r) {
        for (int c = 0; c < glyph.rowStride(); ++c) {
            text += glyph.dot(c, r) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

// An 8 × 3 record with ink at the given (row, column) dots.
std::vector<std::uint8_t> record8x3(std::initializer_list<std::pair<int, int>> dots) {
    std::vector<std::uint8_t> bytes(3, 0);
    for (auto [r, c] : dots) {
        bytes[static_cast<std::size_t>(r)] |= static_cast<std::uint8_t>(0x80 >> c);
    }
    return bytes;
}

TEST_F(GlyphEditingTest, StrokesAndShiftsAreStepsThatUndoAndRedo) {
    ASSERT_TRUE(open(library(16, 16)).ok());
    ASSERT_TRUE(doc.loadGlyph('A').ok());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.modified());
    const std::string empty = drawingOf(doc);

    // One drag over three cells is one step.
    ASSERT_TRUE(grid.press(centreOf(1, 1)).dot);
    grid.drag(centreOf(1, 2));
    grid.drag(centreOf(1, 3));
    grid.release();
    const std::string stroke = drawingOf(doc);
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(doc.canUndo());
    // A press on an ink cell with the ink tool changes nothing and records nothing.
    grid.press(centreOf(1, 1));
    grid.release();

    ASSERT_TRUE(doc.shift(ShiftAxis::X, 1).repaint);
    const std::string shifted = drawingOf(doc);
    EXPECT_EQ(doc.dot(1, 4), true);
    // A refused shift and a step of 0 record nothing.
    EXPECT_TRUE(doc.shift(ShiftAxis::X, 0).repaint);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(drawingOf(doc), stroke);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(drawingOf(doc), empty);
    EXPECT_FALSE(doc.modified()); // back to the glyph as loaded
    EXPECT_FALSE(doc.undo());
    ASSERT_TRUE(doc.redo());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(drawingOf(doc), shifted);
    EXPECT_FALSE(doc.redo());

    // An undo in the middle of a drag leaves the rest of the drag a step of its own.
    grid.press(centreOf(9, 9));
    ASSERT_TRUE(doc.undo()); // the dot at (9, 9)
    grid.drag(centreOf(9, 10));
    grid.release();
    EXPECT_TRUE(doc.dot(9, 10) && !doc.dot(9, 9));
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(drawingOf(doc), shifted);

    // A new step drops what could be redone.
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.transform(GlyphTransform::Invert));
    EXPECT_FALSE(doc.canRedo());
}

TEST_F(GlyphEditingTest, SavingKeepsTheHistoryLoadingStartsANewOne) {
    ASSERT_TRUE(open(library(16, 16)).ok());
    ASSERT_TRUE(doc.loadGlyph('A').ok());
    grid.press(centreOf(0, 0));
    grid.release();
    EXPECT_TRUE(doc.modified());
    ASSERT_TRUE(doc.saveGlyphAt('A').ok());
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(doc.canUndo());
    // Undoing past the save makes the glyph differ from the file again.
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.modified());
    ASSERT_TRUE(doc.redo());
    EXPECT_FALSE(doc.modified());

    grid.press(centreOf(5, 5));
    grid.release();
    ASSERT_TRUE(doc.loadGlyph('B').ok());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.canRedo());
    EXPECT_FALSE(doc.modified());
    // Opening a library starts afresh too.
    grid.press(centreOf(5, 5));
    grid.release();
    ASSERT_TRUE(open(library(16, 16)).ok());
    EXPECT_FALSE(doc.canUndo());
    EXPECT_FALSE(doc.modified());
}

TEST_F(GlyphEditingTest, NothingChangesWithoutALibrary) {
    for (GlyphTransform t : {GlyphTransform::FlipHorizontally, GlyphTransform::FlipVertically,
                             GlyphTransform::Invert, GlyphTransform::Clear}) {
        EXPECT_FALSE(doc.transform(t));
    }
    EXPECT_FALSE(doc.paste(GlyphBitmap(1, 1, std::vector<std::uint8_t>{0xFF})));
    EXPECT_FALSE(grid.toggleAtCursor());
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.canUndo());
    Rasteriser rasteriser;
    EXPECT_EQ(errorOf(doc.copyFromFont(rasteriser, 'A')), kChooseLibrary);
}

// 12 × 3: a row stride of 16, so the flips and inversion must leave the padding columns alone.
TEST_F(GlyphEditingTest, TransformsWorkOnTheGlyphsWidthAndAreSteps) {
    std::vector<std::uint8_t> recordA(6, 0);
    recordA[0] = 0xC0; // row 0: columns 0 and 1
    recordA[3] = 0x08; // row 1: column 12, padding
    ASSERT_TRUE(open(library(12, 3, recordA)).ok());
    ASSERT_TRUE(doc.loadGlyph('A').ok());
    const std::string loaded = "##..............\n............#...\n................\n";
    ASSERT_EQ(drawingOf(doc), loaded);

    const struct {
        GlyphTransform transform;
        std::string after;
    } cases[] = {
        {GlyphTransform::FlipHorizontally, "..........##....\n............#...\n................\n"},
        {GlyphTransform::FlipVertically, "................\n............#...\n##..............\n"},
        {GlyphTransform::Invert, "..##########....\n############....\n############....\n"},
        {GlyphTransform::Clear, "................\n................\n................\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.transform));
        ASSERT_TRUE(doc.transform(c.transform));
        if (c.transform == GlyphTransform::Invert) {
            // Inversion leaves the padding's ink where it was.
            EXPECT_EQ(drawingOf(doc), "..##########....\n#############...\n############....\n");
        } else {
            EXPECT_EQ(drawingOf(doc), c.after);
        }
        EXPECT_TRUE(doc.modified());
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(drawingOf(doc), loaded);
        EXPECT_FALSE(doc.modified());
    }
    // Flipping twice is no change at all; clearing an empty glyph records no step.
    ASSERT_TRUE(doc.transform(GlyphTransform::Clear));
    EXPECT_FALSE(doc.transform(GlyphTransform::Clear));
}

TEST_F(GlyphEditingTest, PasteGoesToTheTopLeftClippedToTheGlyph) {
    ASSERT_TRUE(open(library(8, 3, record8x3({{2, 7}}))).ok());
    ASSERT_TRUE(doc.loadGlyph('A').ok());
    const struct {
        const char* name;
        std::string text;
        std::string after;
    } cases[] = {
        // Smaller: the rest of the glyph is empty.
        {"smaller", "U+0042 B\n#.\n.#\n", "#.......\n.#......\n........\n"},
        // Larger: clipped to 8 × 3.
        {"larger", "##########\n.........#\n#.........\n#.........\n", "########\n........\n#.......\n"},
        // The same size, padding bar and Windows line ends.
        {"same size", "#......#\r\n........\r\n.......#\r\n\r\n", "#......#\n........\n.......#\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = readClipboardDrawing(c.text);
        ASSERT_TRUE(image.ok()) << image.error().message;
        ASSERT_TRUE(doc.paste(*image));
        EXPECT_EQ(drawingOf(doc), c.after);
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(drawingOf(doc), "........\n........\n.......#\n");
    }
}

TEST_F(GlyphEditingTest, ClipboardTextRoundTripsWithPadding) {
    std::vector<std::uint8_t> recordA(6, 0);
    recordA[0] = 0x80;
    recordA[3] = 0x01; // row 1, column 15: padding
    ASSERT_TRUE(open(library(12, 3, recordA)).ok());
    ASSERT_TRUE(doc.loadGlyph('A').ok());
    const std::string text = clipboardText(doc.glyph(), 'A');
    EXPECT_EQ(text, "U+0041 A\n#...........|....\n............|...#\n............|....\n");
    auto image = readClipboardDrawing(text);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(*image, doc.glyph());
    // Pasted over a cleared glyph it brings the padding back.
    ASSERT_TRUE(doc.transform(GlyphTransform::Clear));
    ASSERT_TRUE(doc.paste(*image));
    EXPECT_FALSE(doc.modified());
}

TEST(ClipboardDrawingTest, RefusesWhatIsNoDrawing) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "剪贴板中不是点阵: 没有点阵行"},
        {"U+0041 A\n\n\n", "剪贴板中不是点阵: 没有点阵行"},
        {"hello\n", "剪贴板中不是点阵: 第 1 行: 只能用 '#' (有点) 和 '.' (无点)"},
        {"##\n#\n", "剪贴板中不是点阵: 第 2 行: 应有 2 列、8 列或 2 列 + '|' + 6 列, 实有 1 个字符"},
        {std::string(256, '#') + "\n", "剪贴板中不是点阵: 点阵应为 1 到 255 列、1 到 255 行"},
        {std::string((1 << 20) + 1, '#'), "剪贴板中不是点阵: 文本过长"},
    };
    for (const auto& c : cases) {
        auto image = readClipboardDrawing(c.text);
        ASSERT_FALSE(image.ok()) << c.text.substr(0, 40);
        EXPECT_EQ(image.error().kind, ErrorKind::Invalid);
        EXPECT_EQ(image.error().message, c.message);
    }
}

// "Copy from the font" gives what generation writes: the rasteriser's glyph with the header's params.
TEST_F(GlyphEditingTest, CopyFromTheFontRendersWithTheHeadersParameters) {
    ASSERT_TRUE(open(library(24, 24)).ok());
    ASSERT_TRUE(doc.loadGlyph('A').ok());
    Rasteriser rasteriser;
    auto copied = doc.copyFromFont(rasteriser, u'字');
    ASSERT_TRUE(copied.ok()) << copied.error().message;
    EXPECT_TRUE(*copied);
    Rasteriser generation;
    const GlyphBitmap expected = generation.renderGlyph(u'字', doc.header().params);
    ASSERT_FALSE(expected.isBlank());
    const std::vector<std::uint8_t> record(expected.bytes().begin(), expected.bytes().end());
    EXPECT_EQ(recordOf(doc), record);
    EXPECT_TRUE(doc.modified());
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.modified());
}

TEST_F(GlyphEditingTest, CursorMovesOverTheGlyphAndSpaceTogglesOneStep) {
    ASSERT_TRUE(open(library(12, 3)).ok());
    EXPECT_EQ(grid.cursor(), (DotPosition{0, 0}));
    grid.moveCursor(-1, -1);
    EXPECT_EQ(grid.cursor(), (DotPosition{0, 0}));
    grid.moveCursor(5, 20); // clamped to the glyph, not its padding
    EXPECT_EQ(grid.cursor(), (DotPosition{2, 11}));
    auto change = grid.toggleAtCursor();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->dot, (DotPosition{2, 11}));
    EXPECT_TRUE(change->ink);
    EXPECT_EQ(change->cell, grid.grid().cellFill({2, 11}));
    EXPECT_TRUE(doc.dot(2, 11));
    ASSERT_TRUE(grid.toggleAtCursor());
    EXPECT_FALSE(doc.dot(2, 11));
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.dot(2, 11));

    // The cursor is framed only while shown; a press moves it to the dot pressed.
    EXPECT_FALSE(grid.picture().cursor);
    grid.setCursorShown(true);
    grid.press(centreOf(1, 4));
    grid.release();
    EXPECT_EQ(grid.cursor(), (DotPosition{1, 4}));
    EXPECT_EQ(grid.picture().cursor, grid.grid().cellFill({1, 4}));
}

TEST_F(GlyphEditingTest, ZoomKeepsTheGridArithmeticAndMapsTheEnlargedGrid) {
    ASSERT_TRUE(open(library(64, 64)).ok());
    const DotGrid before = grid.grid();
    EXPECT_EQ(before.cellSize(), 4U);
    EXPECT_EQ(grid.zoom(), 1);
    EXPECT_EQ(grid.maxZoom(), 16);
    EXPECT_FALSE(grid.setZoom(0));
    EXPECT_TRUE(grid.setZoom(4));
    EXPECT_TRUE(grid.setZoom(99));
    EXPECT_EQ(grid.zoom(), 16);
    ASSERT_TRUE(grid.setZoom(4));
    // The page's grid is untouched; the picture leaves the grid to the enlarged view.
    EXPECT_EQ(grid.grid().cellSize(), 4U);
    EXPECT_EQ(grid.grid().gridRect(), before.gridRect());
    EXPECT_TRUE(grid.picture().zoomed);
    EXPECT_TRUE(grid.picture().inkCells.empty());

    EXPECT_EQ(grid.zoomedCellSize(), 16U);
    EXPECT_EQ(grid.zoomedExtent(), (GridPoint{64 * 16 + 1, 64 * 16 + 1}));
    const struct {
        GridPoint point;
        std::optional<DotPosition> dot;
    } cases[] = {
        {{1, 1}, DotPosition{0, 0}},   {{16, 16}, DotPosition{0, 0}}, // on the lines: left, above
        {{17, 16}, DotPosition{0, 1}}, {{1023, 1023}, DotPosition{63, 63}}, {{0, 5}, std::nullopt},
        {{1024, 5}, std::nullopt},     {{5, 1024}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid.zoomedDotAt(c.point), c.dot) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(grid.zoomedCellFill({1, 2}), (GridRect{33, 17, 48, 32}));

    // A stroke on the enlarged grid is one step, painted with the tool.
    ASSERT_TRUE(grid.pressDot({3, 3}));
    ASSERT_TRUE(grid.dragDot({3, 4}));
    grid.release();
    EXPECT_FALSE(grid.dragDot({3, 5}));
    EXPECT_TRUE(doc.dot(3, 3) && doc.dot(3, 4));
    // The enlarged grid's picture: the outline, a line per row and column, the ink in enlarged cells.
    const GridPicture zoomed = grid.zoomedPicture();
    EXPECT_FALSE(zoomed.zoomed);
    EXPECT_EQ(zoomed.interior, (GridRect{0, 0, 64 * 16 + 1, 64 * 16 + 1}));
    EXPECT_EQ(zoomed.grid, (GridRect{0, 0, 64 * 16 + 1, 64 * 16 + 1}));
    ASSERT_EQ(zoomed.lines.size(), 128U);
    EXPECT_EQ(zoomed.lines[1], (GridLine{{0, 16}, {1024, 16}}));
    EXPECT_EQ(zoomed.lines[64 + 1], (GridLine{{16, 0}, {16, 1024}}));
    EXPECT_EQ(zoomed.inkCells,
              (std::vector<GridRect>{grid.zoomedCellFill({3, 3}), grid.zoomedCellFill({3, 4})}));
    EXPECT_FALSE(zoomed.cursor);
    grid.setCursorShown(true);
    EXPECT_EQ(grid.zoomedPicture().cursor, grid.zoomedCellFill(grid.cursor()));
    grid.setCursorShown(false);
    // By point on the enlarged grid, as the view hands the mouse on.
    ASSERT_TRUE(grid.pressZoomed({5 * 16 + 8, 5 * 16 + 8}));
    EXPECT_FALSE(grid.dragZoomed({0, 5}));
    grid.release();
    EXPECT_TRUE(doc.dot(5, 5));
    ASSERT_TRUE(doc.undo());
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.dot(3, 3) || doc.dot(3, 4));

    // A smaller glyph reopened at this zoom keeps it only as far as its cells allow.
    ASSERT_TRUE(open(library(16, 16)).ok());
    EXPECT_EQ(grid.grid().cellSize(), 16U);
    EXPECT_EQ(grid.zoom(), 4);
    ASSERT_TRUE(open(library(8, 8)).ok()); // cells of 32
    EXPECT_EQ(grid.zoom(), 2);
}

} // namespace
} // namespace quillet::editor

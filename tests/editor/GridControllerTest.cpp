/*
 * Drives the grid controller with presses, drags and releases, and checks both what each call
 * returns and what it leaves behind in the grid, the picture and the document. A press first
 * selects a tool on a swatch or lands on a cell; the tool then decides whether cells gain or lose
 * ink. GoogleTest builds a new fixture for each test, so tool and dots never carry over.
 */
#include "EditorFixture.h"

namespace quillet::editor {
namespace {

using GridControllerTest = EditorFixture;

TEST_F(GridControllerTest, PressWithoutALibraryAsksForOneInTheWholeColumnBand) {
    const GridRect g = grid.grid().gridRect(); // 24 × 24 cells of 10
    // Only x has to lie within the grid: y = 0 and y = 999 get the same answer as a point inside.
    for (GridPoint p :
         {GridPoint{g.left + 1, g.top + 1}, GridPoint{g.left + 1, 0}, GridPoint{g.right - 1, 999}}) {
        PressOutcome outcome = grid.press(p);
        EXPECT_EQ(outcome.error, kChooseLibrary);
        EXPECT_FALSE(outcome.passOn);
        EXPECT_FALSE(outcome.dot);
    }
    PressOutcome outside = grid.press({g.right + 5, g.top + 5});
    EXPECT_FALSE(outside.error);
    EXPECT_TRUE(outside.passOn);
}

TEST_F(GridControllerTest, SwatchesPickTheTool) {
    PressOutcome grey = grid.press({kGreySwatch.left + 1, kGreySwatch.top + 1});
    EXPECT_TRUE(grid.grid().eraseTool());
    // Both swatches come back, grey first, so the old selection's frame is painted over:
    // unselected black is framed in black, unselected grey in white.
    EXPECT_EQ(grey.swatchMarks, (std::vector<SwatchMark>{markSwatch(kGreySwatch, kSwatchGrey, kSelectionRed),
                                                         markSwatch(kBlackSwatch, kBlack, kBlack)}));
    EXPECT_EQ(grid.picture().framedSwatch, Swatch::Grey);

    PressOutcome black = grid.press({kBlackSwatch.left + 1, kBlackSwatch.bottom - 1});
    EXPECT_FALSE(grid.grid().eraseTool());
    EXPECT_EQ(black.swatchMarks, (std::vector<SwatchMark>{markSwatch(kGreySwatch, kSwatchGrey, kWhite),
                                                          markSwatch(kBlackSwatch, kBlack, kSelectionRed)}));
    EXPECT_EQ(grid.picture().swatchMark, markSwatch(kBlackSwatch, kBlack, kSelectionRed));

    // On the swatch's edge the press misses it.
    grid.press({kGreySwatch.left, kGreySwatch.top + 5});
    // Black was selected just before, so a hit on grey would have turned this true.
    EXPECT_FALSE(grid.grid().eraseTool());
}

TEST_F(GridControllerTest, PressAndDragPaintOrEraseCells) {
    ASSERT_TRUE(open(library(16, 16)).ok());
    const GridRect g = grid.grid().gridRect(); // cells of 16

    PressOutcome pressed = grid.press({g.left + 16, g.top + 16}); // on the lines: the cell left and above
    ASSERT_TRUE(pressed.dot);
    EXPECT_TRUE(pressed.captureMouse);
    EXPECT_EQ(*pressed.dot,
              (DotChange{{0, 0}, true, {g.left + 1, g.top + 1, g.left + 16, g.top + 16}, kBlack}));
    EXPECT_TRUE(doc.dot(0, 0));

    EXPECT_TRUE(grid.drag(centreOf(0, 1)));
    // Leaving the grid does not end the drag; only release() does, after which even a valid cell
    // is refused.
    EXPECT_FALSE(grid.drag({g.right, g.top + 5})); // outside changes nothing
    EXPECT_TRUE(grid.drag(centreOf(0, 2)));        // back inside, still dragging
    grid.release();
    EXPECT_FALSE(grid.drag(centreOf(0, 3)));
    EXPECT_FALSE(doc.dot(0, 3));
    EXPECT_TRUE(doc.dot(0, 1) && doc.dot(0, 2));

    // A press on the grid's edge sets nothing.
    PressOutcome edge = grid.press({g.left, g.top + 5});
    EXPECT_FALSE(edge.dot);
    EXPECT_FALSE(edge.captureMouse);

    // Cell (0, 1) got its ink from the drag above, so the erasing press has a dot to clear.
    grid.press({kGreySwatch.left + 2, kGreySwatch.top + 2});
    PressOutcome erased = grid.press(centreOf(0, 1));
    ASSERT_TRUE(erased.dot);
    EXPECT_FALSE(erased.dot->ink);
    EXPECT_EQ(erased.dot->colour, kWhite);
    EXPECT_FALSE(doc.dot(0, 1));
    grid.press(centreOf(0, 1)); // erasing twice keeps it erased: the mouse never toggles
    EXPECT_FALSE(doc.dot(0, 1));
}

TEST_F(GridControllerTest, PictureBeforeALibraryIsAnEmptyGrid) {
    GridPicture picture = grid.picture();
    EXPECT_EQ(picture.interior, groupBoxInterior(kGroupBox));
    EXPECT_EQ(picture.grid.width(), 240);
    // 24 columns plus 24 rows; counting both borders each way would give 50.
    EXPECT_EQ(picture.lines.size(), 48u);
    EXPECT_TRUE(picture.inkCells.empty());
    EXPECT_EQ(picture.framedSwatch, Swatch::Black);
    EXPECT_FALSE(doc.shift(ShiftAxis::X, 0).repaint);
}

} // namespace
} // namespace quillet::editor

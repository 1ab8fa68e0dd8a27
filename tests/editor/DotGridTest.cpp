/*
 * Checks the geometry of the dot editor's grid without drawing anything. A group box passed to
 * setLayout fixes the interior, the cell size and margin place the grid inside it, and points,
 * fills and lines are then worked out from that rectangle. Setting the grid's dimensions and
 * computing its cell size are separate calls, so a test that makes only the first keeps cells of
 * 10.
 */
#include "DotGrid.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

// A group box whose interior starts at (102, 209).
constexpr GridRect kGroupBox{100, 200, 400, 500};

TEST(DotGridTest, StartsWithTwentyFourCellsOfTen) {
    DotGrid grid;
    grid.setLayout(kGroupBox, {}, {});
    // The interior is the box inset by 2 on the left, right and bottom and by 9 at the top; the
    // margin of 8 then puts the grid at (110, 217).
    EXPECT_EQ(grid.interior(), (GridRect{102, 209, 398, 498}));
    EXPECT_EQ(grid.cellSize(), 10u);
    EXPECT_EQ(grid.gridMargin(), 8);
    EXPECT_EQ(grid.gridRect(), (GridRect{110, 217, 350, 457}));
    EXPECT_FALSE(grid.eraseTool());
}

// The cell is 256 divided by the smaller side, rounded down, and the margin is half of what
// remains. For 12 by 12 that is 21, with (256 - 252) / 2 = 2. The longer side isn't limited: 64 by
// 7 gets cells of 36 and a grid 64 * 36 = 2304 wide, far past the interior.
TEST(DotGridTest, CellSizeAndMarginFromTheSmallerSide) {
    struct Case {
        int width, height;
        unsigned cell;
        int margin;
        GridRect rect; // from the interior's corner (102, 209)
    };
    const Case cases[] = {
        {24, 24, 10, 8, {110, 217, 350, 457}},  {16, 16, 16, 0, {102, 209, 358, 465}},
        {12, 12, 21, 2, {104, 211, 356, 463}},  {16, 32, 16, 0, {102, 209, 358, 721}}, // 256 wide, 512 high
        {1, 1, 256, 0, {102, 209, 358, 465}},   {64, 7, 36, 2, {104, 211, 2408, 463}},
        {255, 255, 1, 0, {102, 209, 357, 464}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        DotGrid grid;
        grid.setLayout(kGroupBox, {}, {});
        grid.setGridSize(c.width, c.height);
        grid.computeCellSize(c.width, c.height);
        EXPECT_EQ(grid.cellSize(), c.cell);
        EXPECT_EQ(grid.gridMargin(), c.margin);
        EXPECT_EQ(grid.gridRect(), c.rect);
    }
}

// Both calls must return without dividing by zero and leave the starting values in place.
TEST(DotGridTest, ZeroSideLeavesTheCellSizeAlone) {
    DotGrid grid;
    grid.computeCellSize(0, 16);
    grid.computeCellSize(16, 256); // only the low 8 bits count: 0
    EXPECT_EQ(grid.cellSize(), 10u);
    EXPECT_EQ(grid.gridMargin(), 8);
}

// DotPosition is row first, then column. With cells of 10, an x offset of 10 is still column 0 and
// 11 is column 1, as (offset - 1) / 10 gives.
TEST(DotGridTest, PointsOnLinesBelongToTheCellLeftAndAbove) {
    DotGrid grid;
    grid.setLayout(kGroupBox, {}, {});
    const GridRect& g = grid.gridRect(); // 110..350 × 217..457, cells of 10
    struct Case {
        GridPoint point;
        std::optional<DotPosition> dot;
    };
    const Case cases[] = {
        {{g.left + 1, g.top + 1}, DotPosition{0, 0}},
        {{g.left + 10, g.top + 10}, DotPosition{0, 0}}, // on the lines right of and below cell (0, 0)
        {{g.left + 11, g.top + 10}, DotPosition{0, 1}},
        {{g.left + 10, g.top + 11}, DotPosition{1, 0}},
        {{g.right - 1, g.bottom - 1}, DotPosition{23, 23}},
        {{g.left, g.top + 5}, std::nullopt}, // the edges are outside
        {{g.right, g.top + 5}, std::nullopt},
        {{g.left + 5, g.top}, std::nullopt},
        {{g.left + 5, g.bottom}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid.dotAt(c.point), c.dot) << c.point.x << "," << c.point.y;
    }
    // The band tests x alone: y = 0 is far above the grid and still passes, while the right edge
    // fails at a y inside it.
    EXPECT_TRUE(grid.inColumnBand({g.left + 1, 0}));
    EXPECT_FALSE(grid.inColumnBand({g.right, g.top + 1}));
}

TEST(DotGridTest, CellsAndLines) {
    DotGrid grid;
    grid.setLayout(kGroupBox, {}, {});
    grid.setGridSize(3, 2);
    const GridRect& g = grid.gridRect();
    // The fill keeps the cell's top and left lines and reaches the next cell's lines.
    EXPECT_EQ(grid.cellFillAt(g.left, g.top), (GridRect{g.left + 1, g.top + 1, g.left + 10, g.top + 10}));
    // Row 1, column 2 starts at offsets (20, 10), and the fill begins one pixel further in.
    EXPECT_EQ(grid.cellFill({1, 2}), (GridRect{g.left + 21, g.top + 11, g.left + 30, g.top + 20}));
    // A padding column lies beyond the right edge.
    EXPECT_EQ(grid.cellFill({0, 3}).left, g.right + 1);

    // Order matters in this comparison: horizontal lines from the top, then vertical ones from the
    // left. The closing lines at left + 30 and top + 20 aren't in the list.
    const std::vector<GridLine> expected = {
        {{g.left, g.top}, {g.left + 30, g.top}},           {{g.left, g.top + 10}, {g.left + 30, g.top + 10}},
        {{g.left, g.top}, {g.left, g.top + 20}},           {{g.left + 10, g.top}, {g.left + 10, g.top + 20}},
        {{g.left + 20, g.top}, {g.left + 20, g.top + 20}},
    };
    EXPECT_EQ(grid.gridLines(), expected);
}

TEST(DotGridTest, SwatchMarkIsATwoPixelFrame) {
    const SwatchMark mark = markSwatch({10, 20, 40, 50}, kSwatchGrey, kSelectionRed);
    // The frame grows the swatch by 2 on each side, while the fill keeps the swatch's own
    // rectangle.
    EXPECT_EQ(mark.frame, (GridRect{8, 18, 42, 52}));
    EXPECT_EQ(mark.frameColour, kSelectionRed);
    EXPECT_EQ(mark.fill, (GridRect{10, 20, 40, 50}));
    EXPECT_EQ(mark.fillColour, kSwatchGrey);
}

} // namespace
} // namespace quillet::editor

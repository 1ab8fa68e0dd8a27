#pragma once

// The arithmetic of the enlarged dot grid: cell size and margin, where the grid lies inside its group
// box, which dot a point falls on, and the rectangles the page fills. Everything is in page client
// pixels and nothing here draws, so all of it can be checked without a window.

#include <cstdint>
#include <optional>
#include <vector>

namespace quillet::editor {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kInteriorBlue{108, 197, 249}; // the group box interior behind the grid
inline constexpr Rgb kLineGreen{87, 119, 39};      // the grid lines
inline constexpr Rgb kSwatchGrey{192, 192, 192};   // the erase swatch
inline constexpr Rgb kSelectionRed{255, 0, 0};     // the frame of the selected swatch
inline constexpr Rgb kBlack{0, 0, 0};              // ink cells, the ink swatch, the grid outline
inline constexpr Rgb kWhite{255, 255, 255};        // empty cells, the grid background

struct GridPoint {
    int x = 0;
    int y = 0;

    bool operator==(const GridPoint&) const = default;
};

// A rectangle whose right and bottom edges lie one pixel past its last column and row.
struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // Strictly inside: a point on an edge is outside. Every hit test of the page uses this.
    bool containsStrictly(GridPoint p) const {
        return left < p.x && p.x < right && top < p.y && p.y < bottom;
    }
    GridRect enlarged(int by) const { return {left - by, top - by, right + by, bottom + by}; }

    bool operator==(const GridRect&) const = default;
};

// A one-pixel line from `from` to `to`; the end point itself is not drawn.
struct GridLine {
    GridPoint from;
    GridPoint to;

    bool operator==(const GridLine&) const = default;
};

struct DotPosition {
    int row = 0;
    int column = 0;

    bool operator==(const DotPosition&) const = default;
};

// A swatch mark: frame is filled first, then fill over it, so what stays visible of frameColour is a
// two-pixel border around the swatch.
struct SwatchMark {
    GridRect frame;
    Rgb frameColour;
    GridRect fill;
    Rgb fillColour;

    bool operator==(const SwatchMark&) const = default;
};

SwatchMark markSwatch(GridRect swatch, Rgb fillColour, Rgb frameColour);

// The interior of the grid's group box: the frame and its caption line left out.
GridRect groupBoxInterior(GridRect groupBox);

// The grid's geometry and the mouse tool. The grid starts m_gridMargin pixels right of and below the
// interior's top-left corner and has m_gridCols × m_gridRows cells of m_cellSize pixels, each cell's
// left and top grid line included; m_gridRect always matches those values.
class DotGrid {
public:
    static constexpr std::uint8_t kInitialCells = 24;
    static constexpr unsigned kInitialCellSize = 10;
    static constexpr std::uint8_t kInitialMargin = 8;
    // The smaller side of the grid is at most this long.
    static constexpr unsigned kGridSpan = 256;

    // The page's layout, in client pixels: the group box whose interior's corner anchors the grid, and
    // the two swatches the mouse picks the tool from. Set once the page's controls are placed. A page
    // stretched beyond its template has a larger group box than the grid was laid out for; inset moves
    // the grid's anchor into the box by half the growth, so that the grid stays centred in it.
    void setLayout(GridRect groupBox, GridRect greySwatch, GridRect blackSwatch, GridPoint inset = {});
    // Cell size and margin from the smaller of the low 8 bits of width and height. A zero side gives no
    // cell size at all and leaves both unchanged (a library with a zero side is never opened).
    void computeCellSize(int width, int height);
    // The number of cells painted: the low 8 bits of the glyph's width and height.
    void setGridSize(int cols, int rows);

    // The outline and the grid lines: one horizontal line per row and one vertical line per column at
    // the cells' top and left edges; the right and bottom edges are the outline.
    std::vector<GridLine> gridLines() const;

    // The fill of the cell whose top-left grid corner is (x, y): the lines at its top and left stay,
    // while in the last column and row the fill covers the outline pixel.
    GridRect cellFillAt(int x, int y) const;
    // The same for a dot; dots in padding columns lie to the right of the painted grid.
    GridRect cellFill(DotPosition dot) const;

    // The dot under a point strictly inside the grid. A point on a vertical line belongs to the cell on
    // its left, a point on a horizontal line to the cell above.
    std::optional<DotPosition> dotAt(GridPoint p) const;
    // Between the grid's left and right edges, at any height: the band where a press without a library
    // is answered with a message.
    bool inColumnBand(GridPoint p) const { return m_gridRect.left < p.x && p.x < m_gridRect.right; }

    std::uint8_t gridCols() const { return m_gridCols; }
    std::uint8_t gridRows() const { return m_gridRows; }
    unsigned cellSize() const { return m_cellSize; }
    std::uint8_t gridMargin() const { return m_gridMargin; }
    const GridRect& gridRect() const { return m_gridRect; }
    const GridRect& interior() const { return m_interior; }
    const GridRect& greySwatch() const { return m_greySwatch; }
    const GridRect& blackSwatch() const { return m_blackSwatch; }

    // The mouse tool: erase (the grey swatch) or ink (the black swatch, the initial choice).
    bool eraseTool() const { return m_eraseTool; }
    void setEraseTool(bool erase) { m_eraseTool = erase; }
    // True from a press inside the grid until the button is released.
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }

private:
    void placeGrid();

    std::uint8_t m_gridCols = kInitialCells;
    std::uint8_t m_gridRows = kInitialCells;
    unsigned m_cellSize = kInitialCellSize; // 1..256, grid line included
    std::uint8_t m_gridMargin = kInitialMargin;
    GridRect m_interior;
    GridPoint m_inset;
    GridRect m_gridRect;
    GridRect m_greySwatch;
    GridRect m_blackSwatch;
    bool m_eraseTool = false;
    bool m_dragging = false;
};

} // namespace quillet::editor

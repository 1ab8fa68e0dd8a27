/*
 * Drives EditorDocument through its public calls, with library files written into a temporary
 * directory of the test's own. A typical test builds the bytes of a library, opens it, changes
 * dots by loading, painting or shifting, and then checks the returned outcome together with the
 * dots, the grid or the bytes on disk. A new document has no library, so tests that edit open one
 * first, and others check what the commands answer without one. Outcomes only report what the
 * caller has to do, such as repaint or reset the steppers; the document's own state is checked
 * separately.
 */
#include "EditorDocument.h"
#include "Messages.h"
#include "TestFiles.h"
#include "TestLibrary.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

using test::makeLibrary;
using test::putRecord;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

constexpr GridRect kGroupBox{352, 14, 612, 281};
constexpr GridRect kBlackSwatch{358, 289, 393, 318};
constexpr GridRect kGreySwatch{409, 289, 444, 318};

const EditorMessage kChooseLibrary{msg::kChooseLibrary, MessageForm::TitleWarning};
const EditorMessage kNotALibrary{quillet::msg::kNotALibrary, MessageForm::TitlePlain};
const EditorMessage kSaved{quillet::msg::kSaveSucceeded, MessageForm::TitleWarning};
const EditorMessage kInvalidSave{quillet::msg::kInvalidSave, MessageForm::InfoError};

class EditorDocumentTest : public ::testing::Test {
protected:
    // setLayout takes the grey swatch before the black one, the reverse of the order of the
    // constants above. All three arguments are GridRect, so a swap would compile and show only as
    // the wrong tool in the swatch tests.
    EditorDocumentTest() { doc.grid().setLayout(kGroupBox, kGreySwatch, kBlackSwatch); }

    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        writeBytes(dir / name, bytes);
        return dir / name;
    }
    // A library of width × height whose record for 'A' is the given bytes.
    std::filesystem::path library(int width, int height, const std::vector<std::uint8_t>& recordA = {}) {
        std::vector<std::uint8_t> bytes = makeLibrary(width, height);
        if (!recordA.empty()) {
            putRecord(bytes, width, height, 'A', recordA);
        }
        // The name is fixed, so a second call within a test gives the same path as the first.
        return write("lib.bin", bytes);
    }
    // Worked out from the grid as it stands now, so call it after opening the library, whose size
    // sets the cell size. For a 16 × 16 glyph the grid starts at (354, 23) with cells of 16, and
    // row 0, column 1 gives (354 + 16 + 8, 23 + 8) = (378, 31).
    GridPoint centreOf(int row, int column) const {
        const GridRect& g = doc.grid().gridRect();
        const int cell = static_cast<int>(doc.grid().cellSize());
        return {g.left + column * cell + cell / 2, g.top + row * cell + cell / 2};
    }

    // Declared before doc, so it is destroyed after it and the directory outlasts the document
    // that points into it.
    TempDir dir;
    EditorDocument doc;
};

TEST_F(EditorDocumentTest, OpenTakesTheHeaderAndClearsTheGlyph) {
    std::vector<std::uint8_t> record(32, 0xFF);
    auto path = library(16, 16, record);
    ASSERT_TRUE(doc.openLibrary(path).opened());
    // Inks the glyph first; without this the check for empty dots after the second open would pass
    // even if opening cleared nothing.
    ASSERT_TRUE(doc.loadGlyph('A').repaint);

    OpenOutcome outcome = doc.openLibrary(path);
    ASSERT_TRUE(outcome.opened());
    EXPECT_EQ(outcome.infoLabel, "UNICODE:宋体 [宽高:16X16]");
    EXPECT_TRUE(doc.libraryOpen());
    EXPECT_EQ(doc.libraryPath(), path);
    EXPECT_EQ(doc.grid().gridCols(), 16);
    EXPECT_EQ(doc.grid().cellSize(), 16u);
    // 16 cells of 16 make 256 in both directions: 610 - 354 and 279 - 23.
    EXPECT_EQ(doc.grid().gridRect(), (GridRect{354, 23, 610, 279}));
    EXPECT_TRUE(std::all_of(doc.dots().begin(), doc.dots().end(), [](std::uint8_t d) { return d == 0; }));
}

TEST_F(EditorDocumentTest, RefusedOpenClosesTheLibraryButKeepsWhatIsShown) {
    std::vector<std::uint8_t> badGeometry = makeLibrary(16, 16, 1);
    badGeometry[20] = 3; // bytesPerRow 3 for width 16
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        EditorMessage message;
    };
    const Case cases[] = {
        {"empty", {}, kNotALibrary},
        {"one byte", {'U'}, kNotALibrary},
        {"not UN", {'X', 'N', 0, 0}, kNotALibrary},
        {"width 0", makeLibrary(0, 16, 1), kNotALibrary},
        {"height 0", makeLibrary(16, 0, 1), kNotALibrary},
        {"geometry", badGeometry, kNotALibrary},
    };
    // Two bytes a row for 12 rows make 24, and 0x80 in each inks columns 0 and 8 of every row.
    // That gives dot (0, 0) something to show after the refused open.
    auto good = library(12, 12, std::vector<std::uint8_t>(24, 0x80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so that nothing left over from one refusal can hide a
        // failure in the next.
        EditorDocument d;
        ASSERT_TRUE(d.openLibrary(good).opened());
        ASSERT_TRUE(d.loadGlyph('A').repaint);
        const LibraryHeader header = d.header();
        const GridRect rect = d.grid().gridRect();

        EXPECT_EQ(d.openLibrary(write("bad.bin", c.bytes)).message, c.message);
        EXPECT_FALSE(d.libraryOpen());
        // Header, path, grid and dots still describe the last good library although it is closed.
        // Callers must ask libraryOpen() and not infer an open library from a path or header.
        EXPECT_EQ(d.header(), header);
        EXPECT_EQ(d.libraryPath(), good);
        EXPECT_EQ(d.grid().gridRect(), rect);
        EXPECT_TRUE(d.dot(0, 0));
        EXPECT_FALSE(d.loadGlyph('B').repaint);
        EXPECT_EQ(d.saveGlyph(u"A").message, kChooseLibrary);
        EXPECT_FALSE(d.shift(ShiftAxis::X, 1).repaint);
    }
}

TEST_F(EditorDocumentTest, MissingFileIsAFileError) {
    OpenOutcome outcome = doc.openLibrary(dir / "missing.bin");
    ASSERT_FALSE(outcome.opened());
    EXPECT_TRUE(outcome.message->fileError);
    EXPECT_NE(outcome.message->text.find("missing.bin"), std::string::npos);
    EXPECT_FALSE(doc.libraryOpen());
}

TEST_F(EditorDocumentTest, LoadUnpacksRowsWithTheirPaddingColumns) {
    // 12 wide: two bytes a row, columns 12..15 are padding.
    std::vector<std::uint8_t> record(24, 0);
    record[0] = 0x80;  // row 0, column 0
    record[3] = 0x01;  // row 1, column 15 (padding)
    record[23] = 0x10; // row 11, column 11
    ASSERT_TRUE(doc.openLibrary(library(12, 12, record)).opened());
    EXPECT_FALSE(doc.loadGlyph('A').message);
    // Rows are kept in whole bytes: a width of 12 takes 2 bytes, so a row is 16 dots long.
    EXPECT_EQ(doc.rowStride(), 16);
    int inked = 0;
    // An ink dot counts as 1, so the sum is the number of ink dots. Together with the three
    // positions checked below it shows that no other dot was set.
    for (std::uint8_t d : doc.dots()) {
        inked += d;
    }
    EXPECT_EQ(inked, 3);
    EXPECT_TRUE(doc.dot(0, 0));
    EXPECT_TRUE(doc.dot(1, 15));
    EXPECT_TRUE(doc.dot(11, 11));
    EXPECT_EQ(doc.packDots(), record);
}

TEST_F(EditorDocumentTest, LoadFromATruncatedLibraryFillsWithEmptyDots) {
    // 0x42 records cover the codes 0 to 0x41, so the record of 'B' would start exactly at the end
    // of these bytes.
    std::vector<std::uint8_t> bytes = makeLibrary(8, 8, 0x42);
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF}); // three rows of 'B'
    ASSERT_TRUE(doc.openLibrary(write("short.bin", bytes)).opened());
    // Row 7 of 'B' is missing from the file. A load that left missing rows alone would keep this
    // dot and pack the last byte as 0x01 instead of 0.
    doc.setDot(7, 7, true);

    LoadOutcome outcome = doc.loadGlyph('B');
    EXPECT_FALSE(outcome.message);
    EXPECT_TRUE(outcome.repaint);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(doc.packDots(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
    // This record lies wholly past the end, which still counts as a load and gives a blank glyph.
    EXPECT_TRUE(doc.loadGlyph(0xFFFF).repaint);
    EXPECT_EQ(doc.packDots(), std::vector<std::uint8_t>(8, 0));
}

TEST_F(EditorDocumentTest, LoadFromARemovedLibraryKeepsTheDots) {
    auto path = library(8, 8);
    ASSERT_TRUE(doc.openLibrary(path).opened());
    doc.setDot(2, 3, true);
    // The load below has to fail, so it must go back to the file by its path and not use anything
    // kept from the open.
    std::filesystem::remove(path);
    LoadOutcome outcome = doc.loadGlyph('A');
    ASSERT_TRUE(outcome.message);
    EXPECT_TRUE(outcome.message->fileError);
    EXPECT_FALSE(outcome.repaint);
    EXPECT_TRUE(doc.dot(2, 3));
}

TEST_F(EditorDocumentTest, SaveWritesOneRecordInPlace) {
    auto path = library(12, 12);
    ASSERT_TRUE(doc.openLibrary(path).opened());
    doc.setDot(0, 0, true);
    doc.setDot(5, 14, true); // padding bits are written as they are
    // The expected file starts as a copy of the whole library, so the comparison also catches a
    // stray write to the header or to another glyph.
    std::vector<std::uint8_t> expected = readBytes(path);
    // Row 5 starts at byte 5 × 2 = 10. Column 14 is in the second byte of the row, at 0x80 >> 6 =
    // 0x02, hence record[11].
    std::vector<std::uint8_t> record(24, 0);
    record[0] = 0x80;
    record[11] = 0x02;
    putRecord(expected, 12, 12, 0xFFFF, record);

    EXPECT_EQ(doc.saveGlyph(u"\uFFFF").message, kSaved);
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(doc.saveGlyph(u"\uFFFF").message, kSaved); // again: the same bytes
    EXPECT_EQ(readBytes(path), expected);

    // An empty character box saves code 0; only the first unit of the box counts.
    putRecord(expected, 12, 12, 0, record);
    // Saving leaves the dots alone, so the same record is expected at the new code while the
    // earlier changes to expected stay in place.
    EXPECT_EQ(doc.saveGlyph(u"").message, kSaved);
    EXPECT_EQ(readBytes(path), expected);
    putRecord(expected, 12, 12, 'A', record);
    EXPECT_EQ(doc.saveGlyph(u"AB").message, kSaved);
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(EditorDocumentTest, SaveBeyondTheEndIsRefusedAndWritesNothing) {
    std::vector<std::uint8_t> bytes = makeLibrary(12, 12);
    // Leaves 23 of the 24 bytes of the last record, 0xFFFF. The record of 0xFFFE is still whole,
    // so the two saves below fall on either side of the limit.
    bytes.pop_back();
    auto path = write("short.bin", bytes);
    ASSERT_TRUE(doc.openLibrary(path).opened());
    doc.setDot(3, 3, true);
    EXPECT_EQ(doc.saveGlyph(u"\uFFFF").message, kInvalidSave);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(doc.saveGlyph(u"\uFFFE").message, kSaved);
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
}

TEST_F(EditorDocumentTest, SaveWithoutALibraryOrToARemovedOne) {
    EXPECT_EQ(doc.saveGlyph(u"A").message, kChooseLibrary);
    auto path = library(8, 8);
    ASSERT_TRUE(doc.openLibrary(path).opened());
    std::filesystem::remove(path);
    SaveOutcome outcome = doc.saveGlyph(u"A");
    const EditorMessage& message = outcome.message;
    EXPECT_FALSE(outcome.saved);
    EXPECT_TRUE(message.fileError);
    EXPECT_NE(message.text.find("lib.bin"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path)); // a save never creates the file
}

TEST_F(EditorDocumentTest, PressWithoutALibraryAsksForOneInTheWholeColumnBand) {
    const GridRect g = doc.grid().gridRect(); // 24 × 24 cells of 10
    // One point on the grid, one above it and one below: without a library only the column
    // decides. A press to the right of the grid is passed on instead.
    for (GridPoint p :
         {GridPoint{g.left + 1, g.top + 1}, GridPoint{g.left + 1, 0}, GridPoint{g.right - 1, 999}}) {
        PressOutcome outcome = doc.press(p);
        EXPECT_EQ(outcome.message, kChooseLibrary);
        EXPECT_FALSE(outcome.passOn);
        EXPECT_FALSE(outcome.dot);
    }
    PressOutcome outside = doc.press({g.right + 5, g.top + 5});
    EXPECT_FALSE(outside.message);
    EXPECT_TRUE(outside.passOn);
}

TEST_F(EditorDocumentTest, SwatchesPickTheTool) {
    PressOutcome grey = doc.press({kGreySwatch.left + 1, kGreySwatch.top + 1});
    EXPECT_TRUE(doc.grid().eraseTool());
    // Both swatches are marked at either pick, grey first, and comparing vectors fixes that order.
    // The swatch not picked loses its red: grey is marked white, black is marked black.
    EXPECT_EQ(grey.swatchMarks, (std::vector<SwatchMark>{markSwatch(kGreySwatch, kSwatchGrey, kSelectionRed),
                                                         markSwatch(kBlackSwatch, kBlack, kBlack)}));
    EXPECT_EQ(doc.paintPicture().framedSwatch, Swatch::Grey);

    PressOutcome black = doc.press({kBlackSwatch.left + 1, kBlackSwatch.bottom - 1});
    EXPECT_FALSE(doc.grid().eraseTool());
    EXPECT_EQ(black.swatchMarks, (std::vector<SwatchMark>{markSwatch(kGreySwatch, kSwatchGrey, kWhite),
                                                          markSwatch(kBlackSwatch, kBlack, kSelectionRed)}));
    EXPECT_EQ(doc.paintPicture().swatchMark, markSwatch(kBlackSwatch, kBlack, kSelectionRed));

    // On the swatch's edge the press misses it.
    doc.press({kGreySwatch.left, kGreySwatch.top + 5});
    // The black swatch was picked last, so a hit on the grey one would show here as eraseTool()
    // turning true.
    EXPECT_FALSE(doc.grid().eraseTool());
}

TEST_F(EditorDocumentTest, PressAndDragPaintOrEraseCells) {
    ASSERT_TRUE(doc.openLibrary(library(16, 16)).opened());
    const GridRect g = doc.grid().gridRect(); // cells of 16

    // An offset of 16 from the grid's corner still belongs to cell 0, because a cell owns the line
    // on its right and the one below it. Its fill starts at offset 1, past the line on its left.
    PressOutcome pressed = doc.press({g.left + 16, g.top + 16}); // on the lines: the cell left and above
    ASSERT_TRUE(pressed.dot);
    EXPECT_TRUE(pressed.captureMouse);
    EXPECT_EQ(*pressed.dot,
              (DotChange{{0, 0}, true, {g.left + 1, g.top + 1, g.left + 16, g.top + 16}, kBlack}));
    EXPECT_TRUE(doc.dot(0, 0));

    EXPECT_TRUE(doc.drag(centreOf(0, 1)));
    EXPECT_FALSE(doc.drag({g.right, g.top + 5})); // outside changes nothing
    EXPECT_TRUE(doc.drag(centreOf(0, 2)));        // back inside, still dragging
    doc.release();
    // Release ends the stroke, so a move over a cell now paints nothing until the next press on a
    // cell.
    EXPECT_FALSE(doc.drag(centreOf(0, 3)));
    EXPECT_FALSE(doc.dot(0, 3));
    EXPECT_TRUE(doc.dot(0, 1) && doc.dot(0, 2));

    // A press on the grid's edge sets nothing.
    PressOutcome edge = doc.press({g.left, g.top + 5});
    EXPECT_FALSE(edge.dot);
    EXPECT_FALSE(edge.captureMouse);

    doc.press({kGreySwatch.left + 2, kGreySwatch.top + 2});
    PressOutcome erased = doc.press(centreOf(0, 1));
    ASSERT_TRUE(erased.dot);
    EXPECT_FALSE(erased.dot->ink);
    EXPECT_EQ(erased.dot->colour, kWhite);
    EXPECT_FALSE(doc.dot(0, 1));
    doc.press(centreOf(0, 1)); // erasing twice keeps it erased: the mouse never toggles
    EXPECT_FALSE(doc.dot(0, 1));
}

TEST_F(EditorDocumentTest, ShiftsAcrossPaddingAndThenRefuses) {
    ASSERT_TRUE(doc.openLibrary(library(12, 12)).opened());
    // 12 cells of 21 take 252 of the 256 that the 16 × 16 grid fills; half of the remaining 4 is
    // the margin of 2.
    EXPECT_EQ(doc.grid().cellSize(), 21u);
    EXPECT_EQ(doc.grid().gridMargin(), 2);
    for (int r = 0; r < 12; ++r) {
        doc.setDot(r, 11, true);
    }
    // Column 11 is the last of the glyph and 15 the last of the stored row, so four steps fit. A
    // fifth would push the ink out of the row, and the shift is then refused as a whole so that no
    // dot is lost.
    for (int i = 0; i < 4; ++i) {
        ShiftOutcome moved = doc.shift(ShiftAxis::X, 1);
        EXPECT_TRUE(moved.repaint && moved.resetSteppers);
    }
    EXPECT_TRUE(doc.dot(0, 15));
    EXPECT_FALSE(doc.dot(0, 11));
    // Ink in the padding is painted beside the grid.
    GridPicture picture = doc.paintPicture();
    ASSERT_EQ(picture.inkCells.size(), 12u);
    EXPECT_GT(picture.inkCells.front().left, picture.grid.right);

    ShiftOutcome refused = doc.shift(ShiftAxis::X, 1);
    EXPECT_FALSE(refused.repaint);
    EXPECT_FALSE(refused.resetSteppers);
    EXPECT_TRUE(doc.dot(0, 15));
    // The padding ink is saved into the padding bits.
    EXPECT_EQ(doc.packDots()[1], 0x01);
}

TEST_F(EditorDocumentTest, RefusedShiftLeavesTheStepperUntilTheOppositeArrow) {
    ASSERT_TRUE(doc.openLibrary(library(8, 8)).opened());
    // Ink in the top row leaves no room for a step up, which is the positive direction on this
    // axis.
    doc.setDot(0, 4, true);
    ShiftStepper y;
    // Up is refused: the control stays at 1.
    ASSERT_EQ(y.press(1), 1);
    EXPECT_FALSE(doc.shift(ShiftAxis::Y, y.position()).repaint);
    // The stepper already stands at its upper end, so the press gives no new position and the
    // caller has no step to pass on.
    EXPECT_EQ(y.press(1), std::nullopt);
    // Down from 1 lands on 0: a step of 0 only repaints.
    ASSERT_EQ(y.press(-1), 0);
    ShiftOutcome zero = doc.shift(ShiftAxis::Y, 0);
    EXPECT_TRUE(zero.repaint);
    EXPECT_TRUE(doc.dot(0, 4));
    // Down again now moves.
    ASSERT_EQ(y.press(-1), -1);
    EXPECT_TRUE(doc.shift(ShiftAxis::Y, y.position()).resetSteppers);
    EXPECT_TRUE(doc.dot(1, 4));
    // shift only reports that the steppers should be reset; the caller has to do it, and until
    // then y stays at -1.
    EXPECT_TRUE(y.reset());
}

TEST_F(EditorDocumentTest, PictureBeforeALibraryIsAnEmptyGrid) {
    GridPicture picture = doc.paintPicture();
    EXPECT_EQ(picture.interior, groupBoxInterior(kGroupBox));
    EXPECT_EQ(picture.grid.width(), 240);
    // 24 lines for the rows and 24 for the columns; 24 cells of 10 also give the width of 240.
    EXPECT_EQ(picture.lines.size(), 48u);
    EXPECT_TRUE(picture.inkCells.empty());
    EXPECT_EQ(picture.framedSwatch, Swatch::Black);
    // A step of 0 repaints while a library is open; without one even that is refused.
    EXPECT_FALSE(doc.shift(ShiftAxis::X, 0).repaint);
}

} // namespace
} // namespace quillet::editor

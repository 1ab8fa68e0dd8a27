/*
 * Checks GlyphDocument against library files on disk, together with the GridController that
 * pictures its glyph. The document answers with Result values, while the grid is a separate object
 * that has to be fitted after an accepted open; the fixture's open() does both in that order. The
 * tests then load, edit, shift or save the glyph and compare the error, the record bytes or the
 * whole file with values worked out by hand. What must survive a refused command is checked as
 * well as what an accepted one changes.
 */
#include "BlockPicture.h"
#include "EditorFixture.h"

namespace quillet::editor {
namespace {

using test::makeLibrary;
using test::putRecord;
using test::readBytes;

// Held as Told, so that comparing it with told(...) fails for an unexpected error as well as for a
// different text, without a separate ok() check.
const Told kSaved{std::string(msg::kSaveSucceeded)};
const Error kInvalidSave{ErrorKind::FileTooShort, msg::kInvalidSave};

using GlyphDocumentTest = EditorFixture;

TEST_F(GlyphDocumentTest, OpenTakesTheHeaderAndClearsTheGlyph) {
    std::vector<std::uint8_t> record(32, 0xFF);
    auto path = library(16, 16, record);
    ASSERT_TRUE(open(path).ok());
    ASSERT_TRUE(doc.loadGlyph('A')->loaded);

    Result<void> outcome = open(path);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(doc.infoLabel(), "UNICODE:宋体 [宽高:16X16]");
    EXPECT_TRUE(doc.libraryOpen());
    EXPECT_EQ(doc.libraryPath(), path);
    EXPECT_EQ(grid.grid().gridCols(), 16);
    EXPECT_EQ(grid.grid().cellSize(), 16u);
    EXPECT_EQ(grid.grid().gridRect(), (GridRect{354, 23, 610, 279}));
    // Equal to a new bitmap of the same size, which has no ink, although 'A' was loaded fully
    // inked before the second open.
    EXPECT_EQ(doc.glyph(), GlyphBitmap(16, 16));
}

// The block picture is written whole; named over the open library it would destroy it.
TEST_F(GlyphDocumentTest, BlockPictureOverTheLibraryIsRefused) {
    auto path = library(16, 16, std::vector<std::uint8_t>(32, 0xFF));
    ASSERT_TRUE(open(path).ok());
    // Taken before the attempt, to show that the refusal comes before anything is written to the
    // target.
    const std::vector<std::uint8_t> before = readBytes(path);
    auto saved = saveBlockPicture(doc, 'A', path);
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find("是同一个文件"), std::string::npos) << saved.error().message;
    EXPECT_EQ(readBytes(path), before);
    // The same call goes through with another path, so it was the target that was refused above.
    EXPECT_TRUE(saveBlockPicture(doc, 'A', dir / "block.png").ok());
}

TEST_F(GlyphDocumentTest, RefusedOpenClosesTheLibraryButKeepsWhatIsShown) {
    std::vector<std::uint8_t> badGeometry = makeLibrary(16, 16, 1);
    badGeometry[20] = 3; // bytesPerRow 3 for width 16
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Error message;
    };
    // A width or height of 0 gets a text of its own that names the size, under the same error kind
    // as the others. A row length that contradicts the width gets the general text.
    const Case cases[] = {
        {"empty", {}, kNotALibrary},
        {"one byte", {'U'}, kNotALibrary},
        {"not UN", {'X', 'N', 0, 0}, kNotALibrary},
        {"width 0", makeLibrary(0, 16, 1), noDots(0, 16)},
        {"height 0", makeLibrary(16, 0, 1), noDots(16, 0)},
        {"geometry", badGeometry, kNotALibrary},
    };
    auto good = library(12, 12, std::vector<std::uint8_t>(24, 0x80));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphDocument d;
        // Built on d, so d has to be declared first and outlive it. openFitted calls fitToGlyph
        // only after an accepted open, which is why the rectangle compared below stays as it was.
        GridController g{d};
        ASSERT_TRUE(openFitted(d, g, good).ok());
        ASSERT_TRUE(d.loadGlyph('A')->loaded);
        const LibraryHeader header = d.header();
        const GridRect rect = g.grid().gridRect();

        EXPECT_EQ(errorOf(openFitted(d, g, write("bad.bin", c.bytes))), c.message);
        EXPECT_FALSE(d.libraryOpen());
        EXPECT_EQ(d.header(), header);
        EXPECT_EQ(d.libraryPath(), good);
        EXPECT_EQ(g.grid().gridRect(), rect);
        EXPECT_TRUE(d.dot(0, 0));
        // A load without a library is no error: the Result holds a value whose loaded is false. A
        // save in the same state returns an error, so callers have to test the two differently.
        EXPECT_FALSE(d.loadGlyph('B')->loaded);
        EXPECT_EQ(errorOf(d.saveGlyph(u"A")), kChooseLibrary);
        EXPECT_FALSE(d.shift(ShiftAxis::X, 1).repaint);
    }
}

TEST_F(GlyphDocumentTest, MissingFileIsAFileError) {
    Result<void> outcome = open(dir / "missing.bin");
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, ErrorKind::FileError);
    EXPECT_NE(outcome.error().message.find("missing.bin"), std::string::npos);
    EXPECT_FALSE(doc.libraryOpen());
}

TEST_F(GlyphDocumentTest, LoadUnpacksRowsWithTheirPaddingColumns) {
    // 12 wide: two bytes a row, columns 12..15 are padding.
    std::vector<std::uint8_t> record(24, 0);
    record[0] = 0x80;  // row 0, column 0
    record[3] = 0x01;  // row 1, column 15 (padding)
    // Row 11 starts at byte 22, so byte 23 holds columns 8 to 15, and 0x10 stands for column 8 +
    // 3.
    record[23] = 0x10; // row 11, column 11
    ASSERT_TRUE(open(library(12, 12, record)).ok());
    EXPECT_FALSE(errorOf(doc.loadGlyph('A')));
    EXPECT_EQ(doc.rowStride(), 16);
    // The count takes in the padding: the dot at column 15 lies beyond the width of 12.
    EXPECT_EQ(doc.glyph().inkCount(), 3);
    EXPECT_TRUE(doc.dot(0, 0));
    EXPECT_TRUE(doc.dot(1, 15));
    EXPECT_TRUE(doc.dot(11, 11));
    EXPECT_EQ(recordOf(doc), record);
}

TEST_F(GlyphDocumentTest, LoadFromATruncatedLibraryFillsWithEmptyDots) {
    std::vector<std::uint8_t> bytes = makeLibrary(8, 8, 0x42);
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF}); // three rows of 'B'
    ASSERT_TRUE(open(write("short.bin", bytes)).ok());
    doc.setDot(7, 7, true);

    Result<LoadedGlyph> outcome = doc.loadGlyph('B');
    EXPECT_FALSE(errorOf(outcome));
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome->loaded);
    // A short record is a success with complete set to false, so ok() alone does not tell that the
    // last five rows were filled in.
    EXPECT_FALSE(outcome->complete);
    EXPECT_EQ(recordOf(doc), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(doc.loadGlyph(0xFFFF)->loaded);
    EXPECT_EQ(recordOf(doc), std::vector<std::uint8_t>(8, 0));
}

TEST_F(GlyphDocumentTest, LoadFromARemovedLibraryKeepsTheDots) {
    auto path = library(8, 8);
    ASSERT_TRUE(open(path).ok());
    doc.setDot(2, 3, true);
    std::filesystem::remove(path);
    Result<LoadedGlyph> outcome = doc.loadGlyph('A');
    ASSERT_TRUE(errorOf(outcome));
    EXPECT_EQ(outcome.error().kind, ErrorKind::FileError);
    EXPECT_FALSE(outcome.ok());
    // The failed load must not touch the glyph, so unsaved edits survive the loss of the library
    // file.
    EXPECT_TRUE(doc.dot(2, 3));
}

TEST_F(GlyphDocumentTest, SaveWritesOneRecordInPlace) {
    auto path = library(12, 12);
    ASSERT_TRUE(open(path).ok());
    doc.setDot(0, 0, true);
    doc.setDot(5, 14, true); // padding bits are written as they are
    std::vector<std::uint8_t> expected = readBytes(path);
    std::vector<std::uint8_t> record(24, 0);
    record[0] = 0x80;
    // Byte 11 is the second byte of row 5, and column 14 is its bit 0x80 >> 6.
    record[11] = 0x02;
    putRecord(expected, 12, 12, 0xFFFF, record);

    EXPECT_EQ(told(doc.saveGlyph(u"\uFFFF")), kSaved);
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(told(doc.saveGlyph(u"\uFFFF")), kSaved); // again: the same bytes
    EXPECT_EQ(readBytes(path), expected);

    // An empty character box saves code 0; only the first unit of the box counts.
    putRecord(expected, 12, 12, 0, record);
    EXPECT_EQ(told(doc.saveGlyph(u"")), kSaved);
    EXPECT_EQ(readBytes(path), expected);
    putRecord(expected, 12, 12, 'A', record);
    EXPECT_EQ(told(doc.saveGlyph(u"AB")), kSaved);
    EXPECT_EQ(readBytes(path), expected);
}

TEST_F(GlyphDocumentTest, SaveBeyondTheEndIsRefusedAndWritesNothing) {
    std::vector<std::uint8_t> bytes = makeLibrary(12, 12);
    bytes.pop_back();
    auto path = write("short.bin", bytes);
    ASSERT_TRUE(open(path).ok());
    doc.setDot(3, 3, true);
    // The record of 0xFFFF needs one byte more than the file has, and the save must refuse rather
    // than lengthen the file. The record of 0xFFFE ends 23 bytes before the end, so it is written
    // in place.
    EXPECT_EQ(errorOf(doc.saveGlyph(u"\uFFFF")), kInvalidSave);
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(told(doc.saveGlyph(u"\uFFFE")), kSaved);
    EXPECT_EQ(std::filesystem::file_size(path), bytes.size());
}

TEST_F(GlyphDocumentTest, SaveWithoutALibraryOrToARemovedOne) {
    EXPECT_EQ(errorOf(doc.saveGlyph(u"A")), kChooseLibrary);
    auto path = library(8, 8);
    ASSERT_TRUE(open(path).ok());
    std::filesystem::remove(path);
    Result<std::string> outcome = doc.saveGlyph(u"A");
    ASSERT_FALSE(outcome.ok());
    // Refers into outcome, which therefore has to stay alive while the error is examined.
    const Error& message = outcome.error();
    EXPECT_EQ(message.kind, ErrorKind::FileError);
    EXPECT_NE(message.message.find("lib.bin"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path)); // a save never creates the file
}

TEST_F(GlyphDocumentTest, ShiftsAcrossPaddingAndThenRefuses) {
    ASSERT_TRUE(open(library(12, 12)).ok());
    EXPECT_EQ(grid.grid().cellSize(), 21u);
    EXPECT_EQ(grid.grid().gridMargin(), 2);
    for (int r = 0; r < 12; ++r) {
        doc.setDot(r, 11, true);
    }
    for (int i = 0; i < 4; ++i) {
        ShiftOutcome moved = doc.shift(ShiftAxis::X, 1);
        EXPECT_TRUE(moved.repaint && moved.resetSteppers);
    }
    EXPECT_TRUE(doc.dot(0, 15));
    EXPECT_FALSE(doc.dot(0, 11));
    // Ink in the padding is painted beside the grid.
    GridPicture picture = grid.picture();
    // One cell for each of the 12 rows, all in column 15 after four steps from column 11.
    ASSERT_EQ(picture.inkCells.size(), 12u);
    EXPECT_GT(picture.inkCells.front().left, picture.grid.right);

    ShiftOutcome refused = doc.shift(ShiftAxis::X, 1);
    // A fifth step would drop the ink at column 15, so nothing moves and the steppers are not to
    // be reset.
    EXPECT_FALSE(refused.repaint);
    EXPECT_FALSE(refused.resetSteppers);
    EXPECT_TRUE(doc.dot(0, 15));
    // The padding ink is saved into the padding bits.
    EXPECT_EQ(recordOf(doc)[1], 0x01);
}

TEST_F(GlyphDocumentTest, RefusedShiftLeavesTheStepperUntilTheOppositeArrow) {
    ASSERT_TRUE(open(library(8, 8)).ok());
    doc.setDot(0, 4, true);
    ShiftStepper y;
    // Up is refused: the control stays at 1.
    ASSERT_EQ(y.press(1), 1);
    // Position 1 means a step up, and the ink is already in row 0.
    EXPECT_FALSE(doc.shift(ShiftAxis::Y, y.position()).repaint);
    EXPECT_EQ(y.press(1), std::nullopt);
    // Down from 1 lands on 0: a step of 0 only repaints.
    ASSERT_EQ(y.press(-1), 0);
    // The opposite arrow first brings the control back to 0, so it takes a second press before the
    // glyph moves down.
    ShiftOutcome zero = doc.shift(ShiftAxis::Y, 0);
    EXPECT_TRUE(zero.repaint);
    EXPECT_TRUE(doc.dot(0, 4));
    // Down again now moves.
    ASSERT_EQ(y.press(-1), -1);
    EXPECT_TRUE(doc.shift(ShiftAxis::Y, y.position()).resetSteppers);
    EXPECT_TRUE(doc.dot(1, 4));
    // The document never sees the stepper, only the step, so the caller carries out the reset that
    // shift asked for.
    EXPECT_TRUE(y.reset());
}

} // namespace
} // namespace quillet::editor

// Opening a library on the editor page: the first showing, the grid of the library's size, refused
// and vanished files, and what the page does while no library is open.

#include "EditorPageFixture.h"

using namespace quillet;
using namespace quillet::modify_ids;
using namespace quillet::test::page;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

// Each test builds its own page with its own prompter, so no open library, painted dot or queued
// answer carries over from one test to the next. The refusal loop makes a new page for each bad
// file for the same reason.
class EditorPageOpeningTest : public QObject {
    Q_OBJECT
private slots:
    void firstShowing();
    void openingALibraryShowsAnEmptyGridOfItsSize();
    void withoutALibrary();
    void refusedFileAfterAGoodOne();
    void refusedFileLeavesNoLibraryNamed_data();
    void refusedFileLeavesNoLibraryNamed();
    void libraryRemovedAfterOpening();
};

// Checks the page before any click or key: first the fields and modes, then the pixels of one
// grabbed picture, then the colours and tips of the controls.
void EditorPageOpeningTest::firstShowing() {
    PageUnderTest t;
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("0000"));
    QCOMPARE(t.edit(kIdCodeGb2312)->text(), QStringLiteral("0000"));
    QVERIFY(t.edit(kIdCodeUnicode)->isEnabled());
    QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
    QVERIFY(t.control<QRadioButton>(kIdUnicodeMode)->isChecked());
    QVERIFY(!t.control<QRadioButton>(kIdGb2312Mode)->isChecked());
    QVERIFY(t.control<QPlainTextEdit>(kIdTextBox)->toPlainText().isEmpty());
    QVERIFY(t.edit(kIdCharacterBox)->text().isEmpty());
    QVERIFY(t.control<QLabel>(kIdInfoLabel)->text().isEmpty());
    QCOMPARE(t.edit(kIdShiftXBuddy)->text(), QStringLiteral("0"));
    QCOMPARE(t.edit(kIdShiftYBuddy)->text(), QStringLiteral("0"));
    QVERIFY(t.prompter.calls.isEmpty());

    // 24 × 24 cells of 10 pixels, 8 pixels in from the interior's corner.
    QCOMPARE(t.grid().cellSize(), 10u);
    QCOMPARE(int(t.grid().gridMargin()), 8);
    const QImage image = t.grab();
    const QPoint corner = t.interiorCorner();
    // The grid is 24 × 10 = 240 pixels wide, so offsets 0 to 239 from this point lie on it and 240
    // is the first pixel outside.
    const QPoint origin = corner + QPoint(8, 8);
    QCOMPARE(origin, t.gridOrigin());
    QCOMPARE(pixel(image, corner), kInteriorBlue);
    QCOMPARE(pixel(image, origin - QPoint(1, 1)), kInteriorBlue);
    // The first lines cover the outline's top and left edges; the lines stop short of their end point,
    // so the right and bottom edges stay black.
    QCOMPARE(pixel(image, origin), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(239, 0)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(0, 239)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(239, 239)), kBlack);
    // Offset 5 lies halfway between the lines at 0 and 10, so no crossing grid line can colour
    // this pixel and the outline alone decides it.
    QCOMPARE(pixel(image, origin + QPoint(239, 5)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(5, 239)), kBlack);
    QCOMPARE(pixel(image, origin + QPoint(240, 5)), kInteriorBlue);
    QCOMPARE(pixel(image, origin + QPoint(5, 240)), kInteriorBlue);
    // The last inner line is where the last column starts: 23 × 10 = 230.
    QCOMPARE(pixel(image, origin + QPoint(230, 5)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(5, 230)), kLineGreen);
    // First, middle and last rows and columns, so a wrong cell size that adds up across the grid
    // would show at the far end.
    for (int row : {0, 11, 23}) {
        for (int column : {0, 12, 23}) {
            QCOMPARE(pixel(image, t.cellCentre(row, column)), kWhite);
        }
    }
    // Only the ink swatch is framed, two pixels wide.
    const QRect black = t.control(kIdBlackSwatch)->geometry();
    const QRect grey = t.control(kIdGreySwatch)->geometry();
    // QRect::bottomRight is the last pixel inside the swatch, so +2 is the second pixel outside
    // it, while -1 at the top left is the first. Together they cover both pixels of the frame's
    // width, and -3 lies just beyond it.
    QCOMPARE(pixel(image, black.topLeft() - QPoint(1, 1)), kRed);
    QCOMPARE(pixel(image, black.bottomRight() + QPoint(2, 2)), kRed);
    QVERIFY(pixel(image, black.topLeft() - QPoint(3, 3)) != kRed);
    QVERIFY(pixel(image, grey.topLeft() - QPoint(1, 1)) != kRed);

    // The focus colour differs from the normal one by 16 less red: 251 becomes 235 and 176 becomes
    // 160, with green and blue unchanged.
    const struct {
        int id;
        ColorRef face;
        ColorRef focusFace;
        const char* tip;
    } buttons[] = {
        {kIdOpen, rgb(251, 170, 251), rgb(235, 170, 251), "选择本软件生成好的标准UNICODE字库文件!"},
        {kIdSave, rgb(176, 196, 236), rgb(160, 196, 236), "保存对该字符点阵信息的修改!"},
        {kIdPrev, rgb(176, 196, 236), rgb(160, 196, 236), "取上一个字符!"},
        {kIdNext, rgb(176, 196, 236), rgb(160, 196, 236), "取下一个字符!!"},
    };
    for (const auto& b : buttons) {
        auto* button = t.control<CHoverButton>(b.id);
        // QVERIFY leaves the test when it fails, so a missing button is reported here and not
        // dereferenced below.
        QVERIFY(button);
        QCOMPARE(button->stateColor(CHoverButton::NormalFace), b.face);
        QCOMPARE(button->stateColor(CHoverButton::FocusFace), b.focusFace);
        QVERIFY(!button->isFlatLook());
        QCOMPARE(button->hoverTip(), QString::fromUtf8(b.tip));
        QVERIFY(button->isHoverTipActive());
    }
    for (int id :
         {kIdInputPrompt, kIdShiftXCaption, kIdShiftYCaption1, kIdShiftYCaption2, kIdShiftYCaption3}) {
        QCOMPARE(t.control<CColorLabel>(id)->foreColor(), rgb(24, 45, 231));
    }
    QCOMPARE(t.control<CColorLabel>(kIdInfoLabel)->foreColor(), rgb(245, 48, 245));
}

void EditorPageOpeningTest::openingALibraryShowsAnEmptyGridOfItsSize() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    // Record 0 gets a single dot because the page shows code 0000 when it opens the library. The
    // one dot then proves that this record was loaded.
    test::putRecord(bytes, 16, 16, 0, recordWith(16, 16, {{1, 1}}));
    const auto path = writeLibrary(dir, "lib.bin", bytes);
    PageUnderTest t;

    // A cancelled dialog changes nothing.
    t.click(kIdOpen);
    QVERIFY(!t.page->document().libraryOpen());
    QCOMPARE(t.prompter.calls.size(), 1);
    QCOMPARE(t.prompter.calls[0].kind, FakePrompter::Kind::OpenFile);
    QCOMPARE(t.prompter.calls[0].filter, QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||"));

    t.open(path);
    QVERIFY(t.prompter.messages().isEmpty());
    QCOMPARE(t.control<QLabel>(kIdInfoLabel)->text(), QStringLiteral("UNICODE:宋体 [宽高:16X16]"));
    // 16 cells of 16 pixels take 256 pixels with no margin, the same width as the first showing's
    // 24 × 10 plus two margins of 8.
    QCOMPARE(t.grid().cellSize(), 16u);
    QCOMPARE(int(t.grid().gridMargin()), 0);
    // Opening loads the glyph of the code shown (0000: record 0) and leaves the code fields and the
    // character box alone.
    QCOMPARE(t.inkCount(), 1);
    QVERIFY(t.page->document().dot(1, 1));
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("0000"));
    QVERIFY(t.edit(kIdCharacterBox)->text().isEmpty());

    const QImage image = t.grab();
    const QPoint origin = t.interiorCorner();
    QCOMPARE(t.gridOrigin(), origin);
    QCOMPARE(pixel(image, origin), kLineGreen);
    // The line between columns 0 and 1, taken at half the height of row 0 so that no horizontal
    // line can colour the pixel.
    QCOMPARE(pixel(image, origin + QPoint(16, 8)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(255, 255)), kBlack);
    // The grid ends with its outline: nothing of it is painted at x = 256.
    QVERIFY(pixel(image, origin + QPoint(256, 100)) != kLineGreen);
    QVERIFY(pixel(image, origin + QPoint(256, 100)) != kBlack);
    QCOMPARE(pixel(image, t.cellCentre(1, 1)), kBlack);
    QCOMPARE(pixel(image, t.cellCentre(2, 2)), kWhite);
}

void EditorPageOpeningTest::withoutALibrary() {
    PageUnderTest t;
    t.click(kIdSave);
    QCOMPARE(t.prompter.messages(), QStringList{kChooseLibrary});
    QCOMPARE(t.prompter.lastMessage()->form, MessageForm::TitleWarning);

    // The whole column band of the grid answers, above the grid included; beside it nothing does.
    t.prompter.clear();
    // The first point clicked below is a cell. The second is 50 pixels into the columns but 3
    // above the grid, inside the 8 pixel margin.
    const QPoint origin = t.gridOrigin();
    for (QPoint p : {t.cellCentre(5, 5), QPoint(origin.x() + 50, origin.y() - 3)}) {
        QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, p);
    }
    QCOMPARE(t.prompter.messages(), (QStringList{kChooseLibrary, kChooseLibrary}));
    t.prompter.clear();
    // Level with the rows but 3 pixels left of the first column, so outside the band.
    QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, QPoint(origin.x() - 3, origin.y() + 50));
    QVERIFY(t.prompter.messages().isEmpty());
    QCOMPARE(t.inkCount(), 0);

    // Without a library a step does nothing and the control stays where the press left it.
    t.control<UpDownControl>(kIdShiftX)->increaseButton()->click();
    QCOMPARE(t.edit(kIdShiftXBuddy)->text(), QStringLiteral("1"));
    QVERIFY(t.prompter.messages().isEmpty());
}

void EditorPageOpeningTest::refusedFileAfterAGoodOne() {
    TempDir dir;
    const auto good = writeLibrary(dir, "good.bin", test::makeLibrary(16, 16));
    // Three ways to be refused: a file of one byte, one with foreign content, and one that starts
    // as a real library but has a damaged header.
    const auto tiny = writeLibrary(dir, "tiny.bin", {'U'});
    const auto foreign = writeLibrary(dir, "foreign.bin", std::vector<std::uint8_t>(200, 'X'));
    std::vector<std::uint8_t> zeroWidth = test::makeLibrary(16, 16, 1);
    zeroWidth[4] = 0; // width 0, and the sizes no longer match it
    const auto zero = writeLibrary(dir, "zero.bin", zeroWidth);

    const QString refused = QStringLiteral("字库文件读取失败，请检查是否本软件生成的标准字库!");
    for (const auto& bad : {tiny, foreign, zero}) {
        PageUnderTest t;
        t.open(good);
        t.typeUnicode(QStringLiteral("41"));
        // Paints one dot into the empty glyph of 'A'. It is never saved, so it serves both as an
        // unsaved change and as a mark to find again after the refusal.
        QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.cellCentre(3, 3));
        QCOMPARE(t.inkCount(), 1);
        // The answer must be queued before the next open, because the question about the unsaved
        // dot comes up while that open is still running.
        t.prompter.saveChoiceAnswers.enqueue(Prompter::SaveChoice::Discard);
        t.open(bad);
        QCOMPARE(t.prompter.messages(), QStringList{refused});
        QCOMPARE(t.prompter.lastMessage()->form, MessageForm::TitleNoIcon);
        QVERIFY(!t.page->document().libraryOpen());
        // The dots and the grid stay as they were, but nothing can be edited or saved any more.
        QCOMPARE(t.inkCount(), 1);
        QCOMPARE(pixel(t.grab(), t.cellCentre(3, 3)), kBlack);
        t.prompter.clear();
        QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.cellCentre(4, 4));
        t.click(kIdSave);
        QCOMPARE(t.prompter.messages(), (QStringList{kChooseLibrary, kChooseLibrary}));
        QCOMPARE(t.inkCount(), 1);
        // Neither the discarded dot nor the refused save may reach the good file. The next round
        // also opens this file again and counts on an empty glyph.
        QVERIFY(test::readBytes(good) == test::makeLibrary(16, 16));
    }

    // A file that cannot be read at all gets the file error box.
    PageUnderTest t;
    // A library is opened first so that the closed state checked at the end is the work of the
    // failed open and not just the starting state.
    t.open(good);
    t.open(dir / "missing.bin");
    QCOMPARE(t.prompter.calls.last().kind, FakePrompter::Kind::FileError);
    QVERIFY(!t.page->document().libraryOpen());
}

void EditorPageOpeningTest::refusedFileLeavesNoLibraryNamed_data() {
    QTest::addColumn<QString>("file");
    // The two rows fail at different points: foreign.bin can be read but is no library, while
    // missing.bin is never written by the test.
    QTest::newRow("not a library") << QStringLiteral("foreign.bin");
    QTest::newRow("missing") << QStringLiteral("missing.bin");
}

void EditorPageOpeningTest::refusedFileLeavesNoLibraryNamed() {
    QFETCH(QString, file);
    TempDir dir;
    test::writeBytes(dir / "good.bin", test::makeLibrary(16, 16));
    test::writeBytes(dir / "foreign.bin", std::vector<std::uint8_t>(200, 'X'));
    // Declared before the page, so it is destroyed after it; the page uses this prompter for its
    // dialogs and messages.
    FakePrompter prompter;
    CModifyDlg page(prompter);
    auto* label = findControl<QLabel>(&page, kIdInfoLabel);
    // Queues the path first, since the click runs the whole opening and takes its answer from the
    // queue before it returns.
    const auto open = [&](const std::filesystem::path& path) {
        prompter.openAnswers.enqueue(QString::fromStdString(path.string()));
        findControl<QPushButton>(&page, kIdOpen)->click();
    };
    open(dir / "good.bin");
    QCOMPARE(label->text(), QStringLiteral("UNICODE:宋体 [宽高:16X16]"));
    open(dir / file.toStdString());
    QVERIFY(!page.document().libraryOpen());
    QCOMPARE(label->text(), QString());
    // Exactly one message after two opens: the good file raises none, and either kind of bad file
    // raises one. The open dialogs themselves are not counted.
    QCOMPARE(prompter.messages().size(), 1);
}

void EditorPageOpeningTest::libraryRemovedAfterOpening() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    // The dot at (5, 5) marks the glyph of 0x41, so the test can tell later that this glyph is
    // still the one held.
    test::putRecord(bytes, 16, 16, 0x41, recordWith(16, 16, {{5, 5}}));
    const auto path = writeLibrary(dir, "lib.bin", bytes);
    PageUnderTest t;
    t.open(path);
    t.typeUnicode(QStringLiteral("41"));
    // The glyph of 0x41 must be loaded before the file goes, as loading another code reads the
    // file again and fails.
    std::filesystem::remove(path);
    t.prompter.clear();

    // Each failed load or save is told once as a file error; the glyph shown stays.
    t.edit(kIdCodeUnicode)->setText(QStringLiteral("42"));
    // setText replaces the whole code in one change, so a single load is tried and a single error
    // is expected.
    QCOMPARE(t.prompter.calls.size(), 1);
    QCOMPARE(t.prompter.calls[0].kind, FakePrompter::Kind::FileError);
    QVERIFY(t.page->document().dot(5, 5));
    t.click(kIdSave);
    QCOMPARE(t.prompter.calls.size(), 2);
    QCOMPARE(t.prompter.calls[1].kind, FakePrompter::Kind::FileError);
    // A failed save must not leave a new file behind under the old name.
    QVERIFY(!std::filesystem::exists(path));
}

QUILLET_TEST_CLASS(EditorPageOpeningTest);

#include "EditorPageOpeningTest.moc"

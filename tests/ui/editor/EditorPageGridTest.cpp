// The dot grid on the editor page, drawn and clicked: painting, erasing and saving with the mouse, the
// grid's lines and edges, ink in the padding columns, tall glyphs, the view under the controls, and the
// grid enlarged in its frame. With QUILLET_SCREENSHOT_DIR set, the enlarged 64 × 64 grid is saved there.

#include "EditorPageFixture.h"

#include <QScreen>

using namespace quillet;
using namespace quillet::modify_ids;
using namespace quillet::test::page;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

class EditorPageGridTest : public QObject {
    Q_OBJECT
private slots:
    void paintEraseAndSave();
    void aDragLeavesNoTrailOfCursorFrames();
    void pressOnGridLinesAndEdges_data();
    void pressOnGridLinesAndEdges();
    void inkInThePaddingIsPaintedBesideTheGrid();
    void tallGridPaintsBelowItsFrame();
    void gridViewCoversThePageAndTellsOfChangedDots();
    void zoomEnlargesTheGridInItsFrame();
};

// The keyboard's red cell follows a drag. What the screen shows is read back from the window (grab()
// would paint the whole page afresh and hide a cell that was never repainted): only the last cell of the
// drag is framed.
void EditorPageGridTest::aDragLeavesNoTrailOfCursorFrames() {
    EditingPage t;
    QWindow* window = t.window();
    QTest::mousePress(window, Qt::LeftButton, {}, t.cellCentre(2, 1));
    for (int column = 2; column <= 6; ++column) {
        QTest::mouseMove(window, t.cellCentre(2, column));
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, t.cellCentre(2, 6));
    QVERIFY(t.page->hasFocus());
    QCoreApplication::processEvents();
    const QImage screen =
        window->screen()->grabWindow(t.page->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!screen.isNull());
    const int cell = static_cast<int>(t.grid().cellSize());
    // The frame's top edge, one pixel inside the cell.
    const QPoint frameEdge(0, -(cell / 2) + 1);
    for (int column = 1; column <= 5; ++column) {
        QCOMPARE(pixel(screen, t.cellCentre(2, column)), kBlack);
        QVERIFY2(pixel(screen, t.cellCentre(2, column) + frameEdge) != kRed,
                 qPrintable(QString::number(column)));
    }
    QCOMPARE(pixel(screen, t.cellCentre(2, 6) + frameEdge), kRed);
}

void EditorPageGridTest::paintEraseAndSave() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    for (std::size_t i = kHeaderSize; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7);
    }
    test::putRecord(bytes, 16, 16, 0x41, std::vector<std::uint8_t>(32, 0));
    const auto path = writeLibrary(dir, "lib.bin", bytes);
    PageUnderTest t;
    t.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.page.get()));
    QWindow* window = t.page->windowHandle();
    t.open(path);
    t.typeUnicode(QStringLiteral("41"));
    QCOMPARE(t.inkCount(), 0);

    // Through the window system: the press makes the page the receiver of every move until the
    // release, so a drag that leaves the grid (over another control) and comes back still paints.
    const QPoint overTextBox = t.control(kIdTextBox)->geometry().center();
    QTest::mousePress(window, Qt::LeftButton, {}, t.cellCentre(2, 3));
    QTest::mouseMove(window, t.cellCentre(2, 4));
    QTest::mouseMove(window, t.cellCentre(2, 5));
    QTest::mouseMove(window, t.cellCentre(2, 5) + QPoint(3, 3));
    QTest::mouseMove(window, overTextBox);
    QTest::mouseMove(window, t.cellCentre(4, 5));
    QTest::mouseRelease(window, Qt::LeftButton, {}, t.cellCentre(4, 5));
    QTest::mouseMove(window, t.cellCentre(6, 6));
    const auto& doc = t.page->document();
    QVERIFY(doc.dot(2, 3) && doc.dot(2, 4) && doc.dot(2, 5) && doc.dot(4, 5));
    QCOMPARE(t.inkCount(), 4);
    QVERIFY(!t.grid().dragging());
    QImage image = t.grab();
    QCOMPARE(pixel(image, t.cellCentre(2, 4)), kBlack);
    QCOMPARE(pixel(image, t.cellCentre(4, 5)), kBlack);
    QCOMPARE(pixel(image, t.cellCentre(3, 5)), kWhite);

    // The grey swatch erases; the click frames it red and the ink swatch black.
    const QRect grey = t.control(kIdGreySwatch)->geometry();
    const QRect black = t.control(kIdBlackSwatch)->geometry();
    QTest::mouseClick(window, Qt::LeftButton, {}, grey.center());
    QVERIFY(t.grid().eraseTool());
    image = t.grab();
    QCOMPARE(pixel(image, grey.topLeft() - QPoint(2, 2)), kRed);
    QCOMPARE(pixel(image, black.topLeft() - QPoint(2, 2)), kBlack);
    QTest::mousePress(window, Qt::LeftButton, {}, t.cellCentre(2, 4));
    QTest::mouseMove(window, t.cellCentre(3, 4));
    QTest::mouseRelease(window, Qt::LeftButton, {}, t.cellCentre(3, 4));
    QVERIFY(!doc.dot(2, 4));
    QCOMPARE(t.inkCount(), 3);
    QCOMPARE(pixel(t.grab(), t.cellCentre(2, 4)), kWhite);

    // Back to ink: the grey swatch keeps the white frame its click gave it.
    QTest::mouseClick(window, Qt::LeftButton, {}, black.center());
    QVERIFY(!t.grid().eraseTool());
    image = t.grab();
    QCOMPARE(pixel(image, black.topLeft() - QPoint(2, 2)), kRed);
    QCOMPARE(pixel(image, grey.topLeft() - QPoint(2, 2)), kWhite);

    t.click(kIdSave);
    QCOMPARE(t.prompter.messages(), QStringList{QStringLiteral("保存成功!")});
    QCOMPARE(t.prompter.lastMessage()->form, MessageForm::TitleInformation);
    std::vector<std::uint8_t> expected = bytes;
    test::putRecord(expected, 16, 16, 0x41, recordWith(16, 16, {{2, 3}, {2, 5}, {4, 5}}));
    QVERIFY(test::readBytes(path) == expected);
    // The glyph stays on screen after the save.
    QCOMPARE(t.inkCount(), 3);

    // Shown again (another tab was chosen meanwhile), the page paints afresh: only the selected swatch
    // is framed.
    t.page->hide();
    t.page->show();
    image = t.grab();
    QCOMPARE(pixel(image, black.topLeft() - QPoint(2, 2)), kRed);
    QCOMPARE(pixel(image, grey.topLeft() - QPoint(2, 2)), t.page->palette().color(QPalette::Window));
}

void EditorPageGridTest::pressOnGridLinesAndEdges_data() {
    QTest::addColumn<QPoint>("offset"); // from the grid's top-left corner; cells of 16 pixels
    QTest::addColumn<int>("row");       // -1: no dot
    QTest::addColumn<int>("column");
    QTest::newRow("inside the first cell") << QPoint(1, 1) << 0 << 0;
    QTest::newRow("on a vertical line") << QPoint(32, 8) << 0 << 1;
    QTest::newRow("on a horizontal line") << QPoint(8, 48) << 2 << 0;
    QTest::newRow("on a crossing") << QPoint(16, 16) << 0 << 0;
    QTest::newRow("last pixel") << QPoint(255, 255) << 15 << 15;
    QTest::newRow("left edge") << QPoint(0, 8) << -1 << -1;
    QTest::newRow("top edge") << QPoint(8, 0) << -1 << -1;
    QTest::newRow("right edge") << QPoint(256, 8) << -1 << -1;
    QTest::newRow("bottom edge") << QPoint(8, 256) << -1 << -1;
}

void EditorPageGridTest::pressOnGridLinesAndEdges() {
    QFETCH(QPoint, offset);
    QFETCH(int, row);
    QFETCH(int, column);
    TempDir dir;
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", test::makeLibrary(16, 16)));
    const QPoint p = t.gridOrigin() + offset;
    QTest::mousePress(t.page.get(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(t.page.get(), Qt::LeftButton, {}, p);
    QVERIFY(t.prompter.messages().isEmpty());
    if (row < 0) {
        QCOMPARE(t.inkCount(), 0);
    } else {
        QCOMPARE(t.inkCount(), 1);
        QVERIFY(t.page->document().dot(row, column));
        QCOMPARE(pixel(t.grab(), t.cellCentre(row, column)), kBlack);
    }
}

void EditorPageGridTest::inkInThePaddingIsPaintedBesideTheGrid() {
    // A 9 × 9 glyph has cells of 28 pixels and a row stride of 16: the first padding column lies just
    // right of the grid, inside the page.
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(9, 9);
    test::putRecord(bytes, 9, 9, 0x41, recordWith(9, 9, {{7, 8}}));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    t.typeUnicode(QStringLiteral("41"));
    t.control<UpDownControl>(kIdShiftX)->increaseButton()->click();
    QVERIFY(t.page->document().dot(7, 9));
    const QPoint padding = t.cellCentre(7, 9);
    QVERIFY(t.page->rect().contains(padding));
    QVERIFY(!coveredByControl(*t.page, padding));
    QCOMPARE(pixel(t.grab(), padding), kBlack);
}

void EditorPageGridTest::tallGridPaintsBelowItsFrame() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 32);
    test::putRecord(bytes, 16, 32, 0x41, std::vector<std::uint8_t>(64, 0xFF));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    t.typeUnicode(QStringLiteral("41"));
    QCOMPARE(t.grid().cellSize(), 16u);
    QCOMPARE(t.grid().gridRect().width(), 256);
    QCOMPARE(t.grid().gridRect().height(), 512);

    const QImage image = t.grab();
    const int frameBottom = t.control(kIdGridFrame)->geometry().bottom();
    const QRect blackSwatchFrame = t.control(kIdBlackSwatch)->geometry().adjusted(-2, -2, 2, 2);
    int checked = 0;
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 16; ++column) {
            const QPoint p = t.cellCentre(row, column);
            // The frame of the selected swatch is painted after the dots, over the grid.
            const bool underSwatchFrame = blackSwatchFrame.contains(p);
            if (p.y() > frameBottom && p.y() < t.page->height() && !coveredByControl(*t.page, p) &&
                !underSwatchFrame) {
                QCOMPARE(pixel(image, p), kBlack);
                ++checked;
            }
        }
    }
    QVERIFY(checked > 0);
}

void EditorPageGridTest::gridViewCoversThePageAndTellsOfChangedDots() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 32);
    test::putRecord(bytes, 16, 32, 0x41, recordWith(16, 32, {{0, 0}}));
    PageUnderTest t;
    DotGridView* view = t.page->gridView();
    QCOMPARE(view->geometry(), t.page->rect());
    QSignalSpy changed(view, &DotGridView::dotsChanged);

    t.open(writeLibrary(dir, "lib.bin", bytes));
    QCOMPARE(changed.count(), 1);
    // The size hint reaches the bottom of the 512-pixel grid.
    QCOMPARE(view->sizeHint().height(), t.grid().gridRect().bottom);
    t.typeUnicode(QStringLiteral("41"));
    const int afterLoad = changed.count();
    QVERIFY(afterLoad > 1);
    QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.cellCentre(2, 2));
    QCOMPARE(changed.count(), afterLoad + 1);
    // A press beside the grid changes nothing.
    QTest::mouseClick(t.page.get(), Qt::LeftButton, {}, t.gridOrigin() - QPoint(3, -20));
    QCOMPARE(changed.count(), afterLoad + 1);
    t.page->resize(t.page->width() + 10, t.page->height());
    QCOMPARE(view->geometry(), t.page->rect());
}

void EditorPageGridTest::zoomEnlargesTheGridInItsFrame() {
    EditingPage t(64, 64);
    QScrollArea* area = t.page->zoomArea();
    QCOMPARE(t.grid().cellSize(), 4u);
    QVERIFY(!area->isVisible());
    const editor::GridRect gridBefore = t.grid().gridRect();

    // Ctrl+wheel over the grid: twice larger, then 4 times; a wheel without Ctrl does not zoom.
    QWheelEvent plain(t.cellCentre(5, 5), t.page->mapToGlobal(t.cellCentre(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.page.get(), &plain);
    QCOMPARE(t.page->gridController().zoom(), 1);
    sendCtrlWheel(t.page.get(), t.cellCentre(5, 5), 120);
    QCOMPARE(t.page->gridController().zoom(), 2);
    QVERIFY(area->isVisible());
    sendCtrlWheel(area->viewport(), QPoint(10, 10), 120);
    QCOMPARE(t.page->gridController().zoom(), 3);
    sendCtrlWheel(area->viewport(), QPoint(10, 10), 120);
    QCOMPARE(t.page->gridController().zoom(), 4);
    // The grid's own arithmetic stays as it was.
    QCOMPARE(t.grid().cellSize(), 4u);
    QVERIFY(t.grid().gridRect() == gridBefore);
    QWidget* view = area->widget();
    QCOMPARE(view->size(), QSize(64 * 16 + 1, 64 * 16 + 1));
    QVERIFY(area->horizontalScrollBar()->maximum() > 0);
    QVERIFY(area->horizontalScrollBar()->isVisible() && area->verticalScrollBar()->isVisible());

    // A click on the enlarged grid paints that dot and focuses the grid; its cell is 16 pixels.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2 * 16 + 8, 3 * 16 + 8));
    QVERIFY(t.doc().dot(3, 2));
    QVERIFY(t.page->hasFocus());
    for (auto [r, c] : {std::pair{4, 3}, {5, 4}, {6, 5}, {6, 6}, {5, 7}, {4, 8}, {3, 9}}) {
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(c * 16 + 8, r * 16 + 8));
    }
    const QImage zoomed = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(QColor(zoomed.pixel(2 * 16 + 8, 3 * 16 + 8)), kBlack);
    QCOMPARE(QColor(zoomed.pixel(2 * 16 + 8, 2 * 16 + 8)), kWhite);
    QCOMPARE(QColor(zoomed.pixel(2 * 16 + 8, 3 * 16)), QColor(87, 119, 39)); // a grid line
    saveScreenshot(t.grab(), "editor-zoomed-64x64.png");
    // The cursor follows the keyboard and scrolls into view.
    for (int i = 0; i < 40; ++i) {
        t.key(Qt::Key_Right);
    }
    QVERIFY(area->horizontalScrollBar()->value() > 0);

    // Back to zoom 1: the page's grid again.
    for (int i = 0; i < 3; ++i) {
        sendCtrlWheel(area->viewport(), QPoint(10, 10), -120);
    }
    QCOMPARE(t.page->gridController().zoom(), 1);
    QVERIFY(!area->isVisible());
    QCOMPARE(QColor(t.grab().pixel(t.cellCentre(3, 2))), kBlack);
}

QUILLET_TEST_CLASS(EditorPageGridTest);

#include "EditorPageGridTest.moc"

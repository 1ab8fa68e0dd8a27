// The editing commands of the editor page beyond painting, through the real page: undo and redo, the
// clipboard, the grid's context menu, the keyboard on the focused grid, the unsaved mark and the zoom.
// With QUILLET_SCREENSHOT_DIR set, the menu and the enlarged 64 × 64 grid are saved there as pictures.

#include "CHoverButton.h"
#include "CModifyDlg.h"
#include "DialogBuilder.h"
#include "DotGridView.h"
#include "FakePrompter.h"
#include "Rasteriser.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace quillet;
using namespace quillet::modify_ids;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

namespace {

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);

// A shown, active page with a library of width × height open and the glyph of 'A' loaded.
struct EditingPage {
    TempDir dir;
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
    FakePrompter prompter;
    std::unique_ptr<CModifyDlg> page = std::make_unique<CModifyDlg>(prompter);

    explicit EditingPage(int width = 16, int height = 16) {
        bytes = test::makeLibrary(width, height);
        path = dir / "lib.bin";
        test::writeBytes(path, bytes);
        page->show();
        page->activateWindow();
        if (!QTest::qWaitForWindowActive(page.get())) {
            qFatal("the page did not become active");
        }
        prompter.openAnswers.enqueue(QString::fromStdString(path.string()));
        findControl<QPushButton>(page.get(), kIdOpen)->click();
        QLineEdit* code = findControl<QLineEdit>(page.get(), kIdCodeUnicode);
        code->clear();
        QTest::keyClicks(code, QStringLiteral("41"));
        prompter.clear();
    }

    const editor::GlyphDocument& doc() const { return page->document(); }
    const editor::DotGrid& grid() const { return page->gridController().grid(); }
    QWindow* window() const { return page->windowHandle(); }
    QString saveCaption() const { return findControl<QPushButton>(page.get(), kIdSave)->text(); }

    QPoint cellCentre(int row, int column) const {
        const editor::GridRect g = grid().gridRect();
        const int cell = static_cast<int>(grid().cellSize());
        return QPoint(g.left + column * cell + cell / 2, g.top + row * cell + cell / 2);
    }
    // A click on the grid: paints with the ink tool and gives the grid the focus.
    void clickCell(int row, int column) const {
        QTest::mouseClick(window(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) const {
        QTest::keyClick(page.get(), static_cast<Qt::Key>(key), modifiers);
    }
    // Opens the grid's context menu at a point of the page and triggers one of its actions.
    QMenu* openMenuAt(QPoint at) const {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
        QApplication::sendEvent(page.get(), &event);
        return page->gridMenu()->isVisible() ? page->gridMenu() : nullptr;
    }
    QAction* menuAction(const char* name) const {
        return page->gridMenu()->findChild<QAction*>(QString::fromLatin1(name));
    }
    bool triggerFromMenu(const char* name) const {
        QMenu* menu = openMenuAt(cellCentre(1, 1));
        QAction* action = menuAction(name);
        if (menu == nullptr || action == nullptr || !action->isEnabled()) {
            if (menu != nullptr) {
                menu->close();
            }
            return false;
        }
        action->trigger();
        menu->close();
        return true;
    }
    std::string drawing() const {
        const GlyphBitmap& glyph = doc().glyph();
        std::string text;
        for (int r = 0; r < glyph.height(); ++r) {
            text += drawingRow(glyph, r) + '\n';
        }
        return text;
    }
    int inkCount() const {
        return doc().glyph().inkCount();
    }
    QImage grab() const { return page->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

void sendCtrlWheel(QWidget* to, QPoint at, int delta) {
    QWheelEvent event(at, to->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &event);
}

void saveScreenshot(const QImage& image, const char* name) {
    const QByteArray dir = qgetenv("QUILLET_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QVERIFY(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name))));
    }
}

} // namespace

class GlyphEditingPageTest : public QObject {
    Q_OBJECT
private slots:
    void undoAndRedoByKeysAndMenu();
    void fieldsKeepTheirOwnUndoAndClipboard();
    void copyAndPaste();
    void transformsFromTheMenu_data();
    void transformsFromTheMenu();
    void copyFromTheFont();
    void keyboardOnTheFocusedGrid();
    void menuOnlyOverTheGrid();
    void zoomEnlargesTheGridInItsFrame();
};

void GlyphEditingPageTest::undoAndRedoByKeysAndMenu() {
    EditingPage t;
    QCOMPARE(t.saveCaption(), QStringLiteral("保存"));
    // One drag over three cells, then a single click: two steps.
    QTest::mousePress(t.window(), Qt::LeftButton, {}, t.cellCentre(2, 3));
    QTest::mouseMove(t.window(), t.cellCentre(2, 4));
    QTest::mouseMove(t.window(), t.cellCentre(2, 5));
    QTest::mouseRelease(t.window(), Qt::LeftButton, {}, t.cellCentre(2, 5));
    t.clickCell(6, 6);
    QCOMPARE(t.inkCount(), 4);
    QCOMPARE(t.saveCaption(), QStringLiteral("保存 *"));

    t.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.inkCount(), 3);
    QCOMPARE(QColor(t.grab().pixel(t.cellCentre(6, 6))), kWhite);
    t.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.inkCount(), 0);
    QCOMPARE(t.saveCaption(), QStringLiteral("保存"));
    t.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(t.inkCount(), 3);
    t.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(t.inkCount(), 4);
    QCOMPARE(QColor(t.grab().pixel(t.cellCentre(6, 6))), kBlack);

    // The menu: nothing to redo now, one step back, then forward again.
    QMenu* menu = t.openMenuAt(t.cellCentre(1, 1));
    QVERIFY(menu != nullptr);
    QVERIFY(t.menuAction("undo")->isEnabled());
    QVERIFY(!t.menuAction("redo")->isEnabled());
    QCOMPARE(t.menuAction("undo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    menu->close();
    QVERIFY(t.triggerFromMenu("undo"));
    QCOMPARE(t.inkCount(), 3);
    QVERIFY(t.triggerFromMenu("redo"));
    QCOMPARE(t.inkCount(), 4);

    // A shift is one step; saving keeps the history and clears the mark; loading another glyph starts
    // a new history.
    findControl<QLineEdit>(t.page.get(), kIdShiftXBuddy)->setText(QStringLiteral("1"));
    QVERIFY(t.doc().dot(6, 7));
    t.key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(t.prompter.messages(), QStringList{QStringLiteral("保存成功!")});
    QCOMPARE(t.saveCaption(), QStringLiteral("保存"));
    t.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(t.doc().dot(6, 6) && !t.doc().dot(6, 7));
    QCOMPARE(t.saveCaption(), QStringLiteral("保存 *"));
    QLineEdit* code = findControl<QLineEdit>(t.page.get(), kIdCodeUnicode);
    code->clear();
    QTest::keyClicks(code, QStringLiteral("42"));
    QCOMPARE(t.saveCaption(), QStringLiteral("保存"));
    QVERIFY(!t.doc().canUndo());
}

void GlyphEditingPageTest::fieldsKeepTheirOwnUndoAndClipboard() {
    EditingPage t;
    t.clickCell(1, 1);
    auto* box = findControl<QPlainTextEdit>(t.page.get(), kIdTextBox);
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("xy"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(box->toPlainText().size() < 2);
    QCOMPARE(t.inkCount(), 1);
    // Ctrl+S from a field saves the glyph: the field has no use for it.
    QTest::keyClick(findControl<QLineEdit>(t.page.get(), kIdCharacterBox), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(t.prompter.messages(), QStringList{QStringLiteral("保存成功!")});
}

void GlyphEditingPageTest::copyAndPaste() {
    EditingPage t;
    t.clickCell(0, 0);
    t.clickCell(1, 15);
    t.key(Qt::Key_C, Qt::ControlModifier);
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::string drawing = t.drawing();
    QCOMPARE(clipboard->text().toStdString(), "U+0041 A\n" + drawing);
    QVERIFY(clipboard->mimeData()->hasFormat(QStringLiteral("application/x-quillet-glyph")));

    // Cleared, then pasted back: one step each, and the glyph is as it was.
    QVERIFY(t.triggerFromMenu("clear"));
    QCOMPARE(t.inkCount(), 0);
    t.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.drawing(), drawing);
    t.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.inkCount(), 0);

    // A drawing typed elsewhere (a code line, Windows line ends) lands at the top left.
    clipboard->setText(QStringLiteral("U+0042 B\r\n.#.\r\n#.#\r\n"));
    QVERIFY(t.triggerFromMenu("paste"));
    QCOMPARE(t.inkCount(), 3);
    QVERIFY(t.doc().dot(0, 1) && t.doc().dot(1, 0) && t.doc().dot(1, 2));
    QCOMPARE(QColor(t.grab().pixel(t.cellCentre(1, 2))), kBlack);

    // Text that is no drawing is refused with a message and changes nothing.
    clipboard->setText(QStringLiteral("hello"));
    t.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.prompter.messages(),
             QStringList{QStringLiteral("剪贴板中不是点阵: 第 1 行: 只能用 '#' (有点) 和 '.' (无点)")});
    QCOMPARE(t.inkCount(), 3);

    // A 24 × 24 glyph goes into this 16 × 16 one at the top left, clipped.
    std::string big;
    for (int r = 0; r < 24; ++r) {
        big += std::string(24, r == 20 ? '#' : '.') + "\n";
    }
    big[0] = '#';
    big[23] = '#';
    clipboard->setText(QString::fromStdString(big));
    t.key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(t.inkCount(), 1);
    QVERIFY(t.doc().dot(0, 0));
}

void GlyphEditingPageTest::transformsFromTheMenu_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("after"); // the first two rows of the 16 × 16 glyph
    QTest::addColumn<bool>("marked");   // differs from the record (loaded empty)
    QTest::newRow("flip horizontally") << "flipHorizontally"
                                       << "..............##\n................\n"
                                       << true;
    QTest::newRow("flip vertically") << "flipVertically"
                                     << "................\n................\n"
                                     << true;
    QTest::newRow("invert") << "invert"
                            << "..##############\n################\n"
                            << true;
    QTest::newRow("clear") << "clear"
                           << "................\n................\n"
                           << false;
}

void GlyphEditingPageTest::transformsFromTheMenu() {
    QFETCH(QString, action);
    QFETCH(QString, after);
    QFETCH(bool, marked);
    EditingPage t;
    t.clickCell(0, 0);
    t.clickCell(0, 1);
    const std::string before = t.drawing();
    QVERIFY(t.triggerFromMenu(action.toLatin1().constData()));
    QCOMPARE(QString::fromStdString(t.drawing().substr(0, 34)), after);
    if (action == QStringLiteral("flipVertically")) {
        QVERIFY(t.doc().dot(15, 0) && t.doc().dot(15, 1));
    }
    QCOMPARE(t.saveCaption(), marked ? QStringLiteral("保存 *") : QStringLiteral("保存"));
    // The grid shows it at once.
    QCOMPARE(QColor(t.grab().pixel(t.cellCentre(0, 15))), t.doc().dot(0, 15) ? kBlack : kWhite);
    t.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.drawing(), before);
}

void GlyphEditingPageTest::copyFromTheFont() {
    EditingPage t(24, 24);
    QLineEdit* code = findControl<QLineEdit>(t.page.get(), kIdCodeUnicode);
    code->clear();
    QTest::keyClicks(code, QStringLiteral("5b57")); // 字
    QCOMPARE(t.inkCount(), 0);
    QVERIFY(t.triggerFromMenu("copyFromFont"));
    QVERIFY(t.prompter.messages().isEmpty());
    Rasteriser generation;
    const GlyphBitmap expected = generation.renderGlyph(u'字', t.doc().header().params);
    QVERIFY(!expected.isBlank());
    QVERIFY(t.doc().glyph() == expected);
    t.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t.inkCount(), 0);
}

void GlyphEditingPageTest::keyboardOnTheFocusedGrid() {
    EditingPage t;
    auto* box = findControl<QPlainTextEdit>(t.page.get(), kIdTextBox);
    box->setPlainText(QStringLiteral("BC"));
    t.clickCell(3, 3); // ink at (3, 3), the cursor there, the grid focused
    QVERIFY(t.page->hasFocus());
    QCOMPARE(QColor(t.grab().pixel(t.cellCentre(3, 3) - QPoint(6, 6))), kRed); // the cursor's frame
    t.key(Qt::Key_Right);
    t.key(Qt::Key_Right);
    t.key(Qt::Key_Down);
    t.key(Qt::Key_Left);
    t.key(Qt::Key_Space);
    QVERIFY(t.doc().dot(4, 4));
    QImage image = t.grab();
    QCOMPARE(QColor(image.pixel(t.cellCentre(4, 4) - QPoint(6, 6))), kRed);
    QCOMPARE(QColor(image.pixel(t.cellCentre(3, 3) - QPoint(6, 6))), kBlack);
    t.key(Qt::Key_Space);
    QVERIFY(!t.doc().dot(4, 4));
    t.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(t.doc().dot(4, 4));

    // PageDown and PageUp walk the text box as the buttons do; the grid keeps the focus.
    box->moveCursor(QTextCursor::Start);
    t.page->setFocus();
    t.key(Qt::Key_PageDown);
    QCOMPARE(findControl<QLineEdit>(t.page.get(), kIdCharacterBox)->text(), QStringLiteral("B"));
    t.key(Qt::Key_PageDown);
    QCOMPARE(findControl<QLineEdit>(t.page.get(), kIdCharacterBox)->text(), QStringLiteral("C"));
    t.key(Qt::Key_PageUp);
    QCOMPARE(findControl<QLineEdit>(t.page.get(), kIdCharacterBox)->text(), QStringLiteral("C"));
    QCOMPARE(findControl<QLineEdit>(t.page.get(), kIdCodeUnicode)->text(), QStringLiteral("0043"));
    QVERIFY(t.page->hasFocus());

    // Ctrl+S saves with the page's rules: the record of the character box.
    t.key(Qt::Key_Space);
    QCOMPARE(t.saveCaption(), QStringLiteral("保存 *"));
    t.key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(t.prompter.lastMessage()->text, QStringLiteral("保存成功!"));
    QCOMPARE(t.saveCaption(), QStringLiteral("保存"));
    const std::vector<std::uint8_t> file = test::readBytes(t.path);
    QCOMPARE(int(file[kHeaderSize + 0x43 * 32 + 4 * 2]), 0x08); // row 4, column 4
}

void GlyphEditingPageTest::menuOnlyOverTheGrid() {
    EditingPage t;
    const QPoint overTextBox = findControl(t.page.get(), kIdTextBox)->geometry().center();
    QVERIFY(t.openMenuAt(overTextBox) == nullptr);
    QMenu* menu = t.openMenuAt(t.cellCentre(8, 8));
    QVERIFY(menu != nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    QCOMPARE(texts, (QStringList{"撤销(&U)", "重做(&R)", "复制字形(&C)", "粘贴字形(&P)", "水平翻转(&H)",
                                 "垂直翻转(&V)", "反色(&I)", "清空(&L)", "从字体重新生成(&F)"}));
    // The page with the menu where it opened, on a canvas large enough for both.
    const QImage page = t.grab();
    const QImage menuImage = menu->grab().toImage();
    const QPoint at = t.cellCentre(8, 8);
    QImage shot(std::max(page.width(), at.x() + menuImage.width()),
                std::max(page.height(), at.y() + menuImage.height()), QImage::Format_RGB32);
    shot.fill(t.page->palette().color(QPalette::Window));
    {
        QPainter painter(&shot);
        painter.drawImage(0, 0, page);
        painter.drawImage(at, menuImage);
    }
    menu->close();
    saveScreenshot(shot, "editor-grid-menu.png");
}

void GlyphEditingPageTest::zoomEnlargesTheGridInItsFrame() {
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

QUILLET_TEST_CLASS(GlyphEditingPageTest);

#include "GlyphEditingPageTest.moc"

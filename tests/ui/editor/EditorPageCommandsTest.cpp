// The editing commands of the editor page, through the real page: shifts, undo and redo, the clipboard,
// the grid's context menu and its transforms, copying from the font, and the keyboard on the focused
// grid. With QUILLET_SCREENSHOT_DIR set, the menu is saved there as a picture.

#include "EditorPageFixture.h"

using namespace quillet;
using namespace quillet::modify_ids;
using namespace quillet::test::page;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

class EditorPageCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void shiftIntoThePaddingAndRefusedShifts();
    void undoAndRedoByKeysAndMenu();
    void fieldsKeepTheirOwnUndoAndClipboard();
    void copyAndPaste();
    void transformsFromTheMenu_data();
    void transformsFromTheMenu();
    void copyFromTheFont();
    void keyboardOnTheFocusedGrid();
    void menuOnlyOverTheGrid();
};

void EditorPageCommandsTest::shiftIntoThePaddingAndRefusedShifts() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(12, 12);
    test::putRecord(bytes, 12, 12, 0x41, recordWith(12, 12, {{8, 11}}));
    test::putRecord(bytes, 12, 12, 0x42, recordWith(12, 12, {{0, 0}}));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    QCOMPARE(t.grid().cellSize(), 21u);
    QCOMPARE(int(t.grid().gridMargin()), 2);
    t.typeUnicode(QStringLiteral("41"));
    auto* shiftX = t.control<UpDownControl>(kIdShiftX);
    auto* shiftY = t.control<UpDownControl>(kIdShiftY);
    QLineEdit* buddyX = t.edit(kIdShiftXBuddy);
    QLineEdit* buddyY = t.edit(kIdShiftYBuddy);
    const auto& doc = t.page->document();

    // Four steps right move the ink through the padding to the last stored column, painted beside
    // the grid; every accepted step puts the control back to 0.
    for (int i = 0; i < 4; ++i) {
        shiftX->increaseButton()->click();
        QCOMPARE(buddyX->text(), QStringLiteral("0"));
    }
    QVERIFY(doc.dot(8, 15));
    QCOMPARE(t.inkCount(), 1);

    // The fifth is refused and leaves the control at 1; the same arrow then does nothing until the
    // other arrow has brought it back to 0, which only repaints.
    shiftX->increaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("1"));
    QCOMPARE(shiftX->GetPos(), 1);
    shiftX->increaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("1"));
    shiftX->decreaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("0"));
    QVERIFY(doc.dot(8, 15));
    shiftX->increaseButton()->click();
    QCOMPARE(buddyX->text(), QStringLiteral("1"));
    QVERIFY(doc.dot(8, 15));
    shiftX->decreaseButton()->click();
    shiftX->decreaseButton()->click();
    QVERIFY(doc.dot(8, 14));
    QCOMPARE(buddyX->text(), QStringLiteral("0"));

    // Up with ink in row 0 is refused; down once only brings the control back, down again moves. The
    // shifted 'A' is given up when the page asks.
    t.prompter.saveChoiceAnswers.enqueue(Prompter::SaveChoice::Discard);
    t.typeUnicode(QStringLiteral("42"));
    shiftY->increaseButton()->click();
    QCOMPARE(buddyY->text(), QStringLiteral("1"));
    QVERIFY(doc.dot(0, 0));
    shiftY->decreaseButton()->click();
    QCOMPARE(buddyY->text(), QStringLiteral("0"));
    QVERIFY(doc.dot(0, 0));
    shiftY->decreaseButton()->click();
    QCOMPARE(buddyY->text(), QStringLiteral("0"));
    QVERIFY(doc.dot(1, 0));
    QCOMPARE(t.inkCount(), 1);
    QCOMPARE(pixel(t.grab(), t.cellCentre(1, 0)), kBlack);
    QVERIFY(t.prompter.messages().isEmpty());
}

void EditorPageCommandsTest::undoAndRedoByKeysAndMenu() {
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
    t.prompter.saveChoiceAnswers.enqueue(Prompter::SaveChoice::Discard);
    QLineEdit* code = findControl<QLineEdit>(t.page.get(), kIdCodeUnicode);
    code->clear();
    QTest::keyClicks(code, QStringLiteral("42"));
    QCOMPARE(t.saveCaption(), QStringLiteral("保存"));
    QVERIFY(!t.doc().canUndo());
}

void EditorPageCommandsTest::fieldsKeepTheirOwnUndoAndClipboard() {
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

void EditorPageCommandsTest::copyAndPaste() {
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

void EditorPageCommandsTest::transformsFromTheMenu_data() {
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

void EditorPageCommandsTest::transformsFromTheMenu() {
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

void EditorPageCommandsTest::copyFromTheFont() {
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

void EditorPageCommandsTest::keyboardOnTheFocusedGrid() {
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

    // PageDown and PageUp walk the text box as the buttons do; the grid keeps the focus. The edit is
    // given up when the page asks.
    t.prompter.saveChoiceAnswers.enqueue(Prompter::SaveChoice::Discard);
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

void EditorPageCommandsTest::menuOnlyOverTheGrid() {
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

QUILLET_TEST_CLASS(EditorPageCommandsTest);

#include "EditorPageCommandsTest.moc"

/*
 * Drives a real CLargeTextEdit with made-up key, mouse, clipboard and input method events and
 * compares its text, selection, cursor and scroll position with exact values. Positions count
 * UTF-16 units, and a line ends at CR LF alone, so a break takes up two positions. Each test
 * builds its own editor; those that send keys show it and give it the focus first. The clipboard
 * belongs to the whole application, so its content is set or read right beside the key that uses
 * it.
 */
#include "CLargeTextEdit.h"
#include "ExtractTests.h"
#include "UiTestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>

namespace quillet::test {

namespace {

QString qs(const std::u16string& units) {
    return QString::fromStdU16String(units);
}

// Array text in the shape of a 24 × 24 library's: 25 lines per character.
std::u16string arrayText(std::size_t characters) {
    // A block is 13 units of comment line and 24 rows of 17, so 421 units and 25 line breaks for
    // each character.
    std::u16string block = u"//4e00    \u4e00\r\n";
    for (int row = 0; row < 24; ++row) {
        block += u"0x00,0x7e,0x42,\r\n";
    }
    std::u16string text;
    text.reserve(block.size() * characters);
    for (std::size_t i = 0; i < characters; ++i) {
        text += block;
    }
    return text;
}

} // namespace

class LargeTextEditTest : public QObject {
    Q_OBJECT

private slots:
    void typingAndLineBreaks() {
        CLargeTextEdit edit;
        edit.resize(200, 120);
        edit.show();
        edit.setFocus();
        typeText(&edit, QStringLiteral("点阵"));
        QTest::keyClick(&edit, Qt::Key_Return);
        typeText(&edit, QStringLiteral("A"));
        QCOMPARE(qs(edit.text()), QStringLiteral("点阵\r\nA"));
        QCOMPARE(edit.lineCount(), std::size_t{2});

        // A break goes and comes back as one step.
        QTest::keyClick(&edit, Qt::Key_Left);
        // Left has put the cursor at 4, behind the LF; Backspace takes both units of the break and
        // leaves it at 2.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(qs(edit.text()), QStringLiteral("点阵A"));
        QTest::keyClick(&edit, Qt::Key_Enter);
        QTest::keyClick(&edit, Qt::Key_Up);
        QTest::keyClick(&edit, Qt::Key_End);
        // Enter put the cursor at 4 and Up and End brought it back to 2, so Delete starts before
        // the CR and must take the LF along.
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(qs(edit.text()), QStringLiteral("点阵A"));

        // Control keys type nothing.
        QTest::keyClick(&edit, Qt::Key_Escape);
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(qs(edit.text()), QStringLiteral("点阵A"));
    }

    void inputMethodCommitsAtTheCursor() {
        CLargeTextEdit edit;
        edit.setText(u"AB");
        edit.setCursorPosition(1);
        // A preedit string without a commit string is composition still going on, so it must stay
        // out of text().
        QInputMethodEvent composing(QStringLiteral("a"), {});
        QApplication::sendEvent(&edit, &composing);
        QCOMPARE(qs(edit.text()), QStringLiteral("AB"));
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("啊"));
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(qs(edit.text()), QStringLiteral("A啊B"));
        QCOMPARE(edit.cursorPosition(), std::size_t{2});
    }

    void selectCutPasteKeepUnitsExact() {
        CLargeTextEdit edit;
        edit.show();
        edit.setText(u"//000a    \n\r\n0x18,\r\n");
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(qs(edit.selectedText()), QStringLiteral("//000a    \n"));
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("//000a    \n"));

        QTest::keyClick(&edit, Qt::Key_Home);
        // From position 0, Shift+Down reaches column 0 of the next line at 13, so the cut takes
        // the first line together with its CR LF.
        QTest::keyClick(&edit, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(qs(edit.text()), QStringLiteral("0x18,\r\n"));

        // Line breaks from outside arrive as CR LF.
        QApplication::clipboard()->setText(QStringLiteral("a\nb"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(qs(edit.text()), QStringLiteral("a\r\nb0x18,\r\n"));
        QCOMPARE(edit.lineCount(), std::size_t{3});

        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(edit.selectedText(), edit.text());
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(qs(edit.text()), QString());
    }

    void upAndDownKeepTheColumn() {
        CLargeTextEdit edit;
        edit.show();
        edit.setText(u"0x00,0x7e,\r\n\r\n0x42,0x42,");
        edit.setFocus();
        // The lines start at 0, 12 and 14. Down from column 4 has to stop at 12 on the empty line
        // yet remember the 4, which gives 14 + 4 = 18 on the next Down.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(&edit, Qt::Key_Right);
        }
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.cursorPosition(), std::size_t{12}); // the empty line
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.cursorPosition(), std::size_t{18}); // column 4 again
        QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(edit.cursorPosition(), std::size_t{0});
        QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(edit.cursorPosition(), edit.text().size());
    }

    void clickPlacesTheCursorInTheLineHit() {
        CLargeTextEdit edit;
        edit.resize(200, 200);
        edit.show();
        edit.setText(u"first\r\nsecond\r\nthird");
        const int lineHeight = edit.fontMetrics().lineSpacing();
        // The lines start at 0, 7 and 15, and one and a half line heights is the middle of the
        // second. A click to the right of its text goes to the end of the line, before the CR LF.
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(150, lineHeight + lineHeight / 2));
        QCOMPARE(edit.cursorPosition(), std::size_t{13}); // end of "second"
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(1, lineHeight * 2 + 1));
        QCOMPARE(edit.cursorPosition(), std::size_t{15});
        // Shift keeps the anchor at 15 from the click before and moves the cursor to 0.
        QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(1, 1));
        QCOMPARE(qs(edit.selectedText()), QStringLiteral("first\r\nsecond\r\n"));
        QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, QPoint(3, lineHeight * 2 + 1));
        QCOMPARE(qs(edit.selectedText()), QStringLiteral("third"));
    }

    // Every unit shows: control characters, a lone CR or LF and a lone surrogate half draw something.
    void everyUnitIsVisible() {
        CLargeTextEdit edit;
        edit.resize(120, 60);
        edit.show();
        // The picture of the empty box is the reference: a unit that drew nothing would give the
        // same picture.
        const QImage blank = edit.viewport()->grab().toImage();
        for (char16_t unit : {u'\x01', u'\n', u'\r', u'\x7f', u'\u2028', char16_t(0xD800), u'A'}) {
            edit.setText(std::u16string(1, unit));
            QVERIFY2(edit.viewport()->grab().toImage() != blank, qPrintable(QString::number(unit, 16)));
        }
    }

    void keyboardFollowsTheCursorDownTheText() {
        CLargeTextEdit edit;
        edit.resize(200, 100);
        edit.show();
        edit.setText(arrayText(100));
        edit.setFocus();
        QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
        // The scroll bar counts whole lines, so at the end of the text its maximum is the index of
        // the top line.
        QCOMPARE(edit.firstVisibleLine(), static_cast<std::size_t>(edit.verticalScrollBar()->maximum()));
        QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(edit.firstVisibleLine(), std::size_t{0});
        QTest::keyClick(&edit, Qt::Key_PageDown);
        QVERIFY(edit.firstVisibleLine() > 0);
        QVERIFY(edit.cursorPosition() > 0);
    }
};

QUILLET_TEST_CLASS(LargeTextEditTest);

} // namespace quillet::test

#include "LargeTextEditTest.moc"

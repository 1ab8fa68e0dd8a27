// Choosing the glyph on the editor page: the Unicode and GB2312 code fields, the mode buttons, the walk
// through the text box and its line breaks.

#include "EditorPageFixture.h"

using namespace quillet;
using namespace quillet::modify_ids;
using namespace quillet::test::page;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

// Addresses glyphs through the real page and checks which record the grid then shows. Most tests
// write a library to a temporary directory, open it and then type codes or press the walk buttons,
// with the prompter's messages telling accepted input from refused. With the marked library,
// showsMarkOf tells from the grid which code's record is loaded. The temporary directory is
// declared before the page, so the page is destroyed before the directory is.
class EditorPageAddressingTest : public QObject {
    Q_OBJECT
private slots:
    void typedCodeDrawsTheGlyph();
    void codeFields_data();
    void codeFields();
    void modeButtonsOnlySwitchTheFields();
    void gb2312FieldShowsTheCodeOfEveryLoad();
    void walkingThroughTheTextBox();
    void shiftEnterInTheTextBoxIsALineBreak();
};

void EditorPageAddressingTest::typedCodeDrawsTheGlyph() {
    TempDir dir;
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    // Pairs of row and column. The corners test the limits of the grid; the two dots in row 7
    // would land elsewhere if rows and columns were swapped or the glyph stood upside down.
    const std::initializer_list<std::pair<int, int>> ink = {{0, 0},  {0, 15}, {7, 4},
                                                            {7, 11}, {15, 0}, {15, 15}};
    test::putRecord(bytes, 16, 16, 0x41, recordWith(16, 16, ink));
    PageUnderTest t;
    t.open(writeLibrary(dir, "lib.bin", bytes));
    t.typeUnicode(QStringLiteral("41"));
    QVERIFY(t.prompter.messages().isEmpty());
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("A"));

    const QImage image = t.grab();
    for (int row = 0; row < 16; ++row) {
        // All 256 cells are compared, so stray ink fails the test as surely as missing ink.
        for (int column = 0; column < 16; ++column) {
            bool inked = false;
            for (auto [r, c] : ink) {
                inked = inked || (r == row && c == column);
            }
            QCOMPARE(pixel(image, t.cellCentre(row, column)), inked ? kBlack : kWhite);
        }
    }
    // An ink cell keeps its top and left grid lines; in the last column its fill covers the outline.
    const QPoint origin = t.gridOrigin();
    // Cells are 16 pixels wide, so column 15 starts at x = 240. Point (240, 8) is on its left
    // line, (248, 0) on its top line and (241, 1) is the first pixel inside.
    QCOMPARE(pixel(image, origin + QPoint(15 * 16, 8)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(15 * 16 + 8, 0)), kLineGreen);
    QCOMPARE(pixel(image, origin + QPoint(15 * 16 + 1, 1)), kBlack);
    // x = 255 is the last pixel of the last column, where the fill wins over the outline.
    QCOMPARE(pixel(image, origin + QPoint(255, 1)), kBlack);
    // The same inner pixel one column to the left, at x = 225, belongs to a cell without ink.
    QCOMPARE(pixel(image, origin + QPoint(14 * 16 + 1, 1)), kWhite);
}

// Each row is one run of codeFields: the field typed into, the text, and either the glyph it must
// load or the message it must raise.
void EditorPageAddressingTest::codeFields_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("characterBox");
    QTest::addColumn<int>("loadedCode"); // -1: the glyph shown stays
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("form");

    // Fills the column a row has no use for: the code when the text is refused, the form when it
    // is accepted. Zero could not stand for "no code", since the row with a lone hash loads code
    // 0.
    const int none = -1;
    const int titleWarning = static_cast<int>(MessageForm::TitleWarning);
    const int infoError = static_cast<int>(MessageForm::InfoError);
    // clang-format off
    QTest::newRow("unicode 41") << kIdCodeUnicode << "41" << "A" << 0x41 << "" << none;
    QTest::newRow("unicode 0x41") << kIdCodeUnicode << "0x41" << "A" << 0x41 << "" << none;
    QTest::newRow("unicode 4E00") << kIdCodeUnicode << "4E00" << "一" << 0x4E00 << "" << none;
    // Text from the hash on is ignored, so "4#1" reads as 4 and the character box holds the
    // control character U+0004.
    QTest::newRow("unicode comment") << kIdCodeUnicode << "4#1" << QString(QChar(4)) << 4 << "" << none;
    QTest::newRow("unicode hash alone") << kIdCodeUnicode << "#" << "" << 0 << "" << none;
    QTest::newRow("unicode too long") << kIdCodeUnicode << "12345" << "" << none << "长度大于4！" << infoError;
    QTest::newRow("unicode illegal") << kIdCodeUnicode << "12G" << "" << none << "非法数据!" << titleWarning;
    QTest::newRow("gb2312 B0A1") << kIdCodeGb2312 << "B0A1" << "啊" << 0x554A << "" << none;
    QTest::newRow("gb2312 D7D6") << kIdCodeGb2312 << "D7D6" << "字" << 0x5B57 << "" << none;
    // The expected character is a left double quotation mark, written as an escape so that it is
    // not mistaken for a plain quote.
    QTest::newRow("gb2312 A1B0") << kIdCodeGb2312 << "A1B0" << "\u201C" << 0x201C << "" << none;
    // Both bytes are ASCII, so they decode to two characters: the box shows both, the grid loads
    // the first.
    QTest::newRow("gb2312 two letters") << kIdCodeGb2312 << "4142" << "AB" << 0x41 << "" << none;
    QTest::newRow("gb2312 illegal") << kIdCodeGb2312 << "4@" << "" << none << "非法数据!" << titleWarning;
    // clang-format on
}

void EditorPageAddressingTest::codeFields() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, characterBox);
    QFETCH(int, loadedCode);
    QFETCH(QString, message);
    QFETCH(int, form);

    TempDir dir;
    PageUnderTest t;
    t.open(writeLibrary(dir, "marked.bin", markedLibrary()));
    // Drops what opening the library recorded, so that only messages caused by typing are counted.
    t.prompter.clear();

    QLineEdit* edit = t.edit(field);
    edit->clear();
    QTest::keyClicks(edit, typed);
    if (message.isEmpty()) {
        // Holds for every key typed, not just the last: "0x41" passes through "0" and "0x" on the
        // way, and neither may raise a message.
        QVERIFY(t.prompter.messages().isEmpty());
        QCOMPARE(t.edit(kIdCharacterBox)->text(), characterBox);
        QVERIFY(showsMarkOf(*t.page, static_cast<std::uint16_t>(loadedCode)));
        // Exactly one dot means that nothing remains of the glyphs loaded by the shorter texts
        // before it.
        QCOMPARE(t.inkCount(), 1);
    } else {
        // Typing runs the handler at every key; only the last text is refused.
        QCOMPARE(t.prompter.messages(), QStringList{message});
        QCOMPARE(static_cast<int>(t.prompter.lastMessage()->form), form);
        // A refusal leaves the text in the field, so the user can correct it.
        QCOMPARE(edit->text(), typed);
    }
}

// No library is open here, yet the character box still follows the Unicode field.
void EditorPageAddressingTest::modeButtonsOnlySwitchTheFields() {
    PageUnderTest t;
    t.edit(kIdCodeUnicode)->setText(QStringLiteral("41"));
    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);
    QVERIFY(t.control<QRadioButton>(kIdGb2312Mode)->isChecked());
    QVERIFY(!t.edit(kIdCodeUnicode)->isEnabled());
    QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
    QTest::mouseClick(t.control(kIdUnicodeMode), Qt::LeftButton);
    QVERIFY(t.edit(kIdCodeUnicode)->isEnabled());
    QVERIFY(!t.edit(kIdCodeGb2312)->isEnabled());
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("41"));
    // Switching modes converts nothing: the GB2312 field keeps 0000, although with a library open
    // code 41 would show there as 0041.
    QCOMPARE(t.edit(kIdCodeGb2312)->text(), QStringLiteral("0000"));
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("A"));
}

void EditorPageAddressingTest::walkingThroughTheTextBox() {
    TempDir dir;
    PageUnderTest t;
    t.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.page.get()));
    t.open(writeLibrary(dir, "marked.bin", markedLibrary()));
    auto* box = t.control<QPlainTextEdit>(kIdTextBox);
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("c"));
    QCOMPARE(box->toPlainText(), QStringLiteral("ab\nc"));
    // Typing left the caret at the end; the walk has to begin before the first character.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    box->setTextCursor(cursor);
    // Chosen before the walk so that the loop can see the button stay checked while the fields
    // switch to Unicode.
    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);

    // Each press selects one character from the caret on, and the caret ends on the side walked
    // towards. In "ab\nc" the positions run from 0 to 4: Next from 2 selects the line break as (2,
    // 3). After a turn the same character comes again: at (3, 4) the caret is 4, so Prev selects
    // 'c' once more as (4, 3).
    const struct {
        int button;
        QChar character; // a null character: the press changes nothing
        int anchor;
        int caret;
    } steps[] = {
        {kIdPrev, QChar(), 0, 0}, {kIdNext, u'a', 0, 1},    {kIdNext, u'b', 1, 2},    {kIdNext, u'\n', 2, 3},
        {kIdNext, u'c', 3, 4},    {kIdNext, QChar(), 3, 4}, {kIdPrev, u'c', 4, 3},    {kIdPrev, u'\n', 3, 2},
        {kIdPrev, u'b', 2, 1},    {kIdPrev, u'a', 1, 0},    {kIdPrev, QChar(), 1, 0},
    };
    // Keeps the last character loaded, so a press at either end of the text is checked against the
    // glyph that must stay.
    QChar shown;
    for (const auto& step : steps) {
        t.click(step.button);
        QCOMPARE(t.page->focusWidget(), box);
        if (!step.character.isNull()) {
            shown = step.character;
        }
        // True only for the first press, Prev at position 0: nothing has been loaded yet, so the
        // GB2312 field is still enabled.
        if (shown.isNull()) {
            QVERIFY(t.edit(kIdCharacterBox)->text().isEmpty());
            QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
            continue;
        }
        QCOMPARE(t.edit(kIdCharacterBox)->text(), QString(shown));
        // Four hexadecimal digits in lower case: 'a' gives 0061 and the line break 000a.
        QCOMPARE(t.edit(kIdCodeUnicode)->text(),
                 QStringLiteral("%1").arg(shown.unicode(), 4, 16, QLatin1Char('0')));
        QVERIFY(showsMarkOf(*t.page, shown.unicode()));
        QCOMPARE(box->textCursor().anchor(), step.anchor);
        QCOMPARE(box->textCursor().position(), step.caret);
        // A walk addresses by Unicode but leaves the mode buttons as they are.
        QVERIFY(t.edit(kIdCodeUnicode)->isEnabled());
        QVERIFY(!t.edit(kIdCodeGb2312)->isEnabled());
        QVERIFY(t.control<QRadioButton>(kIdGb2312Mode)->isChecked());
    }
    QVERIFY(t.prompter.messages().isEmpty());
    // The button is already checked, so its state does not change; the click alone must enable the
    // field again.
    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);
    QVERIFY(t.edit(kIdCodeGb2312)->isEnabled());
}

// By default QPlainTextEdit turns Shift+Enter into a line separator inside the same block.
// toPlainText() would show either kind of break as "\n", so the raw text and the block count are
// compared instead.
void EditorPageAddressingTest::shiftEnterInTheTextBoxIsALineBreak() {
    FakePrompter prompter;
    CModifyDlg page(prompter);
    auto* box = findControl<QPlainTextEdit>(&page, kIdTextBox);
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(box, QStringLiteral("c"));
    QCOMPARE(box->document()->toRawText(), QStringLiteral("ab") + QChar(QChar::ParagraphSeparator) + "c");
    QCOMPARE(box->document()->blockCount(), 2);
}

// Whichever way a glyph is loaded, the GB2312 field shows its code as the field reads it (lead byte
// first), and what the user types there stays as typed.
void EditorPageAddressingTest::gb2312FieldShowsTheCodeOfEveryLoad() {
    TempDir dir;
    PageUnderTest t;
    t.open(writeLibrary(dir, "marked.bin", markedLibrary()));
    QLineEdit* gb2312 = t.edit(kIdCodeGb2312);
    QVERIFY(gb2312->toolTip().contains(QStringLiteral("D7D6")));
    t.typeUnicode(QStringLiteral("5B57"));
    QCOMPARE(gb2312->text(), QStringLiteral("D7D6"));
    t.typeUnicode(QStringLiteral("41"));
    QCOMPARE(gb2312->text(), QStringLiteral("0041"));
    // U+00FF has no GB2312 code, so the field is emptied rather than left with the code of the
    // glyph before.
    t.typeUnicode(QStringLiteral("FF"));
    QCOMPARE(gb2312->text(), QString());

    QTest::mouseClick(t.control(kIdGb2312Mode), Qt::LeftButton);
    gb2312->clear();
    QTest::keyClicks(gb2312, QStringLiteral("D7D6"));
    QCOMPARE(gb2312->text(), QStringLiteral("D7D6"));
    QCOMPARE(t.edit(kIdCharacterBox)->text(), QStringLiteral("字"));
    QVERIFY(showsMarkOf(*t.page, 0x5B57));
    // Loading by GB2312 code leaves the Unicode field alone, unlike the walk, which rewrites it:
    // FF is still the text typed above.
    QCOMPARE(t.edit(kIdCodeUnicode)->text(), QStringLiteral("FF"));
}

QUILLET_TEST_CLASS(EditorPageAddressingTest);

#include "EditorPageAddressingTest.moc"

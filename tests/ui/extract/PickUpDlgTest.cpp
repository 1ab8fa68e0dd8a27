/*
 * Works the extraction page through its own controls and checks what it shows, keeps, asks and
 * writes. Page puts a CPickUpDlg into a shown window with a FakePrompter: answers queued before a
 * click serve the file dialogs, and what the page asks or reports is logged in prompter.calls. The
 * usual path is to write a small library into a TempDir, select it, type text, generate and save,
 * then compare the result, the display box and the file bytes. typeInput() drops the last result,
 * so it has to come before generate(); the layout, index and order choices may follow it.
 */
#include "CColorLabel.h"
#include "CHoverButton.h"
#include "CLargeTextEdit.h"
#include "CPickUpDlg.h"
#include "CliRun.h"
#include "DialogBuilder.h"
#include "ExtractTests.h"
#include "FakePrompter.h"
#include "LibraryHeader.h"
#include "OutputFormat.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace quillet::test {

namespace {

using namespace pickup_ids;
using Bytes = std::vector<std::uint8_t>;
using Kind = FakePrompter::Kind;

// The glyphs of the worked example of an 8 × 8 library.
const Bytes kGlyphA = {0x18, 0x24, 0x42, 0x42, 0x7E, 0x42, 0x42, 0x00};
// One byte is one row with the leftmost pixel in the highest bit, so 0x7E sets columns 1 to 6.
const Bytes kGlyphAh = {0x00, 0x7E, 0x42, 0x7E, 0x42, 0x7E, 0x00, 0x00};

// The array text of A and 啊 from that library: two blocks of 69 units.
const QString kExampleText = QStringLiteral(
    "//0041    A\r\n0x18,\r\n0x24,\r\n0x42,\r\n0x42,\r\n0x7e,\r\n0x42,\r\n0x42,\r\n0x00,\r\n"
    "//554a    啊\r\n0x00,\r\n0x7e,\r\n0x42,\r\n0x7e,\r\n0x42,\r\n0x7e,\r\n0x00,\r\n0x00,\r\n");

// Keeps every unit, control characters and lone CR or LF included, and gives QCOMPARE a type it
// can print when a check fails.
QString qs(const std::u16string& units) {
    return QString::fromStdU16String(units);
}

// A complete library of size × size glyphs, all blank but the given records.
std::filesystem::path writeLibrary(const TempDir& dir, const std::string& name, int size,
                                   const std::map<char16_t, Bytes>& records = {}) {
    // Glyphs without a record stay blank, so a test lists just the characters whose pixels it
    // wants to check.
    TestLibrary library(size, size, leaveBlank);
    library.records = records;
    const std::filesystem::path path = dir / name;
    library.write(path);
    return path;
}

QString qpath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The page with its controls found by id, as the main window shows it.
struct Page {
    // The order of these members matters. The page is built from the prompter and the window, so
    // both must exist before it, and at the end the window is destroyed while the prompter is
    // still there.
    FakePrompter prompter;
    QWidget window;
    CPickUpDlg* page = new CPickUpDlg(prompter, &window);

    // Later checks with isVisible() can hold only once the top window is shown.
    Page() { window.show(); }

    template <typename T = QWidget> T* control(int id) const {
        // A wrong id ends the run with its number; a null handed back would crash in the caller
        // without telling which control was missing.
        T* found = findControl<T>(page, id);
        if (!found) {
            qFatal("control %d missing", id);
        }
        return found;
    }
    QPushButton* button(int id) const { return control<QPushButton>(id); }
    QPlainTextEdit* input() const { return control<QPlainTextEdit>(kIdInputBox); }
    QComboBox* sources() const { return control<QComboBox>(kIdSourceCombo); }
    QComboBox* indexes() const { return control<QComboBox>(kIdIndexCombo); }
    CLargeTextEdit* display() const { return control<CLargeTextEdit>(kIdDisplayBox); }
    QString fontLabel() const { return control<QLabel>(kIdFontLabel)->text(); }
    QString countLabel() const { return control<QLabel>(kIdCountLabel)->text(); }
    QProgressBar* progress() const { return control<QProgressBar>(kIdProgress); }

    void selectLibrary(const std::filesystem::path& path) {
        // The click runs the whole exchange with the prompter before it returns, so the answer has
        // to be in the queue first.
        prompter.openAnswers.enqueue(qpath(path));
        button(kIdSelectLibrary)->click();
    }
    void generate() { button(kIdGenerate)->click(); }
    void clearAll() { button(kIdClear)->click(); }
    void saveTxt(const std::filesystem::path& path) {
        prompter.saveAnswers.enqueue(qpath(path));
        button(kIdSaveTxt)->click();
    }
    void saveBin(const std::filesystem::path& path) {
        prompter.saveAnswers.enqueue(qpath(path));
        button(kIdSaveBin)->click();
    }
    QComboBox* formats() const { return control<QComboBox>(kIdFormatCombo); }
    // Chooses the format of `option` ("--lvgl") in the list and presses "保存", the save dialog
    // answering `path` (cancelled when empty).
    void saveAs(const QString& option, const std::filesystem::path& path = {}) {
        // Each item carries its option word as data, and findData gives -1 when no item has it.
        const int at = formats()->findData(option);
        if (at < 0) {
            qFatal("no format %s in the list", qPrintable(option));
        }
        formats()->setCurrentIndex(at);
        if (!path.empty()) {
            prompter.saveAnswers.enqueue(qpath(path));
        }
        button(kIdSaveC)->click();
    }
    // Empties the box with "<-清空->" and types the text in, as a user would.
    void typeInput(const QString& text) {
        // Clearing drops the last result and the display text as well. A test that needs the old
        // result to survive an edit calls typeText() on the box instead.
        clearAll();
        input()->setFocus();
        typeText(input(), text);
    }
};

} // namespace

class PickUpDlgTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheAsciiSetAndItsCount() {
        Page p;
        QCOMPARE(p.page->inputText(), buildCharacterSet(ExtractSource::Ascii));
        // The number pins down buildCharacterSet() itself, which the comparison before takes as
        // its reference.
        QCOMPARE(p.page->inputText().size(), std::size_t{126});
        QCOMPARE(p.input()->toPlainText().front(), QChar(1));
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符126"));
        QCOMPARE(p.fontLabel(), QString());
        QCOMPARE(qs(p.display()->text()), QString());
        QCOMPARE(p.progress()->value(), 0);
        QVERIFY(p.progress()->orientation() == Qt::Vertical);

        const QStringList sources{"UNICODE", "ASCII", "GB2312", "输入框输入"};
        const QStringList indexes{"不用索引", "UNICODE", "GB2312"};
        // Other tests choose sources and indexes by number, so the order of the items matters as
        // much as their wording.
        for (int i = 0; i < sources.size(); ++i) {
            QCOMPARE(p.sources()->itemText(i), sources[i]);
        }
        for (int i = 0; i < indexes.size(); ++i) {
            QCOMPARE(p.indexes()->itemText(i), indexes[i]);
        }
        QCOMPARE(p.sources()->currentText(), QStringLiteral("ASCII"));
        QCOMPARE(p.indexes()->currentText(), QStringLiteral("不用索引"));
        QVERIFY(!p.page->library().selected);
        QVERIFY(p.page->result().empty());
        QVERIFY(p.prompter.calls.isEmpty());
    }

    void buttonsAndLabelsHaveTheirColoursAndTips() {
        Page p;
        // What one button must show: its face colour at rest, its face colour with the focus, and
        // its tip, held as UTF-8.
        struct Look {
            int id;
            ColorRef face;
            ColorRef focusFace;
            const char* tip;
        };
        const Look looks[] = {
            {kIdSelectLibrary, rgb(251, 170, 251), rgb(235, 170, 251),
             "选择本软件生成好的标准UNICODE字库文件!"},
            {kIdSaveTxt, rgb(176, 196, 236), rgb(160, 196, 236), "保存点阵信息到TXT文本文件!"},
            {kIdSaveBin, rgb(176, 196, 236), rgb(160, 196, 236), "保存点阵信息到BIN文件!"},
            {kIdGenerate, rgb(176, 196, 236), rgb(160, 196, 236), "根据输入框的字符生成点阵信息!"},
            {kIdClear, rgb(176, 196, 236), rgb(160, 196, 236), "清空输入框、显示框和转换结果!"},
        };
        for (const Look& look : looks) {
            auto* button = p.control<CHoverButton>(look.id);
            QCOMPARE(button->stateColor(CHoverButton::NormalFace), look.face);
            QCOMPARE(button->stateColor(CHoverButton::FocusFace), look.focusFace);
            QVERIFY(!button->isFlatLook());
            QCOMPARE(button->hoverTip(), QString::fromUtf8(look.tip));
            QVERIFY(button->isHoverTipActive());
        }
        QCOMPARE(p.control<CColorLabel>(kIdInputCaption)->foreColor(), rgb(24, 45, 231));
        QCOMPARE(p.control<CColorLabel>(kIdDisplayCaption)->foreColor(), rgb(24, 45, 231));
        QCOMPARE(p.control<CColorLabel>(kIdFontLabel)->foreColor(), rgb(245, 48, 245));
        QCOMPARE(p.control<CColorLabel>(kIdInputCaption)->text(), QStringLiteral("需要转换的汉字输入框:"));
        // The count label takes no colour of its own: the cast gives null for a widget that is not
        // a CColorLabel.
        QVERIFY(!qobject_cast<CColorLabel*>(p.control(kIdCountLabel)));
    }

    // ASCII has no row because a new page already stands on it, and setting a combo box to its
    // current index sends no change signal. The test comes back to ASCII from each of the other
    // sources instead.
    void sourcesFillTheInputBox_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("units");
        QTest::newRow("UNICODE") << 0 << 65535;
        QTest::newRow("GB2312") << 2 << 8178;
        QTest::newRow("输入框输入") << 3 << 11;
    }
    void sourcesFillTheInputBox() {
        QFETCH(int, source);
        QFETCH(int, units);
        Page p;
        p.sources()->setCurrentIndex(source);
        // The position in the list is used as the value of ExtractSource, so the two orders have
        // to agree. The units column guards against a character set that is wrong on both sides of
        // the comparison.
        const std::u16string expected = buildCharacterSet(static_cast<ExtractSource>(source));
        QCOMPARE(p.page->inputText(), expected);
        QCOMPARE(static_cast<int>(expected.size()), units);
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符%1").arg(units));
        QVERIFY(p.input()->isEnabled());
        // Back to ASCII: the control characters come back as they are, CR and LF apart.
        p.sources()->setCurrentIndex(1);
        QCOMPARE(p.page->inputText(), buildCharacterSet(ExtractSource::Ascii));
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符126"));
    }

    // The prompt is ordinary input as long as it stays in the box: its 11 units are extracted like
    // typed text. The result drops repeated characters, so a count of 11 also means that none of
    // them occurs twice.
    void promptTextIsExtractedUnlessReplaced() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        p.sources()->setCurrentIndex(3);
        p.generate();
        QCOMPARE(p.page->result().count(), 11);
        QCOMPARE(p.page->result().codes.front(), u'请');
        QCOMPARE(p.page->result().codes.back(), u'！');
    }

    void typedLineBreakCountsTwoUnits() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        // Drops the call logged for selecting the library, so that the isEmpty() check further
        // down starts from nothing.
        p.prompter.clear();
        p.typeInput(QStringLiteral("啊字"));
        QTest::keyClick(p.input(), Qt::Key_Return);
        typeText(p.input(), QStringLiteral("A"));
        // Two characters, CR, LF and A make 5 units, although the user pressed Return once.
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符5"));
        QCOMPARE(qs(p.page->inputText()), QStringLiteral("啊字\r\nA"));
        // Return went into the box and clicked no button.
        QVERIFY(p.prompter.calls.isEmpty());

        p.generate();
        // CR and LF are extracted as characters of their own, in input order. In the comment line
        // of each, the character itself stands before the CR LF that ends the line.
        QCOMPARE(p.page->result().codes, (std::vector<char16_t>{u'啊', u'字', u'\r', u'\n', u'A'}));
        const QString shown = qs(p.display()->text());
        QVERIFY(shown.contains(QStringLiteral("//000d    \r\r\n")));
        QVERIFY(shown.contains(QStringLiteral("//000a    \n\r\n")));
        QCOMPARE(qs(p.page->result().text), shown);
    }

    // Undoing the user's edits brings back the exact units the source put in.
    void undoingEditsRestoresTheExactSource() {
        Page p;
        p.input()->setFocus();
        p.input()->moveCursor(QTextCursor::End);
        // The ASCII set already holds an x. The label counts units and not different characters,
        // so it still goes from 126 to 127.
        typeText(p.input(), QStringLiteral("x"));
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符127"));
        p.input()->undo();
        QCOMPARE(p.page->inputText(), buildCharacterSet(ExtractSource::Ascii));
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符126"));
    }

    // An edit changes the units it touches and no other: the control characters, CR and LF apart, and
    // the units the box's document keeps its own way (U+2029, U+FDD0, U+FDD1) stay as the source put
    // them in.
    void typedCharacterKeepsEveryOtherUnit_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("ASCII, typed at the end") << 1 << true;
        QTest::newRow("ASCII, typed at the start") << 1 << false;
        QTest::newRow("UNICODE, typed at the end") << 0 << true;
        QTest::newRow("UNICODE, typed at the start") << 0 << false;
    }
    void typedCharacterKeepsEveryOtherUnit() {
        QFETCH(int, source);
        QFETCH(bool, atEnd);
        Page p;
        p.sources()->setCurrentIndex(source);
        const std::u16string units = buildCharacterSet(static_cast<ExtractSource>(source));
        p.input()->setFocus();
        p.input()->moveCursor(atEnd ? QTextCursor::End : QTextCursor::Start);
        typeText(p.input(), QStringLiteral("字"));
        const std::u16string expected = atEnd ? units + u"字" : u"字" + units;
        // Comparing the sizes first tells a lost or added unit from a changed one. QVERIFY then
        // compares the whole text without printing up to 65,536 units on failure.
        QCOMPARE(p.page->inputText().size(), expected.size());
        QVERIFY(p.page->inputText() == expected);
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符%1").arg(units.size() + 1));

        // Deleting the typed character gives the source back, unit for unit.
        QTest::keyClick(p.input(), Qt::Key_Backspace);
        QVERIFY(p.page->inputText() == units);
    }

    void typedLineBreakBetweenSourceUnitsIsCrLf() {
        Page p;
        p.input()->setFocus();
        p.input()->moveCursor(QTextCursor::End);
        // Left steps back over the last unit, so the break goes in before it, at 125. It is one
        // key press but two units: 126 + 2 = 128.
        p.input()->moveCursor(QTextCursor::Left);
        QTest::keyClick(p.input(), Qt::Key_Return);
        std::u16string expected = buildCharacterSet(ExtractSource::Ascii);
        expected.insert(expected.size() - 1, u"\r\n");
        QVERIFY(p.page->inputText() == expected);
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符128"));
    }

    // Shift+Enter breaks the line as Enter does; it never puts in U+2028.
    void shiftEnterIsALineBreak() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        p.typeInput(QStringLiteral("啊"));
        // QPlainTextEdit on its own answers Shift+Enter with a line separator, which would then be
        // extracted as a character. Return and the Enter of the keypad are different key codes, so
        // both are tried.
        QTest::keyClick(p.input(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(p.input(), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
        typeText(p.input(), QStringLiteral("A"));
        QCOMPARE(qs(p.page->inputText()), QStringLiteral("啊\r\n\r\nA"));
        QVERIFY(!p.input()->document()->toRawText().contains(QChar::LineSeparator));
        p.generate();
        // Six units give four codes: the second CR and LF repeat the first pair and are dropped.
        QCOMPARE(p.page->result().codes, (std::vector<char16_t>{u'啊', u'\r', u'\n', u'A'}));
    }

    void generateIsRefusedWithoutLibraryOrText() {
        TempDir dir;
        Page p;
        // A new page already has the ASCII set in its box, so the library is all that is missing
        // here.
        p.generate();
        QCOMPARE(p.prompter.messages(), QStringList{QStringLiteral("请先选择好标准的UNICODE字库!")});
        QCOMPARE(p.prompter.lastMessage()->form, MessageForm::TitleWarning);

        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        // The library is selected by now, which leaves the empty box as the one reason to refuse.
        p.clearAll();
        p.prompter.clear();
        p.generate();
        QCOMPARE(p.prompter.messages(), QStringList{QStringLiteral("请输入需要转换的字符!")});
        QCOMPARE(p.prompter.lastMessage()->form, MessageForm::TitleWarning);
        QVERIFY(p.page->result().empty());
        QCOMPARE(qs(p.display()->text()), QString());
    }

    void selectingLibraries() {
        TempDir dir;
        Page p;
        // Cancelled: nothing happens.
        button1Cancelled(p);

        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        QVERIFY(p.page->library().selected);
        QCOMPARE(p.fontLabel(), QStringLiteral("UNICODE:宋体 [宽高:8X8]"));
        QCOMPARE(p.prompter.calls.last().filter,
                 QStringLiteral("字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||"));
        QVERIFY(p.prompter.messages().isEmpty());

        // A file that is not a library: refused without an icon, and no library stays selected.
        Bytes notLibrary(200, 0);
        // The file opens and can be read, so it is turned down for its content and not for a file
        // error.
        notLibrary[0] = 'N';
        notLibrary[1] = 'U';
        writeBytes(dir / "nu.bin", notLibrary);
        p.selectLibrary(dir / "nu.bin");
        QCOMPARE(p.prompter.lastMessage()->text,
                 QStringLiteral("字库文件读取失败，请检查是否本软件生成的标准字库!"));
        QCOMPARE(p.prompter.lastMessage()->form, MessageForm::TitleNoIcon);
        QVERIFY(!p.page->library().selected);
        // The label names no library, as none is selected now.
        QCOMPARE(p.fontLabel(), QString());
        // The library chosen before the refused file must not come back into use, so generate has
        // to ask for one.
        p.generate();
        QCOMPARE(p.prompter.lastMessage()->text, QStringLiteral("请先选择好标准的UNICODE字库!"));

        // A file that cannot be opened goes to the file-error box.
        p.prompter.clear();
        p.selectLibrary(dir / "missing.bin");
        // A file that fails to open is reported as a FileError that names it, while wrong content
        // is reported as a Message.
        QCOMPARE(p.prompter.calls.last().kind, Kind::FileError);
        QVERIFY(p.prompter.calls.last().text.contains(QStringLiteral("missing.bin")));
        QVERIFY(!p.page->library().selected);
    }

    void libraryGoneAtGenerateKeepsThePreviousResult() {
        TempDir dir;
        Page p;
        const std::filesystem::path library = writeLibrary(dir, "lib8.bin", 8, {{u'A', kGlyphA}});
        p.selectLibrary(library);
        p.typeInput(QStringLiteral("A"));
        p.generate();
        const std::u16string shown = p.display()->text();
        std::filesystem::remove(library);
        // typeText() adds to the box without clearing, so the input becomes AB while the result
        // still holds A alone. If generate replaced the codes or the display before it had read
        // the library, the checks below would show it.
        typeText(p.input(), QStringLiteral("B"));
        p.prompter.clear();
        p.generate();
        // The failure is told once: the file error is the only call, with no second message after
        // it.
        QCOMPARE(p.prompter.calls.size(), 1);
        QCOMPARE(p.prompter.calls[0].kind, Kind::FileError);
        QCOMPARE(p.page->result().codes, std::vector<char16_t>{u'A'});
        QCOMPARE(p.display()->text(), shown);
        QCOMPARE(p.progress()->value(), 0);
    }

    // The head column is what the BIN file holds before the glyphs. It is empty without an index;
    // with one it is 20 bytes and then two bytes for each character, 24 in all here. The UNICODE
    // index stores 0x554A with the low byte first, as 4A 55.
    void generateAndSaveTheWorkedExample_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<Bytes>("head");
        QTest::newRow("不用索引") << 0 << Bytes{};
        QTest::newRow("UNICODE") << 1 << Bytes{0x50, 0x41, 0x55, 0x4E, 8, 0, 0, 0, 8,    0,    0,    0,
                                               8,    0,    0,    0,    2, 0, 0, 0, 0x41, 0x00, 0x4A, 0x55};
        // Same length and layout as the UNICODE head, but 啊 is given by its GB2312 code, B0 A1,
        // with the high byte first. A stays 41 00.
        QTest::newRow("GB2312") << 2 << Bytes{0x50, 0x41, 0x47, 0x42, 8, 0, 0, 0, 8,    0,    0,    0,
                                              8,    0,    0,    0,    2, 0, 0, 0, 0x41, 0x00, 0xB0, 0xA1};
    }
    void generateAndSaveTheWorkedExample() {
        QFETCH(int, index);
        QFETCH(Bytes, head);
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8, {{u'A', kGlyphA}, {u'啊', kGlyphAh}}));
        // The second A repeats the first, so two characters are extracted and the progress stands
        // at 50 after one of them.
        p.typeInput(QStringLiteral("A啊A"));
        // A spy records just the signals sent after it is made, so it has to be there before
        // generate().
        QSignalSpy progress(p.progress(), &QProgressBar::valueChanged);
        p.generate();
        QCOMPARE(qs(p.display()->text()), kExampleText);
        QCOMPARE(progress.size(), 2); // 0 is where it starts; then 50 and back to 0, never 100
        QCOMPARE(progress.at(0).at(0).toInt(), 50);
        QCOMPARE(p.progress()->value(), 0);

        // The index is chosen after the extraction: saving the BIN file applies the choice that
        // stands at that moment and needs no new result.
        p.indexes()->setCurrentIndex(index);
        p.prompter.clear();
        p.saveTxt(dir / "FontLib.txt");
        p.saveBin(dir / "FontLib.bin");
        // Each save logs two calls, the file dialog and then the message, so 0 and 1 belong to the
        // TXT file and 2 and 3 to the BIN file.
        QCOMPARE(p.prompter.calls.size(), 4);
        QCOMPARE(p.prompter.calls[0].text, QStringLiteral("FontLib.txt"));
        QCOMPARE(p.prompter.calls[0].filter, QStringLiteral("点阵文件 (*.Txt)|*.txt|所有文件 (*.*)|*.*||"));
        QCOMPARE(p.prompter.calls[2].text, QStringLiteral("FontLib.bin"));
        QCOMPARE(p.prompter.calls[2].filter, QStringLiteral("点阵文件 (*.bin)|*.bin|所有文件 (*.*)|*.*||"));
        for (int i : {1, 3}) {
            QCOMPARE(p.prompter.calls[i].text, QStringLiteral("保存成功!"));
            QCOMPARE(p.prompter.calls[i].form, MessageForm::TitleInformation);
        }

        const Bytes txt = readBytes(dir / "FontLib.txt");
        // The example text has 2 × 69 = 138 units, and 138 × 2 bytes are 276, which leaves no room
        // for a byte order mark. The first bytes show that the low byte comes first.
        QCOMPARE(txt.size(), std::size_t{276});
        QCOMPARE(Bytes(txt.begin(), txt.begin() + 14),
                 (Bytes{0x2F, 0, 0x2F, 0, 0x30, 0, 0x30, 0, 0x34, 0, 0x31, 0, 0x20, 0}));
        // The glyphs follow in the order in which their characters first appear, A and then 啊.
        // That makes 16 bytes without an index and 24 + 16 = 40 with one.
        Bytes bin = head;
        bin.insert(bin.end(), kGlyphA.begin(), kGlyphA.end());
        bin.insert(bin.end(), kGlyphAh.begin(), kGlyphAh.end());
        QCOMPARE(readBytes(dir / "FontLib.bin"), bin);

        // Saving again, in either order, writes the same files.
        p.saveBin(dir / "again.bin");
        p.saveTxt(dir / "again.txt");
        QCOMPARE(readBytes(dir / "again.bin"), bin);
        QCOMPARE(readBytes(dir / "again.txt"), txt);
    }

    void clearEmptiesBoxesAndResultButKeepsLabels() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        p.sources()->setCurrentIndex(2);
        p.indexes()->setCurrentIndex(2);
        p.generate();
        QVERIFY(!p.page->result().empty());

        p.clearAll();
        QCOMPARE(qs(p.page->inputText()), QString());
        QCOMPARE(p.input()->toPlainText(), QString());
        QCOMPARE(qs(p.display()->text()), QString());
        QCOMPARE(p.progress()->value(), 0);
        QVERIFY(p.page->result().empty());
        // Clearing leaves the GB2312 number in the label although the box is empty. The count is
        // taken anew at the next edit, which the end of this test checks with a single character.
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符8178"));
        QCOMPARE(p.fontLabel(), QStringLiteral("UNICODE:宋体 [宽高:8X8]"));
        QCOMPARE(p.sources()->currentIndex(), 2);
        QCOMPARE(p.indexes()->currentIndex(), 2);
        QVERIFY(p.page->library().selected);

        p.prompter.clear();
        p.saveTxt(dir / "t.txt");
        p.saveBin(dir / "b.bin");
        // With the result gone both saves are refused, and the loop below shows that the log holds
        // messages only, no file dialog.
        QCOMPARE(p.prompter.messages(), QStringList(2, QStringLiteral("请先转换好字库!")));
        for (const FakePrompter::Call& call : p.prompter.calls) {
            QCOMPARE(call.kind, Kind::Message);
            QCOMPARE(call.form, MessageForm::TitleWarning);
        }
        QVERIFY(!std::filesystem::exists(dir / "t.txt"));

        typeText(p.input(), QStringLiteral("字"));
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符1"));
    }

    void editsInTheDisplayBoxAreNotSaved() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8, {{u'A', kGlyphA}, {u'啊', kGlyphAh}}));
        p.typeInput(QStringLiteral("A啊A"));
        p.generate();
        p.display()->setFocus();
        // Ctrl+A selects the whole display text, so the typing replaces it. If saving read the
        // box, the file would hold three characters instead of the 138 units generated.
        QTest::keyClick(p.display(), Qt::Key_A, Qt::ControlModifier);
        typeText(p.display(), QStringLiteral("改过的"));
        QCOMPARE(qs(p.display()->text()), QStringLiteral("改过的"));
        p.saveTxt(dir / "FontLib.txt");
        const Bytes txt = readBytes(dir / "FontLib.txt");
        // Two bytes make one unit, hence the half size. Reading them in place as char16_t fits the
        // low-byte-first file on a little-endian machine.
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(txt.data()),
                                    static_cast<qsizetype>(txt.size() / 2)),
                 kExampleText);
    }

    void failedSaveReportsTheFileErrorAndKeepsTheOldFile() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib8.bin", 8));
        p.typeInput(QStringLiteral("A"));
        p.generate();
        p.prompter.clear();
        // The folder does not exist, so the write fails after the dialog has been answered: one
        // call for the dialog, one for the error.
        p.saveTxt(dir / "no-such-folder" / "FontLib.txt");
        QCOMPARE(p.prompter.calls.size(), 2);
        QCOMPARE(p.prompter.calls[1].kind, Kind::FileError);

#ifndef _WIN32
        // A write that fails part-way leaves the file that was there before (a file-size limit is POSIX).
        const Bytes old{1, 2, 3};
        writeBytes(dir / "old.bin", old);
        // One 8 × 8 glyph without an index takes 8 bytes, so a limit of 4 stops the write
        // part-way, while the old file with its 3 bytes was written before the limit applies. The
        // lambda tells its outcome by its return value, 0 for the two expected calls.
        const int status = runWithFileSizeLimit(4, [&] {
            p.prompter.clear();
            p.saveBin(dir / "old.bin");
            return p.prompter.calls.size() == 2 && p.prompter.calls[1].kind == Kind::FileError ? 0 : 1;
        });
        QCOMPARE(status, 0);
        QCOMPARE(readBytes(dir / "old.bin"), old);
#endif
        // A failed save keeps the result, so the user can save again under another name without a
        // new extraction.
        QVERIFY(!p.page->result().empty());
    }

    // The whole Unicode source of a 24 × 24 library: 27 million units of array text that still scroll.
    void wholeUnicodeSourceOfA24x24Library() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib24.bin", 24));
        p.sources()->setCurrentIndex(0);
        QCOMPARE(p.countLabel(), QStringLiteral("总共字符65535"));
        p.generate();
        QCOMPARE(p.page->result().count(), 65535);
        // Each character takes 13 units of comment line and 24 rows of 17 units, 421 in all, and
        // 65,535 × 421 is 27,590,235.
        QVERIFY(p.display()->text().size() > 27'000'000);
        // There are 25 lines for each character and one empty line behind the last break. The
        // source holds CR and LF as characters too; in their comment lines they are content, and
        // counting them as breaks would make the number too high.
        QCOMPARE(p.display()->lineCount(), std::size_t{65535 * 25 + 1});
        QScrollBar* bar = p.display()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // grab() paints the box at once, so this draws the far end of more than 1.6 million lines.
        QVERIFY(!p.display()->grab().isNull());
        QCOMPARE(p.display()->text(), p.page->result().text);
    }

    // The layout row below the buttons: choosing a scan picks its bit order, a result is shown and saved
    // in the layout chosen now, the order combo sorts the binary file, and "保存为C" writes both C files.
    void layoutRowAndSaveAsC() {
        TempDir dir;
        Page p;
        p.selectLibrary(writeLibrary(dir, "lib.bin", 8, {{u'A', kGlyphA}, {u'啊', kGlyphAh}}));
        p.typeInput(QStringLiteral("啊A"));
        p.generate();
        // The result follows the order of the input, 啊 first, so the two 69-unit halves of the
        // example change places.
        QCOMPARE(qs(p.display()->text()), kExampleText.mid(69) + kExampleText.left(69));

        auto* scan = p.control<QComboBox>(kIdScanCombo);
        auto* bitOrder = p.control<QComboBox>(kIdBitOrderCombo);
        auto* ink = p.control<QComboBox>(kIdInkCombo);
        auto* order = p.control<QComboBox>(kIdOrderCombo);
        QCOMPARE(scan->count(), 3);
        QCOMPARE(bitOrder->currentIndex(), 0);
        scan->setCurrentIndex(2); // pages: lsb first unless told otherwise
        QCOMPARE(bitOrder->currentIndex(), 1);
        // A in pages, lsb: column 1 holds rows 2-6 (0x7c), column 2 row 1 (0x02) and row 4 (0x10).
        QVERIFY(qs(p.display()->text())
                    .contains(QStringLiteral("//0041    A\r\n0x00,0x7c,0x12,0x11,0x11,0x12,0x7c,0x00,\r\n")));
        // The other ink inverts each byte of the page layout: 0x7c becomes 0x83, 0x12 becomes 0xed
        // and 0x00 becomes 0xff. The display follows the choice without a new generate.
        ink->setCurrentIndex(1);
        QVERIFY(qs(p.display()->text())
                    .contains(QStringLiteral("//0041    A\r\n0xff,0x83,0xed,0xee,0xee,0xed,0x83,0xff,\r\n")));
        QCOMPARE(p.display()->text(), p.page->result().text);

        // Order and index act on the file being written. 啊 was typed first, yet the sorted index
        // has to begin with 41 00, the smaller code.
        order->setCurrentIndex(1);
        p.indexes()->setCurrentIndex(1);
        p.saveBin(dir / "sorted.bin");
        const Bytes bin = readBytes(dir / "sorted.bin");
        // The sum is 20 bytes of head, two codes of 2 bytes and two glyphs of 8, so 40. The glyphs
        // start at offset 24, and FF 83 there is the start of A in inverted pages: the records
        // were sorted along with their codes.
        QCOMPARE(bin.size(), std::size_t{20 + 4 + 16});
        QCOMPARE(Bytes(bin.begin() + 20, bin.begin() + 24), (Bytes{0x41, 0x00, 0x4A, 0x55}));
        QCOMPARE(bin[24], std::uint8_t{0xFF});
        QCOMPARE(bin[25], std::uint8_t{0x83});

        // Names in the C code come from the file name: "my font" gives MY_FONT, in capitals and
        // with the space turned into an underscore. The header goes beside the .c file under the
        // same stem.
        p.prompter.saveAnswers.enqueue(qpath(dir / "my font.c"));
        p.button(kIdSaveC)->click();
        QCOMPARE(p.prompter.calls.back().kind, Kind::Message);
        QCOMPARE(p.prompter.calls.back().text, QStringLiteral("保存成功!"));
        const Bytes header = readBytes(dir / "my font.h");
        const std::string h(header.begin(), header.end());
        QVERIFY(h.find("#define MY_FONT_GLYPH_BYTES 8\n") != std::string::npos);
        QVERIFY(h.find("#define MY_FONT_COUNT 2\n") != std::string::npos);
        QVERIFY(std::filesystem::exists(dir / "my font.c"));

        // The row is on the page, below the buttons, its controls side by side.
        for (int id : {kIdScanCombo, kIdBitOrderCombo, kIdInkCombo, kIdOrderCombo, kIdSaveC}) {
            // geometry() is given in the coordinates of the parent widget, so these comparisons
            // mean something only for controls placed directly on the page.
            const QRect r = p.control(id)->geometry();
            QVERIFY(p.page->rect().contains(r));
            QVERIFY(r.top() >= p.button(kIdSaveTxt)->geometry().bottom());
            QVERIFY(p.control(id)->isVisible());
        }

        // Clearing removes the result, so this button has to refuse in the same words as the TXT
        // and BIN buttons.
        p.clearAll();
        p.prompter.clear();
        p.button(kIdSaveC)->click();
        QCOMPARE(p.prompter.messages(), QStringList{QStringLiteral("请先转换好字库!")});
    }

    // The format list offers every row of the formats table, in its order, C chosen first; each item
    // tells its format's line of help as a tooltip. It sits between the order list and "保存".
    void formatListOffersEveryFormat() {
        Page p;
        QComboBox* list = p.formats();
        QCOMPARE(list->count(), static_cast<int>(outputFormats().size()));
        for (int i = 0; i < list->count(); ++i) {
            const FormatRow& row = outputFormats()[static_cast<std::size_t>(i)]->row();
            // The option, label and help are views with a length, so each is converted with its
            // size and not read up to a null. The option word is the item's data, by which
            // saveAs() finds a format in the list.
            QCOMPARE(list->itemData(i).toString(),
                     QString::fromUtf8(row.option.data(), qsizetype(row.option.size())));
            QCOMPARE(list->itemText(i), QString::fromUtf8(row.label.data(), qsizetype(row.label.size())));
            QCOMPARE(list->itemData(i, Qt::ToolTipRole).toString(),
                     QString::fromUtf8(row.help.data(), qsizetype(row.help.size())));
        }
        QCOMPARE(list->currentData().toString(), QStringLiteral("--c"));
        QCOMPARE(p.button(kIdSaveC)->text(), QStringLiteral("保存"));

        const QRect r = list->geometry();
        QVERIFY(p.page->rect().contains(r));
        QVERIFY(list->isVisible());
        QVERIFY(r.left() > p.control(kIdOrderCombo)->geometry().right());
        QVERIFY(r.right() < p.button(kIdSaveC)->geometry().left());
    }

    // The LVGL font in C from the list: named after the file, the result's glyphs, no header.
    void saveAsLvgl() {
        TempDir dir;
        Page p;
        // With no result the save is refused. No path is passed, so no answer stays in the queue
        // to be picked up by the save further down.
        p.saveAs(QStringLiteral("--lvgl"));
        QCOMPARE(p.prompter.messages(), QStringList{QStringLiteral("请先转换好字库!")});

        p.selectLibrary(writeLibrary(dir, "lib.bin", 8, {{u'A', kGlyphA}, {u'啊', kGlyphAh}}));
        p.typeInput(QStringLiteral("啊A"));
        p.generate();
        p.prompter.clear();
        p.saveAs(QStringLiteral("--lvgl"), dir / "my font.c");
        // The dialog proposes FontLib.c, but the font inside the file is named after the name the
        // user gave: "my font" becomes my_font.
        QCOMPARE(p.prompter.calls.front().text, QStringLiteral("FontLib.c"));
        QCOMPARE(p.prompter.calls.back().text, QStringLiteral("保存成功!"));
        const Bytes bytes = readBytes(dir / "my font.c");
        const std::string c(bytes.begin(), bytes.end());
        QVERIFY(c.find("const lv_font_t my_font = {") != std::string::npos);
        QVERIFY(c.find(".line_height = 8,") != std::string::npos);
        QVERIFY(c.find("/* U+554A 啊 */") != std::string::npos);
        QVERIFY(!std::filesystem::exists(dir / "my font.h"));

        // Cancelling the dialog writes nothing.
        p.prompter.clear();
        p.saveAs(QStringLiteral("--lvgl"));
        QCOMPARE(p.prompter.messages(), QStringList{});
    }

    // Each format saved from the page writes, byte for byte, the files `quillet extract` writes with the
    // same characters and the same choices: the page's index and order lists for the BIN, the defaults
    // otherwise.
    void everyFormatSavesWhatTheCommandLineWrites_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("options");
        // For each option word, the file name given to the dialog and the further files the format
        // writes beside it; only --c has one, the header.
        const std::map<std::string_view, std::pair<QString, QStringList>> names = {
            {"--txt", {QStringLiteral("font.txt"), {}}},
            {"--bin", {QStringLiteral("font.bin"), {}}},
            {"--c", {QStringLiteral("font.c"), {QStringLiteral("font.h")}}},
            {"--lvgl", {QStringLiteral("font.c"), {}}},
            {"--lvgl-bin", {QStringLiteral("font.bin"), {}}},
            {"--u8g2", {QStringLiteral("font.c"), {}}},
            {"--bdf", {QStringLiteral("font.bdf"), {}}},
        };
        for (const OutputFormat* format : outputFormats()) {
            const std::string_view option = format->row().option;
            const auto named = names.find(option);
            // The rows are made from the formats table, so a format added there without an entry
            // in names fails here instead of going untested.
            QVERIFY2(named != names.end(), option.data());
            const QString word = QString::fromUtf8(option.data(), qsizetype(option.size()));
            // The files column is the full list expected in the folder, the chosen file first and
            // its companions after it. The row name is read as a C string, so the option words in
            // the table have to end in a null.
            QTest::newRow(option.data())
                << word << named->second.first << (QStringList{named->second.first} + named->second.second)
                << QStringList{};
        }
        // The one row with choices of its own. The test turns these words into settings of the
        // page's index and order lists and hands them unchanged to the command.
        QTest::newRow("--bin indexed, sorted")
            << QStringLiteral("--bin") << QStringLiteral("font.bin")
            << QStringList{QStringLiteral("font.bin")}
            << QStringList{QStringLiteral("--index"), QStringLiteral("gb2312"), QStringLiteral("--sorted")};
    }
    void everyFormatSavesWhatTheCommandLineWrites() {
        QFETCH(QString, option);
        QFETCH(QString, file);
        QFETCH(QStringList, files);
        QFETCH(QStringList, options);
        TempDir dir;
        // The characters are out of code order, so sorting changes the file. The space has no
        // record and stays blank, and the 1 has the same pixels as A.
        const QString text = QStringLiteral("啊A 1");
        const std::filesystem::path library =
            writeLibrary(dir, "lib.bin", 8, {{u'A', kGlyphA}, {u'啊', kGlyphAh}, {u'1', kGlyphA}});
        // Both sides write the same file name, each in its own folder. Some formats build names in
        // their text from the file name, so two different names would give different bytes.
        std::filesystem::create_directories(dir / "page");
        std::filesystem::create_directories(dir / "cli");

        Page p;
        p.selectLibrary(library);
        p.typeInput(text);
        p.generate();
        // The lists are set after generate() because they act on the save, as in the worked
        // example.
        if (options.contains(QStringLiteral("--index"))) {
            p.indexes()->setCurrentIndex(2); // GB2312
        }
        if (options.contains(QStringLiteral("--sorted"))) {
            p.control<QComboBox>(kIdOrderCombo)->setCurrentIndex(1);
        }
        p.prompter.clear();
        p.saveAs(option, dir / "page" / file.toStdString());
        QCOMPARE(p.prompter.calls.back().kind, Kind::Message);
        QVERIFY2(p.prompter.calls.back().text.startsWith(QStringLiteral("保存成功!")),
                 qPrintable(p.prompter.calls.back().text));

        // The same library, text and format as on the page, with the row's extra words added at
        // the end.
        std::vector<std::string> args = {
            "extract",          library.string(),     "--text",
            text.toStdString(), option.toStdString(), (dir / "cli" / file.toStdString()).string()};
        for (const QString& word : options) {
            args.push_back(word.toStdString());
        }
        const cli::RunResult r = cli::run(args);
        QVERIFY2(r.status == 0, r.err.c_str());

        QStringList written;
        // Lists what the page really left in its folder, so an extra file fails the test as much
        // as a missing one. The order of a directory listing is unspecified, hence the sorting of
        // both lists.
        for (const auto& entry : std::filesystem::directory_iterator(dir / "page")) {
            written << QString::fromStdString(entry.path().filename().string());
        }
        written.sort();
        QStringList expected = files;
        expected.sort();
        QCOMPARE(written, expected);
        for (const QString& name : files) {
            const Bytes fromPage = readBytes(dir / "page" / name.toStdString());
            // Two empty files would compare equal, so emptiness is ruled out first.
            QVERIFY(!fromPage.empty());
            QVERIFY2(fromPage == readBytes(dir / "cli" / name.toStdString()), qPrintable(name));
        }
    }

    // Every save button starts alike: without a result it only says so; with one it asks for a name
    // (its own initial name and filter), writes nothing when cancelled and tells the success.
    void everySaveStartsAlike_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("format"); // the list's choice for "保存"
        QTest::addColumn<QString>("initialName");
        QTest::addColumn<QString>("filter");
        const QString c = QStringLiteral("C 源文件 (*.c)|*.c|所有文件 (*.*)|*.*||");
        QTest::newRow("TXT") << int(kIdSaveTxt) << QString() << QStringLiteral("FontLib.txt")
                             << QStringLiteral("点阵文件 (*.Txt)|*.txt|所有文件 (*.*)|*.*||");
        QTest::newRow("BIN") << int(kIdSaveBin) << QString() << QStringLiteral("FontLib.bin")
                             << QStringLiteral("点阵文件 (*.bin)|*.bin|所有文件 (*.*)|*.*||");
        // The name and filter the dialog must show for each format in the list. For --txt and
        // --bin the filter has other words than that of the TXT and BIN buttons, though the
        // proposed file name is the same.
        const std::map<std::string_view, std::pair<QString, QString>> saved = {
            {"--txt",
             {QStringLiteral("FontLib.txt"), QStringLiteral("文本文件 (*.txt)|*.txt|所有文件 (*.*)|*.*||")}},
            {"--bin",
             {QStringLiteral("FontLib.bin"),
              QStringLiteral("二进制文件 (*.bin)|*.bin|所有文件 (*.*)|*.*||")}},
            {"--c", {QStringLiteral("FontLib.c"), c}},
            {"--lvgl", {QStringLiteral("FontLib.c"), c}},
            {"--lvgl-bin",
             {QStringLiteral("FontLib_lvgl.bin"),
              QStringLiteral("LVGL 二进制字体 (*.bin)|*.bin|所有文件 (*.*)|*.*||")}},
            {"--u8g2", {QStringLiteral("FontLib_u8g2.c"), c}},
            {"--bdf",
             {QStringLiteral("FontLib.bdf"), QStringLiteral("BDF 字体 (*.bdf)|*.bdf|所有文件 (*.*)|*.*||")}},
        };
        // Walking the formats table makes a format without expected values fail here too.
        for (const OutputFormat* format : outputFormats()) {
            const std::string_view option = format->row().option;
            const auto row = saved.find(option);
            QVERIFY2(row != saved.end(), option.data());
            QTest::addRow("保存 %s", option.data())
                << int(kIdSaveC) << QString::fromUtf8(option.data(), qsizetype(option.size()))
                << row->second.first << row->second.second;
        }
        QTest::newRow("图片") << int(kIdSavePicture) << QString() << QStringLiteral("FontLib.png")
                              << QStringLiteral("PNG 图片 (*.png)|*.png|所有文件 (*.*)|*.*||");
    }
    void everySaveStartsAlike() {
        QFETCH(int, id);
        QFETCH(QString, format);
        QFETCH(QString, initialName);
        QFETCH(QString, filter);
        TempDir dir;
        Page p;
        if (!format.isEmpty()) {
            // Set once at the start: the choice of format has to last through selecting a library,
            // typing and generating, as the later clicks rely on it.
            p.formats()->setCurrentIndex(p.formats()->findData(format));
        }
        p.button(id)->click();
        // The warning is the only call, so no file dialog opens while there is nothing to save.
        QCOMPARE(p.prompter.calls.size(), 1);
        QCOMPARE(p.prompter.calls[0].text, QStringLiteral("请先转换好字库!"));
        QCOMPARE(p.prompter.calls[0].form, MessageForm::TitleWarning);

        p.selectLibrary(writeLibrary(dir, "lib.bin", 8, {{u'A', kGlyphA}, {u'啊', kGlyphAh}}));
        p.typeInput(QStringLiteral("啊A"));
        p.generate();
        p.prompter.clear();
        // No answer is queued, which the fake prompter treats as a cancelled dialog. A single call
        // therefore also means that no message follows a cancel.
        p.button(id)->click();
        QCOMPARE(p.prompter.calls.size(), 1);
        QCOMPARE(p.prompter.calls[0].kind, Kind::SaveFile);
        QCOMPARE(p.prompter.calls[0].text, initialName);
        QCOMPARE(p.prompter.calls[0].filter, filter);
        // Counts the entries in the folder: the library is the one file there, so the cancelled
        // save has left nothing behind, not even a partial file.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir.path()),
                               std::filesystem::directory_iterator{}),
                 1);

        p.prompter.clear();
        // The name has no extension, and the size check at the end looks for exactly this name, so
        // the page must write to the path as it was answered.
        p.prompter.saveAnswers.enqueue(qpath(dir / "out"));
        p.button(id)->click();
        QCOMPARE(p.prompter.calls.size(), 2);
        QCOMPARE(p.prompter.calls[1].text, QStringLiteral("保存成功!"));
        QCOMPARE(p.prompter.calls[1].form, MessageForm::TitleInformation);
        QVERIFY(std::filesystem::file_size(dir / "out") > 0);
    }

    // The library a result was read from stays protected after the user selects another one (or a file
    // that is no library): no save writes over it.
    void noSaveWritesOverTheLibraryTheResultCameFrom_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("thenALibrary");
        QTest::addColumn<QString>("format"); // the list's choice for "保存"
        // Every way to save gets two rows, since the second selection can leave the page with
        // another library or with none.
        for (const auto& [name, id] : {std::pair("TXT", kIdSaveTxt), std::pair("BIN", kIdSaveBin),
                                       std::pair("图片", kIdSavePicture)}) {
            QTest::addRow("%s, then another library", name) << id << true << QString();
            QTest::addRow("%s, then no library", name) << id << false << QString();
        }
        for (const OutputFormat* format : outputFormats()) {
            const std::string_view option = format->row().option;
            const QString word = QString::fromUtf8(option.data(), qsizetype(option.size()));
            QTest::addRow("保存 %s, then another library", option.data()) << int(kIdSaveC) << true << word;
            QTest::addRow("保存 %s, then no library", option.data()) << int(kIdSaveC) << false << word;
        }
    }
    void noSaveWritesOverTheLibraryTheResultCameFrom() {
        QFETCH(int, id);
        QFETCH(bool, thenALibrary);
        QFETCH(QString, format);
        TempDir dir;
        Page p;
        if (!format.isEmpty()) {
            p.formats()->setCurrentIndex(p.formats()->findData(format));
        }
        const std::filesystem::path first = writeLibrary(dir, "first.bin", 8, {{u'A', kGlyphA}});
        // The bytes are kept so that the end of the test can show the file unchanged, and not
        // merely still there.
        const Bytes library = readBytes(first);
        p.selectLibrary(first);
        p.typeInput(QStringLiteral("A"));
        p.generate();
        // Selecting does not drop the result: it still holds A from first.bin while the page now
        // has another library or none. A save that compared its target with the selected library
        // alone would miss first.bin.
        if (thenALibrary) {
            p.selectLibrary(writeLibrary(dir, "second.bin", 16));
            QVERIFY(p.page->library().selected);
        } else {
            writeBytes(dir / "notes.txt", Bytes{'h', 'i'});
            p.selectLibrary(dir / "notes.txt");
            QVERIFY(!p.page->library().selected);
        }
        // Without a result the save would be refused before its dialog, and the checks below would
        // say nothing about the library file.
        QVERIFY(!p.page->result().empty());

        p.prompter.clear();
        p.prompter.saveAnswers.enqueue(qpath(first));
        p.button(id)->click();
        // The dialog is answered with the library's own path, so the second call has to be a
        // refusal and not the message of success.
        QCOMPARE(p.prompter.calls.size(), 2);
        QVERIFY(p.prompter.calls[1].text != QStringLiteral("保存成功!"));
        QCOMPARE(readBytes(first), library);
        QVERIFY(!p.page->result().empty());
    }

    // The LVGL font's base line is that of the font the result's glyphs were drawn with, whatever library
    // is selected when it is saved.
    void lvglBaseLineComesFromTheResultsLibrary() {
        TempDir dir;
        std::filesystem::create_directories(dir / "a");
        std::filesystem::create_directories(dir / "b");
        // Faces that are installed nowhere: the base line follows the rule for the library's own size.
        const auto library = [&](const std::string& name, int size) {
            TestLibrary made(size, size, leaveBlank);
            made.faceName = u"无此字体";
            // The record is filled to the glyph size of the library, 8 bytes for 8 × 8 and 32 for
            // 16 × 16, so one helper serves both sizes.
            made.records = {{u'A', Bytes(made.params().glyphSize, 0x18)}};
            made.write(dir / name);
            return dir / name;
        };
        Page p;
        p.selectLibrary(library("small.bin", 8));
        p.typeInput(QStringLiteral("A"));
        p.generate();
        p.saveAs(QStringLiteral("--lvgl"), dir / "a" / "font.c");
        // The 16 × 16 library is selected now, but the result still comes from the 8 × 8 one. Both
        // outputs are called font.c because the name goes into their text; equal bytes then mean
        // that the new selection had no effect.
        p.selectLibrary(library("large.bin", 16));
        p.saveAs(QStringLiteral("--lvgl"), dir / "b" / "font.c");
        QCOMPARE(p.prompter.messages(), QStringList(2, QStringLiteral("保存成功!")));
        QCOMPARE(readBytes(dir / "b" / "font.c"), readBytes(dir / "a" / "font.c"));
    }

    // The selected 16 × 16 library is regenerated as 24 × 24: the extraction does not read it with the old
    // size, and no output is written from a result of the old size.
    void aLibraryOfAnotherSizeIsReadAgainBeforeUse() {
        TempDir dir;
        Page p;
        // A 16 × 16 glyph has 16 rows of 2 bytes, 32 in all, and a 24 × 24 glyph has 24 rows of 3,
        // which makes 72.
        const std::filesystem::path path = writeLibrary(dir, "lib.bin", 16, {{u'A', Bytes(32, 0x5A)}});
        p.selectLibrary(path);
        // The new library is written under another name and then renamed over the old one, so the
        // path the page remembers now leads to a file of another size.
        std::filesystem::rename(writeLibrary(dir, "fresh.bin", 24, {{u'A', Bytes(72, 0x3C)}}), path);
        p.prompter.clear();

        // This click only finds the change: the page opens the library again, tells both sizes and
        // extracts nothing. The label shows the new size at once, and it takes a second click to
        // get a result.
        p.generate();
        QCOMPARE(p.prompter.messages(),
                 QStringList{QStringLiteral("字库文件已被修改 (宽高 16×16 → 24×24), 已重新打开")});
        QVERIFY(p.page->result().empty());
        QVERIFY(p.fontLabel().contains(QStringLiteral("24X24")));
        // The refused extraction left no result, so there is nothing this save could write.
        p.saveBin(dir / "out.bin");
        QVERIFY(!std::filesystem::exists(dir / "out.bin"));

        // Extracted again, the records have the new size.
        p.prompter.clear();
        p.generate();
        QVERIFY(p.prompter.messages().isEmpty());
        QCOMPARE(p.page->result().geometry.glyphSize, 72u);

        // Replaced once more before the save: nothing is written.
        std::filesystem::rename(writeLibrary(dir, "fresh.bin", 16), path);
        // Saving looks at the library file as well. The result has 72-byte records and the file is
        // now 16 × 16, so the result is dropped and the library opened again.
        p.saveBin(dir / "out.bin");
        QCOMPARE(p.prompter.messages(),
                 QStringList{QStringLiteral("字库文件已被修改 (宽高 24×24 → 16×16), 已重新打开")});
        QVERIFY(!std::filesystem::exists(dir / "out.bin"));
        QVERIFY(p.page->result().empty());

        // A result holds its records: with the library gone it is still saved, but nothing is extracted.
        p.generate();
        QCOMPARE(p.page->result().geometry.glyphSize, 32u);
        std::filesystem::remove(path);
        p.prompter.clear();
        p.saveBin(dir / "out.bin");
        QCOMPARE(p.prompter.messages(), QStringList{QStringLiteral("保存成功!")});
        // The box still holds the ASCII set of a new page: 126 glyphs of 32 bytes are 4,032 bytes,
        // with no head before them as no index is chosen.
        QCOMPARE(readBytes(dir / "out.bin").size(), 126u * 32u);
        p.prompter.clear();
        p.generate();
        // Extracting has to read the library file, so it ends in a file error where the save just
        // before succeeded.
        QCOMPARE(p.prompter.calls.size(), 1);
        QCOMPARE(p.prompter.calls[0].kind, Kind::FileError);
    }

private:
    // Needs a page with an empty log, as it expects the open dialog to be the first call, and an
    // empty answer queue, which cancels that dialog. It is not a slot, so QTest does not run it as
    // a test of its own. A failed check returns from this helper and not from the test that called
    // it.
    static void button1Cancelled(Page& p) {
        p.button(kIdSelectLibrary)->click();
        QCOMPARE(p.prompter.calls.size(), 1);
        QCOMPARE(p.prompter.calls[0].kind, Kind::OpenFile);
        QVERIFY(!p.page->library().selected);
        QCOMPARE(p.fontLabel(), QString());
    }
};

QUILLET_TEST_CLASS(PickUpDlgTest);

} // namespace quillet::test

#include "PickUpDlgTest.moc"

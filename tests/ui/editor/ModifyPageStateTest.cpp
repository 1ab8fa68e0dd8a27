/*
 * Drives the page through its real controls with a scripted prompter in place of dialogs, and
 * checks the state it ends in. One test types into the text box and looks at the document's
 * blocks. The other opens a good library and then a bad file, once for each data row, and expects
 * the label to be emptied.
 */
#include "CModifyDlg.h"
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace quillet;
using namespace quillet::modify_ids;
using quillet::test::FakePrompter;
using quillet::test::TempDir;

// What the page shows after the user's keys and refused files: a line break for Shift+Enter in the text
// box, and no library named once none is open.
class ModifyPageStateTest : public QObject {
    Q_OBJECT
private slots:
    void shiftEnterInTheTextBoxIsALineBreak() {
        FakePrompter prompter;
        CModifyDlg page(prompter);
        auto* box = findControl<QPlainTextEdit>(&page, kIdTextBox);
        QTest::keyClicks(box, QStringLiteral("ab"));
        QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(box, QStringLiteral("c"));
        // The raw text keeps the separator as it is stored. toPlainText would turn a line
        // separator and a paragraph separator alike into a newline and hide which one was
        // inserted.
        QCOMPARE(box->document()->toRawText(), QStringLiteral("ab") + QChar(QChar::ParagraphSeparator) + "c");
        QCOMPARE(box->document()->blockCount(), 2);
    }

    void refusedFileLeavesNoLibraryNamed_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("not a library") << QStringLiteral("foreign.bin");
        QTest::newRow("missing") << QStringLiteral("missing.bin");
    }
    void refusedFileLeavesNoLibraryNamed() {
        QFETCH(QString, file);
        TempDir dir;
        test::writeBytes(dir / "good.bin", test::makeLibrary(16, 16));
        test::writeBytes(dir / "foreign.bin", std::vector<std::uint8_t>(200, 'X'));
        FakePrompter prompter;
        CModifyDlg page(prompter);
        auto* label = findControl<QLabel>(&page, kIdInfoLabel);
        // The path has to be queued before the click, which asks for it at once.
        const auto open = [&](const std::filesystem::path& path) {
            prompter.openAnswers.enqueue(QString::fromStdString(path.string()));
            findControl<QPushButton>(&page, kIdOpen)->click();
        };
        // The label must first name a library, or finding it empty later would prove nothing.
        open(dir / "good.bin");
        QCOMPARE(label->text(), QStringLiteral("UNICODE:宋体 [宽高:16X16]"));
        open(dir / file.toStdString());
        QVERIFY(!page.document().libraryOpen());
        QCOMPARE(label->text(), QString());
        QCOMPARE(prompter.messages().size(), 1);
    }
};

QUILLET_TEST_CLASS(ModifyPageStateTest);

#include "ModifyPageStateTest.moc"

// Closing the main window while the editor page holds a glyph edit not yet saved: every route (Escape
// from any field, the close box) asks whether to save it; with nothing unsaved the window closes at once.

#include "CMainDlg.h"
#include "CModifyDlg.h"
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "ResourceIds.h"
#include "ShownMainWindow.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace quillet;
using quillet::test::FakePrompter;
using quillet::test::TempDir;
using SaveChoice = Prompter::SaveChoice;

namespace {

const QString kAskToSave = QStringLiteral("字形已修改，是否保存?");

// The main window with a 16 × 16 library open on the editor page and the glyph of 'A' loaded.
struct WindowWithLibrary : test::ShownMainWindow {
    TempDir dir;
    std::filesystem::path path = dir / "lib.bin";
    std::vector<std::uint8_t> bytes = test::makeLibrary(16, 16);
    CModifyDlg* page = dlg.findChild<CModifyDlg*>();

    WindowWithLibrary() {
        test::writeBytes(path, bytes);
        if (page == nullptr) {
            qFatal("the main window has no editor page");
        }
        findControl<QTabBar>(&dlg, main_ids::kIdTabs)->setCurrentIndex(1);
        prompter.openAnswers.enqueue(QString::fromStdString(path.string()));
        findControl<QPushButton>(page, modify_ids::kIdOpen)->click();
        QLineEdit* code = findControl<QLineEdit>(page, modify_ids::kIdCodeUnicode);
        code->clear();
        QTest::keyClicks(code, QStringLiteral("41"));
        prompter.clear();
    }

    // Paints the top-left dot of the glyph with the mouse.
    void paintADot() const {
        const editor::DotGrid& grid = page->gridController().grid();
        const QPoint at(grid.gridRect().left + 3, grid.gridRect().top + 3);
        QTest::mouseClick(page, Qt::LeftButton, {}, at);
    }
    std::uint8_t firstByteOfA() const { return test::readBytes(path)[kHeaderSize + 0x41 * 32]; }
    void pressEscape() const {
        QTest::keyClick(findControl<QLineEdit>(page, modify_ids::kIdCharacterBox), Qt::Key_Escape);
    }
};

} // namespace

class CloseWithUnsavedGlyphTest : public QObject {
    Q_OBJECT
private slots:
    void nothingUnsavedClosesAtOnce();
    void cancelKeepsTheWindowAndTheEdit();
    void discardCloses();
    void saveWritesTheGlyphThenCloses();
    void failedSaveKeepsTheWindow();
    void closeBoxAsksToo();
    void generatingOverTheLibraryAsksFirst();
};

void CloseWithUnsavedGlyphTest::nothingUnsavedClosesAtOnce() {
    WindowWithLibrary w;
    w.paintADot();
    // Saved: nothing is left to ask about.
    findControl<QPushButton>(w.page, modify_ids::kIdSave)->click();
    w.prompter.clear();
    w.pressEscape();
    QVERIFY(!w.dlg.isVisible());
    QVERIFY(w.prompter.calls.isEmpty());
}

void CloseWithUnsavedGlyphTest::cancelKeepsTheWindowAndTheEdit() {
    WindowWithLibrary w;
    w.paintADot();
    w.prompter.saveChoiceAnswers.enqueue(SaveChoice::Cancel);
    w.pressEscape();
    QCOMPARE(w.prompter.questions(), QStringList{kAskToSave});
    QVERIFY(w.dlg.isVisible());
    QVERIFY(w.page->hasUnsavedChanges());
    QVERIFY(w.page->document().dot(0, 0));
    QCOMPARE(w.firstByteOfA(), 0);
}

void CloseWithUnsavedGlyphTest::discardCloses() {
    WindowWithLibrary w;
    w.paintADot();
    w.prompter.saveChoiceAnswers.enqueue(SaveChoice::Discard);
    QTest::keyClick(findControl<QLineEdit>(&w.dlg, main_ids::kIdWidthEdit),
                    Qt::Key_Escape); // from the parameter area
    QCOMPARE(w.prompter.questions(), QStringList{kAskToSave});
    QVERIFY(!w.dlg.isVisible());
    QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
    QCOMPARE(w.firstByteOfA(), 0);
}

void CloseWithUnsavedGlyphTest::saveWritesTheGlyphThenCloses() {
    WindowWithLibrary w;
    w.paintADot();
    w.prompter.saveChoiceAnswers.enqueue(SaveChoice::Save);
    w.pressEscape();
    QVERIFY(!w.dlg.isVisible());
    QCOMPARE(w.firstByteOfA(), 0x80);
    QCOMPARE(w.prompter.messages(), QStringList{QStringLiteral("保存成功!")});
}

void CloseWithUnsavedGlyphTest::failedSaveKeepsTheWindow() {
    WindowWithLibrary w;
    w.paintADot();
    std::filesystem::remove(w.path);
    w.prompter.saveChoiceAnswers.enqueue(SaveChoice::Save);
    w.pressEscape();
    QVERIFY(w.dlg.isVisible());
    QCOMPARE(w.prompter.calls.last().kind, FakePrompter::Kind::FileError);
    QVERIFY(w.page->hasUnsavedChanges());
}

void CloseWithUnsavedGlyphTest::closeBoxAsksToo() {
    WindowWithLibrary w;
    w.paintADot();
    QVERIFY(!w.dlg.close()); // unanswered: cancelled
    QVERIFY(w.dlg.isVisible());
    QCOMPARE(w.prompter.questions(), QStringList{kAskToSave});
    w.prompter.saveChoiceAnswers.enqueue(SaveChoice::Discard);
    QVERIFY(w.dlg.close());
    QVERIFY(!w.dlg.isVisible());
}

// Generating a library over the one the editor page holds would leave the edit nowhere to go: the same
// question comes first, and cancelled, nothing is generated and the file keeps every byte.
void CloseWithUnsavedGlyphTest::generatingOverTheLibraryAsksFirst() {
    WindowWithLibrary w;
    w.paintADot();
    const std::vector<std::uint8_t> before = test::readBytes(w.path);
    w.prompter.saveAnswers.enqueue(QString::fromStdString(w.path.string()));
    QPushButton* generate = findControl<QPushButton>(&w.dlg, main_ids::kIdGenerate);
    generate->click();
    QCOMPARE(w.prompter.questions(), QStringList{kAskToSave});
    QVERIFY(generate->isEnabled());
    QVERIFY(w.page->hasUnsavedChanges());
    QCOMPARE(test::readBytes(w.path), before);
}

QUILLET_TEST_CLASS(CloseWithUnsavedGlyphTest);

#include "CloseWithUnsavedGlyphTest.moc"

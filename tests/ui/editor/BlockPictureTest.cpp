// "保存为图片" on the editor page: the 256-code block of the glyph in the character box as a sheet
// picture, through the prompter's save dialog, its pixels the library's dots (and the grid's for the
// current glyph).

#include "CModifyDlg.h"
#include "ContactSheet.h"
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quillet::test {
namespace {

using namespace modify_ids;

// Presses the page's save-picture button and judges the result by the calls a scripted prompter
// records and by what is on disk. Where a library is needed, its path is queued as the answer to
// the open dialog before the open button is clicked, because the click asks for it at once. The
// recorded calls are then emptied, so that the counts and indexes checked afterwards belong to the
// save alone. The cases are a page without a library, a picture written and read back, and a save
// dialog left without an answer.
class BlockPictureTest : public QObject {
    Q_OBJECT

private slots:
    // With no library open the one recorded call is the message, so the save dialog is never
    // reached.
    void needsALibrary() {
        FakePrompter prompter;
        CModifyDlg page(prompter);
        findControl<QPushButton>(&page, kIdSavePicture)->click();
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].text, QStringLiteral("请选择UNICODE标准字库"));
    }

    void savesTheBlockOfTheCurrentGlyph() {
        TempDir dir;
        TestLibrary library(16, 16, fillWithPattern);
        library.write(dir / "lib.bin");
        FakePrompter prompter;
        CModifyDlg page(prompter);
        prompter.openAnswers.enqueue(QString::fromStdString((dir / "lib.bin").string()));
        findControl<QPushButton>(&page, kIdOpen)->click();
        QVERIFY(page.document().libraryOpen());
        QLineEdit* unicode = findControl<QLineEdit>(&page, kIdCodeUnicode);
        // Key clicks insert into whatever the field holds, so it is emptied first.
        unicode->clear();
        QTest::keyClicks(unicode, QStringLiteral("4E01"));
        QCOMPARE(findControl<QLineEdit>(&page, kIdCharacterBox)->text(), QStringLiteral("丁"));

        const QString target = QString::fromStdString((dir / "block.png").string());
        prompter.saveAnswers.enqueue(target);
        prompter.calls.clear();
        findControl<QPushButton>(&page, kIdSavePicture)->click();
        QCOMPARE(prompter.calls.size(), 2);
        // The suggested name spans the codes that share the high byte: U+4E01 gives 4E00 to 4EFF.
        QCOMPARE(prompter.calls[0].text, QStringLiteral("4E00-4EFF.png"));
        QCOMPARE(prompter.calls[1].text, QStringLiteral("保存成功!"));

        QImage image(target);
        QVERIFY(!image.isNull());
        const auto layout = interchange::sheetLayout(16, 16, 4, 16, 256);
        QCOMPARE(image.width(), layout.imageWidth);
        QCOMPARE(image.height(), layout.imageHeight);
        // Cell 0x11 holds U+4E11 as the library has it.
        const GlyphBitmap glyph(16, 16, library.record(u'\x4E11'));
        // Each dot is a square of 4 × 4 pixels, so pixel (5, 9) of the cell is compared with dot
        // (1, 2). The current glyph U+4E01 sits in cell 0x01, so this cell checks a glyph that was
        // never loaded into the grid.
        for (int y = 0; y < 16 * 4; ++y) {
            for (int x = 0; x < 16 * 4; ++x) {
                const QRgb expected = glyph.dot(x / 4, y / 4) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                QCOMPARE(image.pixel(layout.glyphX(0x11) + x, layout.glyphY(0x11) + y), expected);
            }
        }
    }

    // No save answer is queued: the dialog is the only call, and no success message follows it.
    void cancelledWritesNothing() {
        TempDir dir;
        TestLibrary(8, 8).write(dir / "lib.bin");
        FakePrompter prompter;
        CModifyDlg page(prompter);
        prompter.openAnswers.enqueue(QString::fromStdString((dir / "lib.bin").string()));
        findControl<QPushButton>(&page, kIdOpen)->click();
        prompter.calls.clear();
        findControl<QPushButton>(&page, kIdSavePicture)->click();
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].kind, FakePrompter::Kind::SaveFile);
        // The one entry is lib.bin itself.
        QCOMPARE(dir.entries().size(), std::size_t{1});
    }
};

} // namespace

QUILLET_TEST_CLASS(BlockPictureTest);

} // namespace quillet::test

#include "BlockPictureTest.moc"

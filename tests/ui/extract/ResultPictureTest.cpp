// "保存为图片" on the extraction page: the result's glyphs as a sheet picture through the prompter's save
// dialog, or "请先转换好字库!" before there is a result.

#include "CPickUpDlg.h"
#include "ContactSheet.h"
#include "DialogBuilder.h"
#include "ExtractTests.h"
#include "FakePrompter.h"
#include "ResourceIds.h"
#include "TestFiles.h"
#include "TestLibrary.h"
#include "UiTestMain.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace quillet::test {
namespace {

using namespace pickup_ids;

// Drives the extraction page through its own buttons, with FakePrompter standing in for the
// dialogs. One case clicks save before anything is generated; the other loads a pattern-filled
// library, generates four glyphs, saves them, then reads the PNG back and compares it pixel by
// pixel with the library's own records.
class ResultPictureTest : public QObject {
    Q_OBJECT

private slots:
    void needsAResult() {
        FakePrompter prompter;
        CPickUpDlg page(prompter);
        findControl<QPushButton>(&page, kIdSavePicture)->click();
        // A save dialog would be recorded too, so a count of one proves none was opened. A failed
        // QCOMPARE returns from the test, which keeps the index below in range.
        QCOMPARE(prompter.calls.size(), 1);
        QCOMPARE(prompter.calls[0].text, QStringLiteral("请先转换好字库!"));
    }

    void savesTheResultsGlyphs() {
        TempDir dir;
        TestLibrary library(8, 8, fillWithPattern);
        library.write(dir / "lib.bin");
        FakePrompter prompter;
        QWidget window;
        // The window owns the page and, declared after the prompter, is destroyed first, so the
        // page never outlives the prompter it refers to.
        CPickUpDlg& page = *new CPickUpDlg(prompter, &window);
        window.show();
        // Queue the answer before the click, since an empty queue counts as a cancelled dialog.
        prompter.openAnswers.enqueue(QString::fromStdString((dir / "lib.bin").string()));
        findControl<QPushButton>(&page, kIdSelectLibrary)->click();
        findControl<QPushButton>(&page, kIdClear)->click();
        findControl<QPlainTextEdit>(&page, kIdInputBox)->setFocus();
        typeText(findControl<QPlainTextEdit>(&page, kIdInputBox), QStringLiteral("字体测试"));
        findControl<QPushButton>(&page, kIdGenerate)->click();
        QCOMPARE(page.result().count(), 4);

        const QString target = QString::fromStdString((dir / "result.png").string());
        prompter.saveAnswers.enqueue(target);
        // Drop the calls recorded while loading and generating, so that indexes 0 and 1 below
        // belong to the save alone.
        prompter.calls.clear();
        findControl<QPushButton>(&page, kIdSavePicture)->click();
        QCOMPARE(prompter.calls.size(), 2);
        QCOMPARE(prompter.calls[0].text, QStringLiteral("FontLib.png"));
        QCOMPARE(prompter.calls[1].text, QStringLiteral("保存成功!"));

        QImage image(target);
        QVERIFY(!image.isNull());
        const auto layout = interchange::sheetLayout(8, 8, 4, 16, 4);
        QCOMPARE(image.width(), layout.imageWidth);
        QCOMPARE(image.height(), layout.imageHeight);
        std::size_t cell = 0;
        for (char16_t code : std::u16string(u"字体测试")) {
            const GlyphBitmap glyph(8, 8, library.record(code));
            for (int y = 0; y < 8 * 4; ++y) {
                for (int x = 0; x < 8 * 4; ++x) {
                    // Each dot covers a 4 by 4 block of pixels: x = 13 gives 13 / 4 = 3, the
                    // fourth dot.
                    const QRgb expected = glyph.dot(x / 4, y / 4) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                    QCOMPARE(image.pixel(layout.glyphX(cell) + x, layout.glyphY(cell) + y), expected);
                }
            }
            ++cell;
        }
    }
};

} // namespace

QUILLET_TEST_CLASS(ResultPictureTest);

} // namespace quillet::test

#include "ResultPictureTest.moc"

/*
 * Checks the round trip between a LogFontW and the QFont that a font dialog works with. A LogFontW
 * goes through installedFaceFor and fontForDialog to give the font the dialog opens on; a real
 * QFontDialog turns that into an answer, and applyDialogChoice merges the answer back into the
 * LogFontW. The last test sends the same trip through the main window, with FakePrompter giving
 * the dialog's answer.
 */
#include "CMainDlg.h"
#include "DialogBuilder.h"
#include "FakePrompter.h"
#include "FontDialogMapping.h"
#include "FontMapper.h"
#include "Generator.h"
#include "GlyphDefaults.h"
#include "ResourceIds.h"
#include "UiTestMain.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace quillet;
using quillet::test::FakePrompter;

namespace {

// lfHeight follows the LOGFONT convention: positive is a cell height in pixels, negative a
// character height, so -16 at 96 dpi is 16 × 72 / 96 = 12 pt.
struct FontCase {
    const char16_t* face;
    int lfHeight;
    int lfWeight;
    bool italic;
    bool underline;
};

// Fields that a case does not name, such as lfStrikeOut, keep the defaults of LogFontW.
LogFontW logFontOf(const FontCase& c) {
    LogFontW logFont;
    logFont.setFaceName(c.face);
    logFont.lfHeight = c.lfHeight;
    logFont.lfWeight = c.lfWeight;
    logFont.lfItalic = c.italic ? 1 : 0;
    logFont.lfUnderline = c.underline ? 1 : 0;
    return logFont;
}

// What the real dialog answers when it is opened on `font` and confirmed without a change.
QFont untouchedDialogAnswer(const QFont& font) {
    // The dialog is neither shown nor executed, so nobody has to confirm it.
    QFontDialog dialog;
    dialog.setCurrentFont(font);
    return dialog.currentFont();
}

} // namespace

// The font dialog opens on the face the glyphs are rendered with, and confirming it unchanged leaves
// the font as it was.
class FontDialogTest : public QObject {
    Q_OBJECT

private slots:
    void dialogOpensOnTheRenderedFace() {
        const LogFontW logFont = defaultLogFont(96);
        const Result<FontChoice> choice = mapFont(logFont);
        // QVERIFY returns from the test on failure, so choice is not dereferenced below without a
        // value.
        QVERIFY(choice);
        const DialogFace face = installedFaceFor(logFont);
        const FaceNames names = listedFaceNames(*choice);
        QCOMPARE(face.family, QString::fromStdString(names.family));
        QCOMPARE(face.style, QString::fromStdString(names.style));
        QVERIFY(QFontDatabase::families().contains(face.family));
        const QFont opened = fontForDialog(logFont, 96, face);
        QCOMPARE(opened.family(), face.family);
        QCOMPARE(opened.styleName(), face.style);
        // 21 pixels at 96 dpi are 21 × 72 / 96 = 15.75 pt; pointSize() would round the fraction
        // away.
        QCOMPARE(opened.pointSizeF(), 15.75);
        // The dialog knows the face and shows it as it was given.
        const QFont shown = untouchedDialogAnswer(opened);
        QCOMPARE(shown.family(), face.family);
        QCOMPARE(shown.styleName(), face.style);
        QCOMPARE(shown.weight(), opened.weight());
        QCOMPARE(shown.italic(), opened.italic());
    }

    // Each row holds an index into kCases of the test below, so the two lists must keep the same
    // order and length.
    void untouchedDialogKeepsTheFont_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("宋体, cell height 21") << 0;
        QTest::newRow("DejaVu Sans bold italic 12 pt") << 1;
        QTest::newRow("WenQuanYi Zen Hei, no weight") << 2;
        QTest::newRow("AR PL UMing CN underlined") << 3;
        QTest::newRow("楷体 at 18 pt") << 4;
        QTest::newRow("a face nobody has") << 5;
        QTest::newRow("文泉驿正黑, the Chinese name") << 6;
    }
    void untouchedDialogKeepsTheFont() {
        static const FontCase kCases[] = {
            {u"宋体", 21, 0, false, false},
            {u"DejaVu Sans", -16, 700, true, false},
            {u"WenQuanYi Zen Hei", -16, 0, false, false},
            {u"AR PL UMing CN", -16, 400, false, true},
            {u"楷体", -24, 0, false, false},
            {u"No Such Face 12345", 21, 0, false, false},
            {u"文泉驿正黑", 21, 0, false, false},
        };
        QFETCH(int, row);
        const LogFontW logFont = logFontOf(kCases[row]);
        // The same lfHeight gives another point size at each resolution: -16 is 12 pt at 96 dpi
        // and 8 pt at 144.
        for (const int dpi : {96, 144}) {
            const QFont opened = fontForDialog(logFont, dpi, installedFaceFor(logFont));
            const QFont answer = untouchedDialogAnswer(opened);
            QCOMPARE(answer.family(), opened.family());
            // The whole LogFontW must come back, including what a QFont does not carry as such: a
            // positive cell height, weight 0, or the name of a face that is not installed.
            QVERIFY(applyDialogChoice(logFont, opened, answer, dpi) == logFont);
        }
    }

    // What the user changes is taken from the dialog; the rest stays as the font had it.
    void changesAreTakenOneByOne() {
        const LogFontW logFont = defaultLogFont(96);
        const QFont opened = fontForDialog(logFont, 96, installedFaceFor(logFont));
        const QFont answer = untouchedDialogAnswer(opened);

        // Each change starts from a fresh copy of the untouched answer, so one change cannot hide
        // the effect of another.
        QFont otherFamily = answer;
        otherFamily.setFamily(QStringLiteral("DejaVu Sans"));
        LogFontW expected = logFont;
        expected.setFaceName(u"DejaVu Sans");
        QVERIFY(applyDialogChoice(logFont, opened, otherFamily, 96) == expected);

        QFont otherSize = answer;
        otherSize.setPointSize(12);
        expected = logFont;
        // 12 pt at 96 dpi is 12 × 96 / 72 = 16 pixels, negative because a point size measures the
        // character, not the cell.
        expected.lfHeight = -16;
        QVERIFY(applyDialogChoice(logFont, opened, otherSize, 96) == expected);

        QFont bold = answer;
        bold.setWeight(QFont::Bold);
        bold.setStrikeOut(true);
        expected = logFont;
        expected.lfWeight = 700;
        expected.lfStrikeOut = 1;
        QVERIFY(applyDialogChoice(logFont, opened, bold, 96) == expected);
    }

    void confirmingTheUntouchedDialogChangesNothing() {
        FakePrompter prompter;
        CMainDlg dlg(prompter);
        const GlyphParams before = dlg.params();
        const QFont expectedOpen =
            fontForDialog(before.logFont, dlg.fontDpi(), installedFaceFor(before.logFont));
        // The answer must be queued before the click, which asks the prompter for a font while it
        // is handled.
        prompter.fontAnswers.enqueue(untouchedDialogAnswer(expectedOpen));
        findControl<QPushButton>(&dlg, main_ids::kIdChooseFont)->click();

        // Checked first, because front() on an empty list is undefined.
        QCOMPARE(prompter.calls.size(), 1);
        const QFont& opened = prompter.calls.front().font;
        QCOMPARE(opened.family(), installedFaceFor(before.logFont).family);
        QCOMPARE(opened.pointSizeF(), 15.75);
        QVERIFY(dlg.params() == before);
        QVERIFY(dlg.params().logFont.faceName() == u"宋体");
        QCOMPARE(dlg.params().logFont.lfWeight, 0);
        QCOMPARE(findControl<QLabel>(&dlg, main_ids::kIdFaceLabel)->text(), QStringLiteral("字体:\n宋体"));
        // The label shows a whole number, 16, although the dialog opened at 15.75 pt.
        QCOMPARE(findControl<QLabel>(&dlg, main_ids::kIdSizeLabel)->text(), QStringLiteral("大小:\n16"));
        QCOMPARE(defaultLibraryName(dlg.params()), defaultLibraryName(before));
    }
};

QUILLET_TEST_CLASS(FontDialogTest);

#include "FontDialogTest.moc"

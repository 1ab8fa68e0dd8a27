/*
 * Renders a CColorLabel into an image and checks the colours it reports against the pixels it
 * paints. Each test builds its own labels, sets or leaves their colours, then compares the
 * getters, single pixels read by colorAt, or the box that boxOf finds around the pixels of one
 * colour. The exact comparisons need the probe palette and the unsmoothed font to be in place
 * before the tests run.
 */
#include "CColorLabel.h"
#include "PixelProbe.h"
#include "UiTestMain.h"

#include <QTest>

namespace quillet::test {

class ColorLabelTest : public QObject {
    Q_OBJECT

private slots:
    void unsetLabelLooksLikeDialogText() {
        QWidget dialog;
        CColorLabel label(&dialog);
        label.setText(QStringLiteral("输入字符 ABC"));
        label.resize(160, 24);
        QCOMPARE(label.foreColor(), kText);
        QCOMPARE(label.backColor(), kFace);
        const QImage image = grabImage(label);
        // The last pixel of a 160 by 24 label, so the face must reach the far corner.
        QCOMPARE(colorAt(image, 159, 23), kFace);
        QVERIFY(!boxOf(image, kText, image.rect()).isEmpty());
    }

    void colorsReachThePixels() {
        CColorLabel label;
        label.setText(QStringLiteral("已打开字库"));
        label.resize(160, 24);
        label.SetForeColor(rgb(245, 48, 245));
        label.SetBackColor(rgb(10, 20, 30));
        const QImage image = grabImage(label);
        QCOMPARE(colorAt(image, 0, 0), rgb(10, 20, 30));
        QCOMPARE(colorAt(image, 159, 23), rgb(10, 20, 30));
        QVERIFY(!boxOf(image, rgb(245, 48, 245), image.rect()).isEmpty());
        QVERIFY(boxOf(image, kText, image.rect()).isEmpty());
    }

    // -1 reads the palette when called: a label built earlier keeps the colour it was built with.
    void paletteColorIsReadAtTheCall() {
        QWidget dialog;
        CColorLabel label(&dialog);
        label.SetForeColor(rgb(24, 45, 231));
        QPalette changed = dialog.palette();
        changed.setColor(QPalette::ButtonText, QColor(1, 2, 3));
        changed.setColor(QPalette::Button, QColor(4, 5, 6));
        dialog.setPalette(changed);
        // Built after the dialog's palette changed, it inherits the new colours, while label keeps
        // those it already had.
        CColorLabel untouched(&dialog);
        QCOMPARE(label.foreColor(), rgb(24, 45, 231));
        QCOMPARE(label.backColor(), kFace);

        label.SetForeColor(kPaletteColor);
        QCOMPARE(label.foreColor(), rgb(1, 2, 3));
        label.SetBackColor(kPaletteColor);
        QCOMPARE(label.backColor(), rgb(4, 5, 6));
        QCOMPARE(untouched.foreColor(), rgb(1, 2, 3));
    }

    void secondBackColorReplacesTheBrush() {
        CColorLabel label;
        label.resize(40, 10);
        label.SetBackColor(rgb(200, 0, 0));
        label.SetBackColor(rgb(0, 200, 0));
        QCOMPARE(label.backColor(), rgb(0, 200, 0));
        QCOMPARE(label.backBrush().color(), toQColor(rgb(0, 200, 0)));
        // The label's palette must hold the second brush too, or the first colour would still be
        // painted.
        QCOMPARE(label.palette().brush(QPalette::Active, QPalette::Window), label.backBrush());
        QCOMPARE(colorAt(grabImage(label), 20, 5), rgb(0, 200, 0));
    }
};

QUILLET_TEST_CLASS(ColorLabelTest);

} // namespace quillet::test

#include "ColorLabelTest.moc"

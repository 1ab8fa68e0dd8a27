/*
 * Checks where a glyph preview lands in its frame, how a glyph bitmap becomes an image, and what
 * the pane paints. The geometry and image functions are tested alone first; the last test uses
 * their results as the expected values for the pane, so it relies on them being right. It reads
 * the pane's pixels from a grab of the whole window, in window coordinates.
 */
#include "PreviewPane.h"
#include "PreviewGeometry.h"
#include "UiTestMain.h"

#include <QImage>
#include <QTest>

using namespace quillet;

class PreviewPaneTest : public QObject {
    Q_OBJECT
private slots:
    void previewIsCentredAndFourPixelsLower_data();
    void previewIsCentredAndFourPixelsLower();
    void frameInteriorLeavesTheTitleLine();
    void glyphImageIsWhiteOnBlack();
    void paneShowsTheGlyphItIsGiven();
};

void PreviewPaneTest::previewIsCentredAndFourPixelsLower_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<QRect>("preview");
    const QRect frame(15, 10, 110, 117);
    // left = 15 + (125 − 24 − 15) / 2 = 58, top = 10 + (127 − 24 − 10) / 2 + 4 = 60
    QTest::newRow("24 x 24") << frame << QSize(24, 24) << QRect(58, 60, 24, 24);
    // Halves round down: (125 − 17 − 15) / 2 = 46 gives left 61, and (127 − 20 − 10) / 2 = 48
    // gives top 62.
    QTest::newRow("17 x 20") << frame << QSize(17, 20) << QRect(61, 62, 17, 20);
    QTest::newRow("64 x 64") << frame << QSize(64, 64) << QRect(38, 40, 64, 64);
    QTest::newRow("empty") << frame << QSize(0, 0) << QRect(70, 72, 0, 0);
}

void PreviewPaneTest::previewIsCentredAndFourPixelsLower() {
    QFETCH(QRect, frame);
    QFETCH(QSize, glyph);
    QFETCH(QRect, preview);
    QCOMPARE(placePreview(frame, glyph.width(), glyph.height()), preview);
}

void PreviewPaneTest::frameInteriorLeavesTheTitleLine() {
    // 2 pixels in from left, right and bottom, 9 down from the top.
    QCOMPARE(previewFrameInterior(QRect(15, 10, 110, 117)), QRect(17, 19, 106, 106));
}

void PreviewPaneTest::glyphImageIsWhiteOnBlack() {
    GlyphBitmap glyph(10, 2);
    glyph.setDot(0, 0, true);
    glyph.setDot(9, 1, true);
    glyph.setDot(12, 1, true); // a padding bit, not shown
    const QImage image = glyphImage(glyph);
    QCOMPARE(image.size(), QSize(10, 2));
    QCOMPARE(image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(1, 0), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(9, 1), qRgb(255, 255, 255));
    // A glyph without columns gives a null image, even with 24 rows.
    QVERIFY(glyphImage(GlyphBitmap(0, 24)).isNull());
}

void PreviewPaneTest::paneShowsTheGlyphItIsGiven() {
    QWidget window;
    window.resize(200, 200);
    const QRect frame(15, 10, 110, 117);
    auto* pane = new PreviewPane(&window, frame);
    QCOMPARE(pane->geometry(), previewFrameInterior(frame));
    QCOMPARE(pane->sizeHint(), previewFrameInterior(frame).size());
    QVERIFY(pane->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Nothing given yet: the bare interior.
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {pane->geometry().topLeft(), pane->geometry().center(), pane->geometry().bottomRight()}) {
        QCOMPARE(shot.pixel(p), kPreviewFrameColor);
    }

    GlyphBitmap glyph(24, 24);
    glyph.setDot(0, 0, true);
    glyph.setDot(23, 23, true);
    pane->setGlyph(glyph);
    const QRect at = pane->glyphRect();
    // The rectangle is in window coordinates. The pane starts at (17, 19), so inside the pane the
    // glyph lies at (41, 41).
    QCOMPARE(at, QRect(58, 60, 24, 24));
    shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // QImage equality also depends on the format, so both sides must be RGB32.
    QCOMPARE(shot.copy(at), glyphImage(glyph).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(shot.pixel(at.topLeft() - QPoint(1, 1)), kPreviewFrameColor);
    // QRect::bottomRight() is the last pixel inside, here (81, 83), so one step further is just
    // outside the glyph.
    QCOMPARE(shot.pixel(at.bottomRight() + QPoint(1, 1)), kPreviewFrameColor);

    // An empty glyph leaves the interior bare again.
    pane->setGlyph(GlyphBitmap(0, 24));
    QVERIFY(pane->glyphRect().isEmpty());
    shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The probe at (69, 71) lies in the rectangle kept from the previous glyph, where its pixels
    // were painted.
    QCOMPARE(shot.pixel(at.center()), kPreviewFrameColor);
}

QUILLET_TEST_CLASS(PreviewPaneTest);

#include "PreviewPaneTest.moc"

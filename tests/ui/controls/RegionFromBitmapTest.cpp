/*
 * Checks that makeRegionFromBitmap returns the region of the pixels that do not match a key
 * colour, and that toleranceBoxFor sets how far a pixel may be from the key and still match. Both
 * CollectOpaque modes must give the same region, so the region tests other than the alpha one run
 * both. Expected regions are written out, or checked pixel by pixel with verifyCoversNonKeyPixels.
 */
#include "RegionFromBitmap.h"
#include "PixelProbe.h"
#include "UiTestMain.h"

#include <QTest>

namespace quillet::test {

namespace {

// The tolerance around this key is 17 per channel: red and blue match from 0 to 17, green from 238
// to 255.
constexpr ColorRef kGreenKey = rgb(0, 255, 0);

QImage filledImage(int width, int height, ColorRef color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(toQColor(color));
    return image;
}

// Every pixel of the image is in the region exactly when it does not have the key colour.
void verifyCoversNonKeyPixels(const QRegion& region, const QImage& image, ColorRef key) {
    // Compares with the key exactly, so the image's other colours must lie outside the tolerance
    // box. A near-key pixel would count as opaque here while the region leaves it out.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool opaque = colorAt(image, x, y) != key;
            if (region.contains(QPoint(x, y)) != opaque) {
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
            }
        }
    }
    // The loop cannot see parts of the region outside the image, so the bounding box is checked as
    // well. An empty region needs its own case because QRect::contains is false for a null
    // rectangle.
    QVERIFY(QRect(0, 0, image.width(), image.height()).contains(region.boundingRect()) || region.isEmpty());
}

} // namespace

class RegionFromBitmapTest : public QObject {
    Q_OBJECT

private slots:
    // A null image gives no value at all, whereas an image full of the key colour gives a value
    // holding an empty region.
    void noBitmapGivesNone() {
        QVERIFY(!makeRegionFromBitmap(QImage(), kGreenKey, CollectOpaque::No).has_value());
        QVERIFY(!makeRegionFromBitmap(QImage(), kGreenKey, CollectOpaque::Yes).has_value());
    }

    void uniformBitmaps_data() {
        QTest::addColumn<int>("collect");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<bool>("full");
        for (int collect : {0, 1}) {
            const char* how = collect == 0 ? "key runs" : "opaque runs";
            // The skin bitmap of the main window is one light blue throughout.
            QTest::addRow("skin blue, %s", how) << collect << quint32(rgb(169, 200, 245)) << true;
            QTest::addRow("all key, %s", how) << collect << quint32(kGreenKey) << false;
            // The channels are 10, 5 and 10 away from the key, within the tolerance of 17, so the
            // whole image counts as key.
            QTest::addRow("near key, %s", how) << collect << quint32(rgb(10, 250, 10)) << false;
        }
    }
    void uniformBitmaps() {
        QFETCH(int, collect);
        QFETCH(quint32, color);
        QFETCH(bool, full);
        const auto region = makeRegionFromBitmap(filledImage(782, 654, color), kGreenKey,
                                                 collect == 0 ? CollectOpaque::No : CollectOpaque::Yes);
        QVERIFY(region.has_value());
        if (full) {
            QCOMPARE(*region, QRegion(0, 0, 782, 654));
        } else {
            QVERIFY(region->isEmpty());
        }
    }

    // Several rows sit on both sides of a limit. For red 200 the box runs from 183 to 217
    // inclusive, so 183 and 217 match while 182 and 218 do not.
    void toleranceBoxes_data() {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<quint32>("pixel");
        QTest::addColumn<bool>("matches");
        QTest::newRow("green key, 17 off on every channel")
            << quint32(kGreenKey) << quint32(rgb(17, 238, 17)) << true;
        QTest::newRow("green key, red 18") << quint32(kGreenKey) << quint32(rgb(18, 255, 0)) << false;
        QTest::newRow("green key, green 237") << quint32(kGreenKey) << quint32(rgb(0, 237, 0)) << false;
        QTest::newRow("dark red key, close") << quint32(rgb(200, 0, 0)) << quint32(rgb(190, 10, 5)) << true;
        // Fails if red and blue are read in the wrong order, since (190, 10, 5) would match.
        QTest::newRow("dark red key, channels swapped")
            << quint32(rgb(200, 0, 0)) << quint32(rgb(5, 10, 190)) << false;
        QTest::newRow("dark red key, red 217")
            << quint32(rgb(200, 0, 0)) << quint32(rgb(217, 17, 17)) << true;
        QTest::newRow("dark red key, red 218") << quint32(rgb(200, 0, 0)) << quint32(rgb(218, 0, 0)) << false;
        QTest::newRow("dark red key, red 183") << quint32(rgb(200, 0, 0)) << quint32(rgb(183, 0, 0)) << true;
        QTest::newRow("dark red key, red 182") << quint32(rgb(200, 0, 0)) << quint32(rgb(182, 0, 0)) << false;
        // Pure black reaches only 16 up and pure white only 16 down; the other keys tested here
        // get 17.
        QTest::newRow("black key, 16") << quint32(rgb(0, 0, 0)) << quint32(rgb(16, 16, 16)) << true;
        QTest::newRow("black key, 17") << quint32(rgb(0, 0, 0)) << quint32(rgb(0, 17, 0)) << false;
        QTest::newRow("white key, 239") << quint32(rgb(255, 255, 255)) << quint32(rgb(239, 239, 239)) << true;
        QTest::newRow("white key, 238")
            << quint32(rgb(255, 255, 255)) << quint32(rgb(255, 238, 255)) << false;
    }
    void toleranceBoxes() {
        QFETCH(quint32, key);
        QFETCH(quint32, pixel);
        QFETCH(bool, matches);
        QCOMPARE(toleranceBoxFor(key).contains(redOf(pixel), greenOf(pixel), blueOf(pixel)), matches);
        // A bitmap of key-coloured pixels around the probe keeps exactly the probe when it does not match.
        QImage image = filledImage(3, 3, key);
        image.setPixelColor(1, 1, toQColor(pixel));
        for (CollectOpaque collect : {CollectOpaque::No, CollectOpaque::Yes}) {
            const auto region = makeRegionFromBitmap(image, key, collect);
            QVERIFY(region.has_value());
            QCOMPARE(*region, matches ? QRegion() : QRegion(1, 1, 1, 1));
        }
    }

    void toleranceBoxEdges() {
        QCOMPARE(toleranceBoxFor(rgb(0, 0, 0)), (ToleranceBox{0, 16, 0, 16, 0, 16}));
        QCOMPARE(toleranceBoxFor(rgb(255, 255, 255)), (ToleranceBox{239, 255, 239, 255, 239, 255}));
        // Limits are clamped to 0 and 255: 16 - 17 becomes 0 and 239 + 17 = 256 becomes 255.
        QCOMPARE(toleranceBoxFor(rgb(16, 17, 239)), (ToleranceBox{0, 33, 0, 34, 222, 255}));
        // A red of 1 already ends the black case: the zero channels reach 17 as well, so the
        // smaller tolerance depends on the whole colour, not on single channels.
        QCOMPARE(toleranceBoxFor(rgb(1, 0, 0)), (ToleranceBox{0, 18, 0, 17, 0, 17}));
    }

    // 5000 runs of each colour: more than one batch either way.
    void checkerboardInBatchesEqualsOneBatch() {
        QImage image = filledImage(100, 100, rgb(90, 90, 90));
        for (int y = 0; y < 100; ++y) {
            // Starting at y % 2 shifts every other row by one, so each run is a single pixel.
            for (int x = (y % 2); x < 100; x += 2) {
                image.setPixelColor(x, y, toQColor(kGreenKey));
            }
        }
        for (CollectOpaque collect : {CollectOpaque::No, CollectOpaque::Yes}) {
            const auto batched = makeRegionFromBitmap(image, kGreenKey, collect);
            // The last argument sets the batch size. A million is more than all the runs, and 7
            // does not divide 5000 = 714 * 7 + 2, so a partly filled last batch has to be added
            // too.
            const auto single = makeRegionFromBitmap(image, kGreenKey, collect, 1'000'000);
            const auto tiny = makeRegionFromBitmap(image, kGreenKey, collect, 7);
            QVERIFY(batched && single && tiny);
            QCOMPARE(*batched, *single);
            QCOMPARE(*tiny, *single);
            verifyCoversNonKeyPixels(*batched, image, kGreenKey);
        }
    }

    void shapesKeepExactlyTheNonKeyPixels() {
        // A frame with a key-coloured hole, a key column at the right edge and a lone key pixel.
        QImage image = filledImage(40, 30, rgb(169, 200, 245));
        image.fill(toQColor(rgb(169, 200, 245)));
        for (int y = 5; y < 20; ++y) {
            for (int x = 8; x < 30; ++x) {
                image.setPixelColor(x, y, toQColor(kGreenKey));
            }
        }
        // Pixel (39, 28) and the lone key pixel (0, 29) follow each other in row order, so a run
        // that did not stop at the end of its row would join them.
        for (int y = 0; y < 30; ++y) {
            image.setPixelColor(39, y, toQColor(kGreenKey));
        }
        image.setPixelColor(0, 29, toQColor(kGreenKey));
        for (CollectOpaque collect : {CollectOpaque::No, CollectOpaque::Yes}) {
            const auto region = makeRegionFromBitmap(image, kGreenKey, collect);
            QVERIFY(region.has_value());
            verifyCoversNonKeyPixels(*region, image, kGreenKey);
        }
        QCOMPARE(*makeRegionFromBitmap(image, kGreenKey, CollectOpaque::No),
                 *makeRegionFromBitmap(image, kGreenKey, CollectOpaque::Yes));
    }

    void alphaIsIgnored() {
        // ARGB32 stores colours unmultiplied, so both pixels keep their colour at alpha 0. Only
        // the key-coloured one is left out; a test on alpha would treat the two alike.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(0, 255, 0, 0));
        image.setPixel(1, 0, qRgba(169, 200, 245, 0));
        const auto region = makeRegionFromBitmap(image, kGreenKey, CollectOpaque::No);
        QVERIFY(region.has_value());
        QCOMPARE(*region, QRegion(1, 0, 1, 1));
    }
};

QUILLET_TEST_CLASS(RegionFromBitmapTest);

} // namespace quillet::test

#include "RegionFromBitmapTest.moc"

#include "PixelProbe.h"
#include "RegionFromBitmap.h"
#include "UiTestMain.h"

#include <QTest>

namespace quillet::test {

namespace {

constexpr ColorRef kKey = rgb(0, 255, 0);
constexpr ColorRef kFace = rgb(206, 217, 181);

// A skin of the main window's size, in one colour but for key-coloured squares in its corners.
QImage skinWithKeyCorners(int corner) {
    QImage image(782, 654, QImage::Format_RGB32);
    image.fill(toQColor(kFace));
    for (const QPoint at : {QPoint(0, 0), QPoint(782 - corner, 0), QPoint(0, 654 - corner),
                            QPoint(782 - corner, 654 - corner)}) {
        for (int y = 0; y < corner; ++y) {
            for (int x = 0; x < corner; ++x) {
                image.setPixelColor(at + QPoint(x, y), toQColor(kKey));
            }
        }
    }
    return image;
}

} // namespace

// Whether a region cut from a skin shapes the window: only when it leaves some of the window out.
class WindowShapeTest : public QObject {
    Q_OBJECT

private slots:
    void regionCutsIntoTheWindow_data() {
        QTest::addColumn<int>("corner");
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("cuts");
        QTest::newRow("key-coloured corners") << 3 << QRect(0, 0, 782, 654) << true;
        QTest::newRow("one key pixel in each corner") << 1 << QRect(0, 0, 782, 654) << true;
        QTest::newRow("no key colour") << 0 << QRect(0, 0, 782, 654) << false;
        QTest::newRow("window inside the uncut part") << 3 << QRect(10, 10, 700, 600) << false;
        QTest::newRow("window larger than the skin") << 0 << QRect(0, 0, 800, 654) << true;
    }
    void regionCutsIntoTheWindow() {
        QFETCH(int, corner);
        QFETCH(QRect, window);
        QFETCH(bool, cuts);
        const auto region = makeRegionFromBitmap(skinWithKeyCorners(corner), kKey, CollectOpaque::No);
        QVERIFY(region);
        QCOMPARE(regionCutsInto(*region, window), cuts);
        // QRegion::contains(QRect) only asks for an overlap: it holds for every one of these windows,
        // cut or not, so it cannot tell whether the region shapes the window.
        QVERIFY(region->contains(window));
    }
};

QUILLET_TEST_CLASS(WindowShapeTest);

} // namespace quillet::test

#include "WindowShapeTest.moc"

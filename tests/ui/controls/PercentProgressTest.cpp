/*
 * Checks how CPercentProgress paints itself, together with the free functions gradientRects,
 * filledWidth and percentText. The pixel tests configure a bar, set a position, grab an image and
 * compare single pixels or the bounding box of one colour, so the colours involved must stay
 * distinct. The outermost rows show the bands free of text, and textBox searches the rows between
 * them. Direct calls to the functions pin down edges and truncation in numbers.
 */
#include "CPercentProgress.h"
#include "PixelProbe.h"
#include "ProgressGradient.h"
#include "UiTestMain.h"

#include <QTest>

namespace quillet::test {

namespace {

constexpr ColorRef kTrack = rgb(206, 217, 181);
constexpr ColorRef kPercent = rgb(0, 0, 0);
// 300 / 40 = 7.5 is not a whole number, so the truncated edges fall at 7, 15, 22, 30 and the bands
// are 7 and 8 pixels wide in turn.
constexpr int kWidth = 300;
constexpr int kHeight = 22;

// The bar as the main window sets it up.
void configureLikeTheMainWindow(CPercentProgress& bar) {
    bar.resize(kWidth, kHeight);
    bar.SetPercentColor(kPercent);
    bar.SetGradient(rgb(208, 99, 238), rgb(248, 99, 238));
    bar.SetTrackColor(kTrack);
    bar.ShowPercent(true);
}

// The main window's gradient: 40 bands of 7.5 pixels, band i in red 208 + i.
ColorRef mainBandColorAt(int x) {
    // Counts up until the band's truncated right edge lies beyond x. At x = 7 the first edge,
    // int(7.5) = 7, is already reached, so the pixel is in band 1. At x = 299 the result is band
    // 39, red 247; the end colour's 248 is not reached.
    int band = 0;
    while (static_cast<int>((band + 1) * 7.5f) <= x) {
        ++band;
    }
    return rgb(208 + band, 99, 238);
}

// Text pixels away from the top and bottom rows, which belong to the bands.
QRect textBox(const QImage& image, ColorRef color) {
    return boxOf(image, color, QRect(0, 1, image.width(), image.height() - 2));
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row.
class PercentProgressTest : public QObject {
    Q_OBJECT

private slots:
    void positionsOnTheMainWindowBar_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("trackFrom"); // -1: no track
        // The filled width is 150, exactly where band 20 starts. A band starting on that edge is
        // still drawn, and in full, so the track begins at int(21 * 7.5) = 157.
        QTest::newRow("50: band 20 drawn to 157") << 50 << 157;
        // The filled width of 111 falls inside band 14, which starts at 105 and is not cut short,
        // so the track begins at int(15 * 7.5) = 112.
        QTest::newRow("37: band 14 passes 111") << 37 << 112;
        QTest::newRow("100: every band") << 100 << -1;
        QTest::newRow("1: first band only") << 1 << 7;
    }
    void positionsOnTheMainWindowBar() {
        QFETCH(int, position);
        QFETCH(int, trackFrom);
        CPercentProgress bar;
        configureLikeTheMainWindow(bar);
        bar.SetPosition(position);
        const QImage image = grabImage(bar);
        const int bandsEnd = trackFrom < 0 ? kWidth : trackFrom;
        // Only the outer rows are compared, since the percentage covers band pixels in the middle
        // of the bar.
        for (int y : {0, kHeight - 1}) {
            for (int x = 0; x < kWidth; ++x) {
                const ColorRef expected = x < bandsEnd ? mainBandColorAt(x) : kTrack;
                if (colorAt(image, x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(colorAt(image, x, y), 6, 16)
                                         .arg(expected, 6, 16)));
                }
            }
        }
        const QRect text = textBox(image, kPercent);
        QVERIFY(!text.isEmpty());
        QVERIFY(qAbs(text.center().x() - kWidth / 2) <= 2);
        QVERIFY(qAbs(text.center().y() - kHeight / 2) <= 2);
    }

    void percentTextReadsThePosition() {
        CPercentProgress bar;
        configureLikeTheMainWindow(bar);
        bar.SetPosition(37);
        const QRect narrow = textBox(grabImage(bar), kPercent);
        bar.SetPosition(100);
        const QRect wide = textBox(grabImage(bar), kPercent);
        QVERIFY(wide.width() > narrow.width());
        QCOMPARE(percentText(37, 100), std::string("37%"));
        QCOMPARE(percentText(100, 100), std::string("100%"));
        QCOMPARE(percentText(0, 100), std::string("0%"));
    }

    void lowerBoundShowsTheFaceWithText() {
        CPercentProgress bar;
        configureLikeTheMainWindow(bar);
        bar.SetPosition(0);
        const QImage image = grabImage(bar);
        // A bounding box ignores the text inside it: face pixels reaching all four sides are
        // enough.
        QCOMPARE(boxOf(image, kFace, image.rect()).size(), image.size());
        QCOMPARE(colorAt(image, 0, 0), kFace);
        QCOMPARE(colorAt(image, kWidth - 1, kHeight - 1), kFace);
        const QRect text = textBox(image, kPercent);
        QVERIFY(!text.isEmpty());
        QVERIFY(qAbs(text.center().x() - kWidth / 2) <= 2);
    }

    // Unlike position 0, a position outside 0 to 100 hides the percentage too, so no pixel may
    // differ from the face.
    void outOfRangeShowsOnlyTheFace_data() {
        QTest::addColumn<int>("position");
        QTest::newRow("101") << 101;
        QTest::newRow("-1") << -1;
    }
    void outOfRangeShowsOnlyTheFace() {
        QFETCH(int, position);
        CPercentProgress bar;
        configureLikeTheMainWindow(bar);
        bar.SetPosition(position);
        const QImage image = grabImage(bar);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                QCOMPARE(colorAt(image, x, y), kFace);
            }
        }
    }

    void percentColorIsTheTextColor() {
        CPercentProgress bar;
        configureLikeTheMainWindow(bar);
        bar.SetPercentColor(rgb(255, 255, 255));
        bar.SetPosition(50);
        const QImage image = grabImage(bar);
        QVERIFY(textBox(image, kPercent).isEmpty());
        QVERIFY(!textBox(image, rgb(255, 255, 255)).isEmpty());
        bar.ShowPercent(false);
        bar.SetPosition(50);
        QVERIFY(textBox(grabImage(bar), rgb(255, 255, 255)).isEmpty());
    }

    void defaultsAndEqualColors() {
        CPercentProgress bar;
        bar.resize(100, 10);
        QCOMPARE(bar.trackColor(), kFace);
        bar.SetPosition(50);
        // Red to blue by default: 255 bands, the first two of them empty; no percentage shown.
        const QImage image = grabImage(bar);
        // A band is 100 / 255 = 0.39 pixels wide. Bands 0 and 1 both end at 0, so column 0 goes to
        // band 2, which ends at int(1.18) = 1 and has red 255 - 2 and blue 2.
        QCOMPARE(colorAt(image, 0, 5), rgb(253, 0, 2));
        QCOMPARE(colorAt(image, 99, 5), kFace);
        QVERIFY(textBox(image, rgb(255, 255, 255)).isEmpty());

        // Equal end colours give no bands; the track colour must then reach every edge of the bar,
        // although the position is 60.
        bar.SetGradient(rgb(9, 9, 9), rgb(9, 9, 9));
        bar.SetTrackColor(rgb(1, 2, 3));
        bar.SetPosition(60);
        QCOMPARE(boxOf(grabImage(bar), rgb(1, 2, 3), QRect(0, 0, 100, 10)), QRect(0, 0, 100, 10));
    }

    // The stored value is clamped, 101 to 100 and -1 to 0, and comes back from the next call.
    // Painting still tells 101 from 100: outOfRangeShowsOnlyTheFace expects a bare face for 101.
    void setPositionReturnsThePreviousClampedValue() {
        CPercentProgress bar;
        QCOMPARE(bar.SetPosition(50), 0);
        QCOMPARE(bar.SetPosition(101), 50);
        QCOMPARE(bar.SetPosition(-1), 100);
        QCOMPARE(bar.SetPosition(3), 0);
        QCOMPARE(bar.position(), 3);
        QCOMPARE(bar.value(), 3);
    }

    void gradientRectsFollowTheBandArithmetic() {
        const auto rects = gradientRects(rgb(208, 99, 238), rgb(248, 99, 238), kTrack, 300, 20, 150);
        QCOMPARE(rects.size(), std::size_t(22));
        // Values are left, top, right, bottom and colour, with the right edge exclusive: 150 ends
        // band 19 and starts band 20. Bands go down to height + 1 = 21, the track only to 20.
        QCOMPARE(rects[19], (SolidRect{142, 0, 150, 21, rgb(227, 99, 238)}));
        QCOMPARE(rects[20], (SolidRect{150, 0, 157, 21, rgb(228, 99, 238)}));
        QCOMPARE(rects[21], (SolidRect{157, 0, 300, 20, kTrack}));

        // Steps of 0.3 truncate; a falling channel counts down.
        const auto fractional = gradientRects(rgb(0, 20, 0), rgb(3, 10, 10), kTrack, 100, 5, 100);
        // The largest channel difference, 10, sets the number of bands. The whole width is filled,
        // so no track rectangle follows them.
        QCOMPARE(fractional.size(), std::size_t(10));
        const int reds[] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};
        for (std::size_t i = 0; i < fractional.size(); ++i) {
            QCOMPARE(redOf(fractional[i].color), reds[i]);
            QCOMPARE(greenOf(fractional[i].color), 20 - static_cast<int>(i));
            QCOMPARE(blueOf(fractional[i].color), static_cast<int>(i));
        }

        QVERIFY(gradientRects(rgb(5, 5, 5), rgb(5, 5, 5), kTrack, 100, 5, 50).empty());
        QCOMPARE(filledWidth(50, 100, 300), 150);
        QCOMPARE(filledWidth(37, 100, 301), 111);
    }

    // 11 bands on 52 pixels: in single precision the last band ends at 51, and the column left over
    // shows the track colour.
    void columnLeftByBandRoundingShowsTheTrack() {
        CPercentProgress bar;
        bar.resize(52, 8);
        bar.SetGradient(rgb(0, 0, 0), rgb(0, 0, 11));
        bar.SetTrackColor(kTrack);
        bar.SetPosition(100);
        const QImage image = grabImage(bar);
        // Band 10 is the last and has blue 10, one step short of the end colour.
        QCOMPARE(colorAt(image, 50, 4), rgb(0, 0, 10));
        QCOMPARE(colorAt(image, 51, 4), kTrack);
    }
};

QUILLET_TEST_CLASS(PercentProgressTest);

} // namespace quillet::test

#include "PercentProgressTest.moc"

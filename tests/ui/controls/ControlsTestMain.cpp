/*
 * Runs the four control test classes one after another in a single process. The application comes
 * first, then the palette and font the pixel checks compare against, and only then are the test
 * objects made, so that their widgets start with those colours.
 */
#include "PixelProbe.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QTest>

using namespace quillet;
using namespace quillet::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Button, toQColor(kFace));
    palette.setColor(QPalette::Window, toQColor(kFace));
    palette.setColor(QPalette::ButtonText, toQColor(kText));
    palette.setColor(QPalette::WindowText, toQColor(kText));
    palette.setColor(QPalette::Light, toQColor(kHighlight));
    palette.setColor(QPalette::Midlight, toQColor(kLight));
    palette.setColor(QPalette::Dark, toQColor(kShadow));
    palette.setColor(QPalette::Shadow, toQColor(kDarkShadow));
    QApplication::setPalette(palette);
    // Unsmoothed text, so that text pixels have exactly the colour they were drawn in.
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);

    int failures = 0;
    for (auto make :
         {makeColorLabelTest, makeHoverButtonTest, makePercentProgressTest, makeRegionFromBitmapTest}) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // The sum is reduced to 0 or 1 because a large count can be cut to its low bits, where 256
    // would read as success.
    return failures == 0 ? 0 : 1;
}

#include "PixelProbe.h"
#include "UiTestMain.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace quillet::test {

namespace {

// The palette PixelProbe.h names, every system colour different, so that a pixel tells which colour
// painted it; and unsmoothed text, so that text pixels have exactly the colour they were drawn in.
void useProbePalette() {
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
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setStyleStrategy(QFont::NoAntialias);
    QApplication::setFont(font);
}

} // namespace

QUILLET_TEST_SETUP(useProbePalette);

} // namespace quillet::test

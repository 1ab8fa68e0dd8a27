#include "EtchedGroupBox.h"

#include <QPainter>

#include <algorithm>

namespace quillet {

EtchedGroupBox::EtchedGroupBox(QWidget* parent) : QGroupBox(parent) {}

int EtchedGroupBox::frameTop() const {
    return std::min(fontMetrics().height() / 2, 7);
}

void EtchedGroupBox::paintEvent(QPaintEvent*) {
    // An etched edge: a shadow line with a highlight line one pixel inside and to the right of it,
    // which together read as a groove.
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, frameTop(), 0, 0);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -2, -2));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
}

} // namespace quillet

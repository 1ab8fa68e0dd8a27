/*
 * Maps each system colour to a palette role and reads that role afresh on every call; nothing is
 * cached, so a changed palette shows at the next call.
 */
#include "SystemColors.h"

#include <QPalette>
#include <QWidget>

namespace quillet {

namespace {

QPalette::ColorRole roleOf(SystemColor which) {
    switch (which) {
    case SystemColor::ButtonFace:
        return QPalette::Button;
    case SystemColor::ButtonText:
        return QPalette::ButtonText;
    case SystemColor::ButtonHighlight:
        return QPalette::Light;
    case SystemColor::Light3d:
        return QPalette::Midlight;
    case SystemColor::ButtonShadow:
        return QPalette::Dark;
    case SystemColor::DarkShadow3d:
        return QPalette::Shadow;
    }
    // Reached only by a value outside the enumerators, which then gets the button face.
    return QPalette::Button;
}

} // namespace

ColorRef systemColor(const QWidget& widget, SystemColor which) {
    return toColorRef(widget.palette().color(QPalette::Active, roleOf(which)));
}

} // namespace quillet

#pragma once

// The one place where the system colours the controls are drawn with come from. Each is a role of the
// widget's palette in the Active group, so a disabled or inactive control still gets the colour a
// normal one would, and a palette set on a window reaches every control inside it:
//
//   button face        -> QPalette::Button       the face of buttons, labels and the empty progress bar
//   button text        -> QPalette::ButtonText   captions and label text
//   button highlight   -> QPalette::Light        the bright outer edge of a raised button, emboss light
//   3-D light          -> QPalette::Midlight     the inner bright edge, between face and highlight
//   button shadow      -> QPalette::Dark         the inner dark edge, the pressed frame, emboss shadow
//   3-D dark shadow    -> QPalette::Shadow       the outer dark edge
//
// The "highlight" of a raised edge is the 3-D highlight, not the selection colour, hence Light and not
// QPalette::Highlight.

#include "ColorRef.h"

#include <QColor>

class QWidget;

namespace quillet {

enum class SystemColor { ButtonFace, ButtonText, ButtonHighlight, Light3d, ButtonShadow, DarkShadow3d };

// The colour as it stands in the widget's palette now.
ColorRef systemColor(const QWidget& widget, SystemColor which);

inline QColor toQColor(ColorRef color) {
    return QColor(redOf(color), greenOf(color), blueOf(color));
}
inline ColorRef toColorRef(const QColor& color) {
    return rgb(color.red(), color.green(), color.blue());
}

} // namespace quillet

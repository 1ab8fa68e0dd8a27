#pragma once

// Builds the widgets of a dialog template onto a host widget, converting dialog units to pixels the way
// dialog layouts have always been converted: one horizontal unit is a quarter of the dialog font's
// average character width, one vertical unit an eighth of its character height (see designUnits). Every
// control carries its numeric id, so code and tests find it again with findControl().

#include "DialogTemplate.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <functional>

namespace quillet {

// Pixels per 4 horizontal / 8 vertical dialog units, or, for a page stretched to fill a larger area,
// baseX pixels per perX units and baseY per perY.
struct DialogUnits {
    int baseX = 8;
    int baseY = 16;
    int perX = 4;
    int perY = 8;

    bool operator==(const DialogUnits&) const = default;
    int toPixelsX(int units) const;
    int toPixelsY(int units) const;
    QRect toPixels(int x, int y, int width, int height) const;
};

// The font every dialog of the program is laid out with, at the template's point size.
QFont dialogFont(int pointSize);
DialogUnits dialogUnitsFor(const QFont& font);
// The units a template of this point size is laid out with on a screen of this many dots per inch.
DialogUnits designUnits(int pointSize, int dotsPerInch, const QFont& font);

// Makes the widget for a control when a window wants its own class for it (a hover button, a colour
// label, …); returning nullptr lets the builder make its standard widget.
using ControlFactory = std::function<QWidget*(const res::ControlTemplate& control, QWidget* parent)>;

struct BuiltDialog {
    DialogUnits units;       // what the controls were placed with
    DialogUnits designUnits; // the font's own units; the same as units unless the dialog was stretched
    QSize size;              // the host's client size in pixels
};

// Creates every control of the template as a child of host, in template order (which is the tab order),
// sets host's font and fixed size, and the caption for a pop-up. Group boxes, frames, labels and pictures
// let mouse clicks through to the host and stay behind the other controls, as static controls do.
//
// A page shown in an area larger than its template (the main window's page area, whose units come from
// a bigger font) is given that area as fillSize: the units are then stretched on each axis so that the
// template spans the area, and every control keeps its place relative to the others instead of leaving
// an empty band at the right and bottom. The text keeps the dialog font's size. A smaller or empty
// fillSize changes nothing.
BuiltDialog buildDialog(const res::DialogTemplate& dialog, QWidget* host, const ControlFactory& factory = {},
                        QSize fillSize = {});

// The control with this id among host's own controls (not those of child pages), or nullptr.
QWidget* findControl(const QWidget* host, int id);
template <typename T> T* findControl(const QWidget* host, int id) {
    return qobject_cast<T*>(findControl(host, id));
}

// The id a control was built with (res::kNoId for none).
int controlId(const QWidget* control);

// The rectangle of a template control in host pixels, whether or not a widget was made for it.
QRect controlRect(const BuiltDialog& built, const res::ControlTemplate& control);

} // namespace quillet

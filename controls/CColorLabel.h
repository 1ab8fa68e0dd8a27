#pragma once

// A static text with its own text colour and a solid background. The colours start as the palette's
// button text and button face colours read at construction, so a label never set looks like ordinary
// dialog text. Colours are ColorRef values (0x00BBGGRR); kPaletteColor (-1) passed to a setter stands
// for the palette's colour at the time of the call. The label paints nothing itself: QLabel draws the
// text in the text colour over the background brush.

#include "ColorRef.h"

#include <QBrush>
#include <QLabel>

namespace quillet {

class CColorLabel : public QLabel {
    Q_OBJECT

public:
    explicit CColorLabel(QWidget* parent = nullptr);

    // kPaletteColor stands for the palette's button text colour. Repaints.
    void SetForeColor(ColorRef color);
    // kPaletteColor stands for the palette's button face colour. Replaces the background brush and
    // repaints.
    void SetBackColor(ColorRef color);

    ColorRef foreColor() const { return m_textColor; }
    ColorRef backColor() const { return m_backColor; }
    const QBrush& backBrush() const { return m_backBrush; }

private:
    void applyColors();

    ColorRef m_textColor = 0;
    ColorRef m_backColor = 0;
    QBrush m_backBrush;
};

} // namespace quillet

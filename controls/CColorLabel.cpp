#include "CColorLabel.h"

#include "SystemColors.h"

#include <QPalette>

namespace quillet {

CColorLabel::CColorLabel(QWidget* parent) : QLabel(parent) {
    m_textColor = systemColor(*this, SystemColor::ButtonText);
    m_backColor = systemColor(*this, SystemColor::ButtonFace);
    m_backBrush = QBrush(toQColor(m_backColor));
    setAutoFillBackground(true);
    applyColors();
}

void CColorLabel::SetForeColor(ColorRef color) {
    m_textColor = color == kPaletteColor ? systemColor(*this, SystemColor::ButtonText) : color;
    applyColors();
}

void CColorLabel::SetBackColor(ColorRef color) {
    m_backColor = color == kPaletteColor ? systemColor(*this, SystemColor::ButtonFace) : color;
    m_backBrush = QBrush(toQColor(m_backColor));
    applyColors();
}

// Only the label's own roles are set, so the palette's button colours still come from the window and
// a later kPaletteColor reads the current ones. A disabled label keeps the palette's greyed text.
void CColorLabel::applyColors() {
    QPalette colors = palette();
    colors.setBrush(QPalette::Window, m_backBrush);
    colors.setColor(QPalette::Active, QPalette::WindowText, toQColor(m_textColor));
    colors.setColor(QPalette::Inactive, QPalette::WindowText, toQColor(m_textColor));
    setPalette(colors);
    update();
}

} // namespace quillet

#pragma once

// The push button of the main window and of both work pages. It paints itself: face, edges, caption,
// focus rectangle and the embossed caption of a disabled button, with the face and caption colours of
// each state taken from six colour slots. It has two looks: the flat look it is constructed with, where
// an edge shows only while the cursor is over the button (hot) or while it is pressed, and the 3-D look
// with permanent raised edges and a black frame around the default or focused button.
//
// Colours are ColorRef values (0x00BBGGRR). The slots start as the palette's button face and button
// text colours read at construction; the edge colours are read from the palette at every paint (the
// mapping is in SystemColors.h).
//
// The button states of the drawing come from QPushButton itself: "default" is isDefault(), which a
// dialog moves to the focused push button and back to its own default button when the focus leaves
// the push buttons (autoDefault is on; a template's default push button calls setDefault(true)). A
// checkable button is a toggle: drawn pressed while checked, its caption never moves. Clicks reach the
// owner through clicked(), after the button has taken the focus; a double click counts as two clicks.
// Disabling the button hands the focus to the next tab stop after it in its parent, wherever the focus
// was.

#include "ColorRef.h"

#include <QPushButton>
#include <QRect>
#include <QString>

#include <array>

class QPainter;

namespace quillet {

class CHoverButton : public QPushButton {
    Q_OBJECT

public:
    enum ColorSlot { HotFace = 0, HotText, NormalFace, NormalText, FocusFace, FocusText, ColorSlotCount };

    explicit CHoverButton(QWidget* parent = nullptr);

    // Flat look on or off; with repaint the button is repainted. Returns 0.
    int EnableFlatLook(bool flat, bool repaint);
    // Returns 3 and changes nothing for a slot outside 0..5; otherwise stores the colour, repaints
    // when asked, and returns 0. Slot FocusText is stored but no drawing reads it.
    int SetStateColor(int slot, ColorRef color, bool repaint);
    // A null text does nothing. The first call fixes the area the tip answers to as the button's rect
    // at that moment; every call replaces the text and switches the tip on or off. Texts wider than
    // 400 pixels wrap.
    void SetHoverTip(const QString& text, bool activate);

    ColorRef stateColor(int slot) const; // 0 for a slot outside 0..5
    bool isFlatLook() const { return m_flatLook; }
    bool isHot() const { return m_hot; }
    QString hoverTip() const { return m_tipText; }
    bool isHoverTipActive() const { return m_tipActive; }
    QRect hoverTipRect() const { return m_tipRect; }

protected:
    // Fills the rectangle with the face colour of the current state. Returns 0.
    virtual int PaintFace(QPainter& painter, const QRect& rect);
    // The 1-pixel edge of the flat look: sunken while pressed, raised otherwise. Returns 0.
    virtual int PaintEdge(QPainter& painter, const QRect& rect);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    void paintRaisedEdge(QPainter& painter, const QRect& rect) const;
    void paintCaption(QPainter& painter, const QRect& itemRect) const;
    void resetHot();
    void moveFocusPastSelf();

    bool m_flatLook = true;
    bool m_hot = false;     // only ever set in the flat look
    bool m_pressed = false; // these three are taken afresh at every paint
    bool m_focused = false;
    bool m_disabled = false;
    std::array<ColorRef, ColorSlotCount> m_colors{};

    bool m_tipHasTool = false; // the tip has its one tool; until then it stays switched off
    bool m_tipActive = false;
    QString m_tipText;
    QRect m_tipRect;
};

} // namespace quillet

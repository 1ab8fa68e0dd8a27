#include "CHoverButton.h"

#include "PixelPainting.h"
#include "SystemColors.h"
#include "TipText.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace quillet {

namespace {

constexpr ColorRef kBlack = rgb(0, 0, 0);
constexpr int kCaptionFlags = Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;

} // namespace

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent) {
    const ColorRef face = systemColor(*this, SystemColor::ButtonFace);
    const ColorRef text = systemColor(*this, SystemColor::ButtonText);
    m_colors = {face, text, face, text, face, text};
    setAutoDefault(true);
    setMouseTracking(true);
    // Every pixel is painted by paintEvent; nothing is to be erased behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Connected first, so the focus has moved before the owner's handler runs.
    connect(this, &QAbstractButton::clicked, this, &CHoverButton::OnClicked);
}

int CHoverButton::EnableFlatLook(bool flat, bool repaint) {
    m_flatLook = flat;
    // Without the flat look nothing would ever clear the hot state again.
    if (!flat) {
        m_hot = false;
    }
    if (repaint) {
        update();
    }
    return 0;
}

int CHoverButton::SetStateColor(int slot, ColorRef color, bool repaint) {
    if (slot < 0 || slot >= ColorSlotCount) {
        return 3;
    }
    m_colors[static_cast<std::size_t>(slot)] = color;
    if (repaint) {
        update();
    }
    return 0;
}

ColorRef CHoverButton::stateColor(int slot) const {
    if (slot < 0 || slot >= ColorSlotCount) {
        return 0;
    }
    return m_colors[static_cast<std::size_t>(slot)];
}

void CHoverButton::SetHoverTip(const QString& text, bool activate) {
    if (text.isNull()) {
        return;
    }
    if (!m_tipHasTool) {
        m_tipHasTool = true;
        m_tipRect = rect();
    }
    m_tipText = text;
    m_tipActive = activate;
}

int CHoverButton::PaintFace(QPainter& painter, const QRect& rect) {
    ColorRef face = m_colors[NormalFace];
    if (m_hot || m_pressed) {
        face = m_colors[HotFace];
    } else if (m_focused) {
        face = m_colors[FocusFace];
    }
    fillSolid(painter, rect, face);
    return 0;
}

int CHoverButton::PaintEdge(QPainter& painter, const QRect& rect) {
    const ColorRef highlight = systemColor(*this, SystemColor::ButtonHighlight);
    const ColorRef shadow = systemColor(*this, SystemColor::ButtonShadow);
    if (m_pressed) {
        draw3dRect(painter, rect, shadow, highlight);
    } else {
        draw3dRect(painter, rect, highlight, shadow);
    }
    return 0;
}

void CHoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_pressed = isDown() || (isCheckable() && isChecked());
    m_focused = hasFocus();
    m_disabled = !isEnabled();

    const QRect item = rect();
    QRect body = item;
    if (!m_flatLook && (m_focused || isDefault())) {
        frameRect(painter, body, kBlack);
        body.adjust(1, 1, -1, -1);
    }
    PaintFace(painter, body);
    if (m_flatLook) {
        if (m_pressed || m_hot) {
            PaintEdge(painter, body);
        }
    } else if (m_pressed) {
        frameRect(painter, body, systemColor(*this, SystemColor::ButtonShadow));
    } else {
        paintRaisedEdge(painter, body);
    }
    paintCaption(painter, item);
    if (!m_flatLook && m_focused) {
        drawFocusRect(painter, body.adjusted(3, 3, -3, -3));
    }
}

void CHoverButton::paintRaisedEdge(QPainter& painter, const QRect& rect) const {
    const int l = rect.x();
    const int t = rect.y();
    const int r = rect.x() + rect.width();
    const int b = rect.y() + rect.height();
    drawPolyline(painter, {{l, b - 1}, {l, t}, {r, t}}, systemColor(*this, SystemColor::ButtonHighlight));
    drawPolyline(painter, {{l + 1, b - 1}, {l + 1, t + 1}, {r, t + 1}},
                 systemColor(*this, SystemColor::Light3d));
    drawPolyline(painter, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}},
                 systemColor(*this, SystemColor::DarkShadow3d));
    drawPolyline(painter, {{l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t}},
                 systemColor(*this, SystemColor::ButtonShadow));
}

void CHoverButton::paintCaption(QPainter& painter, const QRect& itemRect) const {
    const QString caption = text();
    if (caption.isEmpty()) {
        return;
    }
    QRect start = itemRect;
    // A toggle shows its state by the edge alone; only a push button's caption sinks with it.
    if (m_pressed && !isCheckable()) {
        start.translate(1, 1);
    }
    painter.setFont(font());
    // Measure the wrapped block, then centre it as a whole; each line is centred within the block.
    const QRect measured = painter.boundingRect(start, kCaptionFlags, caption);
    const QRect block(start.x() + (start.width() - measured.width()) / 2,
                      start.y() + (start.height() - measured.height()) / 2, measured.width(),
                      measured.height());
    if (m_disabled) {
        painter.setPen(toQColor(systemColor(*this, SystemColor::ButtonHighlight)));
        painter.drawText(block.translated(1, 1), kCaptionFlags, caption);
        painter.setPen(toQColor(systemColor(*this, SystemColor::ButtonShadow)));
        painter.drawText(block, kCaptionFlags, caption);
        return;
    }
    painter.setPen(toQColor(m_hot || m_pressed ? m_colors[HotText] : m_colors[NormalText]));
    painter.drawText(block, kCaptionFlags, caption);
}

void CHoverButton::OnClicked() {
    setFocus(Qt::OtherFocusReason);
    update();
}

bool CHoverButton::event(QEvent* event) {
    // A window passes its deactivation on to every visible child.
    if (event->type() == QEvent::WindowDeactivate) {
        resetHot();
    }
    if (event->type() == QEvent::ToolTip && m_tipHasTool) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_tipActive && m_tipRect.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), wrapTipText(m_tipText, QToolTip::font()), this, m_tipRect);
        } else {
            event->ignore();
        }
        return true;
    }
    return QPushButton::event(event);
}

void CHoverButton::mouseMoveEvent(QMouseEvent* event) {
    QPushButton::mouseMoveEvent(event);
    // A drag that started elsewhere does not light the button up.
    if ((event->buttons() & Qt::LeftButton) != 0 && !m_hot) {
        return;
    }
    if (!m_flatLook) {
        return;
    }
    if (rect().contains(event->position().toPoint())) {
        if (!m_hot) {
            m_hot = true;
            update();
        }
    } else if (m_hot) {
        m_hot = false;
        update();
    }
}

void CHoverButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    resetHot();
}

void CHoverButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    resetHot();
}

void CHoverButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Only a button disabled by itself hands the focus on, not one whose parent was disabled; and
        // only once its window is up, since a dialog chooses its first focus when it is shown.
        if (testAttribute(Qt::WA_ForceDisabled) && window()->isVisible()) {
            moveFocusPastSelf();
        }
        resetHot();
    }
}

void CHoverButton::resetHot() {
    if (m_flatLook && m_hot) {
        m_hot = false;
        update();
    }
}

void CHoverButton::moveFocusPastSelf() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    // The tab chain runs through the whole window; the first tab stop after this button that lies in
    // its parent is the parent's next tab item, wrapping round at the end.
    for (QWidget* next = nextInFocusChain(); next != nullptr && next != this;
         next = next->nextInFocusChain()) {
        const bool tabStop = (next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        if (tabStop && parent->isAncestorOf(next) && next->isEnabled() && next->isVisibleTo(parent) &&
            next->focusProxy() == nullptr) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    parent->setFocus(Qt::OtherFocusReason);
}

} // namespace quillet

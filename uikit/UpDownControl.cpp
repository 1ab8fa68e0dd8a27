/*
 * Steps a number between two bounds by arrow buttons, by keys pressed in a buddy edit or by direct
 * calls. Clicks and keys both end in step(), which reads the edit, moves, writes back and emits
 * positionChanged; SetPos() writes the text but emits nothing. SetRange() leaves the position
 * alone, so new bounds take effect at the next SetPos() or step().
 */
#include "UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace quillet {

UpDownControl::UpDownControl(Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation), m_increase(new QToolButton(this)),
      m_decrease(new QToolButton(this)) {
    const bool vertical = orientation == Orientation::Vertical;
    m_increase->setArrowType(vertical ? Qt::UpArrow : Qt::RightArrow);
    m_decrease->setArrowType(vertical ? Qt::DownArrow : Qt::LeftArrow);
    for (QToolButton* button : {m_increase, m_decrease}) {
        // Auto-repeat keeps stepping while an arrow is held down; NoFocus leaves the keyboard with
        // the buddy during clicks.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(m_increase, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_decrease, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDownControl::resizeEvent(QResizeEvent*) {
    if (m_orientation == Orientation::Vertical) {
        const int half = height() / 2;
        m_increase->setGeometry(0, 0, width(), half);
        m_decrease->setGeometry(0, half, width(), height() - half);
    } else {
        const int half = width() / 2;
        m_decrease->setGeometry(0, 0, half, height());
        m_increase->setGeometry(half, 0, width() - half, height());
    }
}

void UpDownControl::SetBuddy(QLineEdit* buddy, bool writeBuddyText, bool arrowKeys) {
    // Without this, setting the same buddy again with arrowKeys false would leave its keys
    // stepping the control.
    if (m_buddy) {
        m_buddy->removeEventFilter(this);
    }
    m_buddy = buddy;
    m_writeBuddyText = writeBuddyText;
    m_arrowKeys = arrowKeys;
    if (m_buddy && m_arrowKeys) {
        m_buddy->installEventFilter(this);
    }
}

void UpDownControl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
}

void UpDownControl::SetPos(int position) {
    m_pos = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    writeBuddy();
}

void UpDownControl::step(int delta) {
    int current = m_pos;
    if (m_buddy && m_writeBuddyText) {
        // The buddy's number is the position, as the user may have typed a new one.
        const QByteArray text = m_buddy->text().toLatin1();
        // Empty text falls back to m_pos; text that does not start with a number counts as 0.
        if (!text.trimmed().isEmpty()) {
            current = std::atoi(text.constData());
        }
    }
    const int low = std::min(m_lower, m_upper);
    const int high = std::max(m_lower, m_upper);
    // The range may run backwards: with lower 100 and upper 0, a step of +1 takes 50 to 49,
    // towards upper.
    const int next = std::clamp(current + (m_lower <= m_upper ? delta : -delta), low, high);
    // With range 0 to 100, m_pos 5 and "100" typed, a step up gives next == current but not m_pos:
    // the text is left alone, yet the position becomes 100 and the signal goes out.
    if (next == current && next == m_pos) {
        return;
    }
    m_pos = next;
    if (next != current) {
        writeBuddy();
    }
    emit positionChanged(m_pos);
}

void UpDownControl::writeBuddy() {
    if (m_buddy && m_writeBuddyText) {
        m_buddy->setText(QString::number(m_pos));
    }
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool vertical = m_orientation == Orientation::Vertical;
        if (key == (vertical ? Qt::Key_Up : Qt::Key_Right)) {
            step(+1);
            // Returning true keeps the key from the edit, so its text cursor does not move, even
            // when the step changed nothing.
            return true;
        }
        if (key == (vertical ? Qt::Key_Down : Qt::Key_Left)) {
            step(-1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillet

#pragma once

// A pair of arrow buttons that steps an integer position within a range and, when it has a buddy edit,
// writes the position into it as decimal text. Before each step it takes the buddy's current number as
// its position, so typing into the buddy and then stepping continues from the typed value. A step at the
// end of the range changes nothing and writes nothing.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quillet {

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    enum class Orientation { Vertical, Horizontal };

    explicit UpDownControl(Orientation orientation, QWidget* parent = nullptr);

    // With writeBuddyText the position is written into the buddy as an integer (the edit's change
    // handler runs); with arrowKeys the Up/Down (or Left/Right) keys in the buddy step the control.
    void SetBuddy(QLineEdit* buddy, bool writeBuddyText = true, bool arrowKeys = true);
    QLineEdit* GetBuddy() const { return m_buddy; }
    void SetRange(int lower, int upper);
    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    // Sets the position (clamped to the range) and writes it into the buddy.
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    Orientation orientation() const { return m_orientation; }

    // One step as a click on an arrow would make it: +1 for up/right, -1 for down/left.
    void step(int delta);
    QToolButton* increaseButton() const { return m_increase; }
    QToolButton* decreaseButton() const { return m_decrease; }

signals:
    void positionChanged(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void writeBuddy();

    Orientation m_orientation;
    QToolButton* m_increase;
    QToolButton* m_decrease;
    QLineEdit* m_buddy = nullptr;
    bool m_writeBuddyText = true;
    bool m_arrowKeys = true;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
};

} // namespace quillet

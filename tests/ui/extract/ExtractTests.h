#pragma once

// What the tests of the extraction page share.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace quillet::test {

// Sends text the way a keyboard delivers it, one key event per unit; QTest::keyClicks cannot carry
// Chinese.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace quillet::test

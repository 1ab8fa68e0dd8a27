#pragma once

// The test classes of the extraction page's program, run one after the other by ExtractTestMain.

#include <QApplication>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QWidget>

#include <memory>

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

std::unique_ptr<QObject> makeLineTextTest();
std::unique_ptr<QObject> makeLargeTextEditTest();
std::unique_ptr<QObject> makePickUpDlgTest();

} // namespace quillet::test

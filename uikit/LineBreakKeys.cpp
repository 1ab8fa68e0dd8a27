#include "LineBreakKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace quillet {

namespace {

class ShiftEnterFilter final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || !key->modifiers().testFlag(Qt::ShiftModifier)) {
            return false;
        }
        // The same key without Shift goes to the box in its place; the filter lets that one through.
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ShiftModifier, key->text(),
                        key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

} // namespace

void treatShiftEnterAsEnter(QPlainTextEdit* box) {
    box->installEventFilter(new ShiftEnterFilter(box));
}

} // namespace quillet

#include "AppTests.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

namespace {

// Whether the test object has a test function of this name (a command-line argument may carry a
// ":data tag").
bool hasTestFunction(const QObject& test, const QByteArray& argument) {
    const qsizetype colon = argument.indexOf(':');
    const QByteArray name = colon < 0 ? argument : argument.left(colon);
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name) {
            return true;
        }
    }
    return false;
}

// Runs the object when the command line names none of the test functions or one of its own, so that
// `app_tests startState` runs that function alone.
bool selected(const QObject& test, int argc, char** argv) {
    bool anyNamed = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith('-')) {
            return true; // options: let QtTest handle them for every object
        }
        anyNamed = true;
        if (hasTestFunction(test, argument)) {
            return true;
        }
    }
    return !anyNamed;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto make : {makeMainDlgLogicTest, makeMainDlgTest}) {
        const std::unique_ptr<QObject> test = make();
        if (selected(*test, argc, argv)) {
            failures += QTest::qExec(test.get(), argc, argv);
        }
    }
    return failures == 0 ? 0 : 1;
}

/*
 * Builds and runs the three test objects in turn under one QApplication, then exits 1 if their
 * failure counts sum to nonzero.
 */
#include "ExtractTests.h"

#include <QApplication>
#include <QTest>

using namespace quillet::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    for (auto make : {makeLineTextTest, makeLargeTextEditTest, makePickUpDlgTest}) {
        const std::unique_ptr<QObject> test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}

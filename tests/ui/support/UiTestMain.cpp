#include "UiTestMain.h"

#include <QApplication>
#include <QMetaMethod>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace quillet::test {

namespace {

struct TestClass {
    std::string name;
    TestClassFactory make;
};

// Function-local, so that registrations from any translation unit find them constructed.
std::vector<TestClass>& testClasses() {
    static std::vector<TestClass> classes;
    return classes;
}

std::vector<ProgramSetup>& programSetups() {
    static std::vector<ProgramSetup> setups;
    return setups;
}

// QtTest's options that take the next argument as their value; everything else not starting with '-'
// names a test function.
bool takesValue(const std::string& option) {
    static const std::set<std::string> options = {
        "-o",           "-eventdelay",  "-keydelay",     "-mousedelay",
        "-maxwarnings", "-perfcounter", "-minimumvalue", "-minimumtotal",
        "-iterations",  "-median",      "-repeat"};
    return options.count(option) != 0;
}

// Whether the test object has a test function of the name an argument gives (before any ":data tag").
bool hasTestFunction(const QObject& test, const QString& argument) {
    const QByteArray name = argument.section(QLatin1Char(':'), 0, 0).toUtf8();
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.name() == name) {
            return true;
        }
    }
    return false;
}

} // namespace

bool registerTestClass(const char* name, TestClassFactory make) {
    testClasses().push_back({name, make});
    return true;
}

bool registerProgramSetup(ProgramSetup setup) {
    programSetups().push_back(setup);
    return true;
}

} // namespace quillet::test

using namespace quillet::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    for (ProgramSetup setup : programSetups()) {
        setup();
    }

    // QApplication has taken its own options (-platform and the like) out of argv already.
    QStringList options;
    QStringList functions;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1Char('-'))) {
            options << argument;
            if (takesValue(argv[i]) && i + 1 < argc) {
                options << QString::fromLocal8Bit(argv[++i]);
            }
        } else {
            functions << argument;
        }
    }

    std::vector<TestClass> classes = testClasses();
    std::sort(classes.begin(), classes.end(),
              [](const TestClass& a, const TestClass& b) { return a.name < b.name; });
    int failures = 0;
    std::set<QString> found;
    for (const TestClass& entry : classes) {
        const std::unique_ptr<QObject> test = entry.make();
        QStringList own;
        for (const QString& function : functions) {
            if (hasTestFunction(*test, function)) {
                own << function;
                found.insert(function);
            }
        }
        if (!functions.isEmpty() && own.isEmpty()) {
            continue;
        }
        failures += QTest::qExec(test.get(), QStringList{QString::fromLocal8Bit(argv[0])} + options + own);
    }
    // A name no class has is a mistake on the command line, not a pass.
    for (const QString& function : functions) {
        if (found.count(function) == 0) {
            std::fprintf(stderr, "Unknown test function: '%s'.\n", qPrintable(function));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

#pragma once

// The one main of the widget test programs (UiTestMain.cpp) and how a program fills it: every test class
// registers itself with QUILLET_TEST_CLASS, and a program whose tests need the application prepared (a
// palette, a font) registers that with QUILLET_TEST_SETUP. The main runs every registered class in the
// order of their names and honours QtTest's command line: options apply to every class, and a test
// function named on the command line (`app_tests startState`, `name:data tag`) runs in the class that has
// it, the others sitting out.

#include <QObject>

#include <memory>

namespace quillet::test {

using TestClassFactory = std::unique_ptr<QObject> (*)();
using ProgramSetup = void (*)();

// Both return true, so that a namespace-scope constant can call them before main.
bool registerTestClass(const char* name, TestClassFactory make);
bool registerProgramSetup(ProgramSetup setup);

} // namespace quillet::test

#define QUILLET_TEST_CLASS(Class)                                                                            \
    [[maybe_unused]] static const bool quilletRegistered##Class = ::quillet::test::registerTestClass(        \
        #Class, []() -> std::unique_ptr<QObject> { return std::make_unique<Class>(); })

#define QUILLET_TEST_SETUP(function)                                                                         \
    [[maybe_unused]] static const bool quilletSetup##function =                                              \
        ::quillet::test::registerProgramSetup(function)

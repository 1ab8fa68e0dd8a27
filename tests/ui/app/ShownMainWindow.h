#pragma once

// The main window shown and ready, with its scripted prompter: where the tests of the main window start.
// A test's own fixture derives from it and adds the helpers it needs.

#include "CMainDlg.h"
#include "FakePrompter.h"

#include <QTest>

namespace quillet::test {

struct ShownMainWindow {
    FakePrompter prompter;
    CMainDlg dlg{prompter};

    ShownMainWindow() {
        dlg.show();
        if (!QTest::qWaitForWindowExposed(&dlg)) {
            qFatal("the main window was not exposed");
        }
    }
};

} // namespace quillet::test

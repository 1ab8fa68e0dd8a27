/*
 * Blocks in exec(), so the stack-allocated dialog outlives its event loop.
 */
#include "CMainApp.h"

#include "CMainDlg.h"

namespace quillet {

int CMainApp::InitInstance(Prompter& prompter) {
    CMainDlg dialog(prompter);
    dialog.exec();
    return 0;
}

} // namespace quillet

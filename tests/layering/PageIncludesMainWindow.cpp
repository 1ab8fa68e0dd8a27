// A page must not know the main window: this include has to fail.
#include "CMainDlg.h"

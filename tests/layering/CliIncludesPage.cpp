// The command line must not know the pages' widgets: this include has to fail.
#include "CModifyDlg.h"

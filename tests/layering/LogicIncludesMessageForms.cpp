// How an error is shown is the window's business: the Qt-free logic cannot name a message box's form, so
// this include has to fail.
#include "MessageForms.h"

// Colours as the controls pass them are no business of the Qt-free logic: this include has to fail.
#include "ColorRef.h"

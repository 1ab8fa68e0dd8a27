// The command line must not know the dialog toolkit: this include has to fail.
#include "Prompter.h"

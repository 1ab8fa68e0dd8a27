// The command line must not reach the file module's test switches: this include has to fail.
#include "FileIoTesting.h"

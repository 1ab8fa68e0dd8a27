// The window as a program of its own, which `quillet` without arguments starts.
#include "WindowMain.h"

int main(int argc, char** argv) {
    return quillet::runWindow(argc, argv);
}

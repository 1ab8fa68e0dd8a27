#include "Commands.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef QUILLET_HAS_WINDOW
#include "WindowMain.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef QUILLET_HAS_WINDOW
    if (args.empty()) {
        return quillet::runWindow(argc, argv);
    }
#endif
    std::ios::sync_with_stdio(false);
    quillet::cli::CommandStreams io{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
    int status = quillet::cli::runCommandLine(args, io);
    std::cout.flush();
    return status;
}

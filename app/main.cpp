#include "Commands.h"
#include "StandardStreams.h"

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef QUILLET_HAS_WINDOW
#include "WindowMain.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    quillet::cli::reserveStandardDescriptors();
#ifdef QUILLET_HAS_WINDOW
    if (args.empty()) {
        return quillet::runWindow(argc, argv);
    }
#endif
    std::ios::sync_with_stdio(false);
    // Standard output through a buffer that keeps the first failed write (see exitWith).
    quillet::cli::DescriptorOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    quillet::cli::CommandStreams io{std::cin, out, std::cerr, ::isatty(STDERR_FILENO) == 1};
    return quillet::cli::runCommandLine(args, io);
}

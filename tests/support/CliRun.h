#pragma once

// Runs the command line in-process with string streams, as the tests of every command do.

#include "Commands.h"

#include <sstream>
#include <string>
#include <vector>

namespace quillet::cli {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

inline RunResult run(std::vector<std::string> args, const std::string& input = {}, bool terminal = false) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CommandStreams io{in, out, err, terminal};
    int status = runCommandLine(args, io);
    return {status, out.str(), err.str()};
}

} // namespace quillet::cli

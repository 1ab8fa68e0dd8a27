#pragma once

// Runs the command line in-process with string streams, as the tests of every command do, and writes a
// glyph the way `render` prints it, for comparing with its output.

#include "Commands.h"
#include "GlyphBitmap.h"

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

// One line per row, '#' for ink and '.' for paper.
inline std::string asText(const GlyphBitmap& glyph) {
    std::string text;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            text += glyph.dot(x, y) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

} // namespace quillet::cli

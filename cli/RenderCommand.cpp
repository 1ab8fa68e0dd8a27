#include "Commands.h"

#include <ostream>

namespace quillet::cli {

int runRender(std::span<const std::string>, CommandStreams& io) {
    io.err << "quillet: 此命令尚未实现\n";
    return kExitFailed;
}

} // namespace quillet::cli

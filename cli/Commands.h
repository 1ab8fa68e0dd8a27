#pragma once

// One function per command. Each reads its arguments into a plain struct of options (parseX, whose errors
// are usage errors), runs on that struct (runX) and ends in exitWith, the one place that prints an error
// and picks the process exit status: 0 done, 1 failed (the message printed), 2 usage error.

#include "Result.h"

#include "OutputPlan.h"

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::cli {

struct CommandStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false; // progress goes to err only when a person is watching
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What a command that ran to its end says with its exit status: kExitOk, or diff's 1 for "different".
struct Summary {
    int status = kExitOk;
};

// A command as the command line calls it: its arguments (without the command name) read and run.
using CommandFunction = Result<Summary> (*)(std::span<const std::string>, CommandStreams&);

// The options struct read, then the command run on it; a usage error ends it before anything is done.
template <typename Options>
Result<Summary> parseThenRun(Result<Options> options, CommandStreams& io,
                             Result<Summary> (*run)(const Options&, CommandStreams&)) {
    if (!options) {
        return options.error();
    }
    return run(*options, io);
}

Result<Summary> infoCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> generateCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> renderCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> extractCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> showCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> putCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> exportCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> importCommand(std::span<const std::string> args, CommandStreams& io);
Result<Summary> sheetCommand(std::span<const std::string> args, CommandStreams& io);
// Exits like diff: 0 equal, 1 different, 2 on any error (usage, file or standard output).
Result<Summary> diffCommand(std::span<const std::string> args, CommandStreams& io);

// The usages of the commands whose options come from the formats table.
std::string extractUsage();
std::string exportUsage();

// The whole command line: argv without the program name. No arguments prints the help.
int runCommandLine(std::span<const std::string> args, CommandStreams& io);

// How a command ends: a usage error is printed with the command's usage (status 2; "--help" prints the
// usage alone on out, status 0), any other error as it stands (status 1, diff 2); then the output is
// flushed, and a failed write to it ("无法写入标准输出：…") turns the status into the failure status.
int exitWith(CommandStreams& io, std::string_view command, const Result<Summary>& result);

// Where "-" writes as an output: the command's standard output. A failed write is not reported here but
// once, by finishOutput, at the end of the command.
StandardOutputSink standardOutputSink(CommandStreams& io);

// A whole input file, pipe or device to its end, at most maxBytes; "-" is the command's standard input.
[[nodiscard]] Result<std::vector<std::uint8_t>>
readInputFile(CommandStreams& io, const std::filesystem::path& path, std::uint64_t maxBytes);

} // namespace quillet::cli

#pragma once

// One function per command. Each takes its arguments (without the command name) and the streams to use,
// and returns the process exit status: 0 done, 1 failed (the message printed), 2 usage error.

#include "OutputPlan.h"

#include <iosfwd>
#include <span>
#include <string>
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

int runInfo(std::span<const std::string> args, CommandStreams& io);
int runGenerate(std::span<const std::string> args, CommandStreams& io);
int runRender(std::span<const std::string> args, CommandStreams& io);
int runExtract(std::span<const std::string> args, CommandStreams& io);
int runShow(std::span<const std::string> args, CommandStreams& io);
int runPut(std::span<const std::string> args, CommandStreams& io);
int runExport(std::span<const std::string> args, CommandStreams& io);
int runImport(std::span<const std::string> args, CommandStreams& io);
int runSheet(std::span<const std::string> args, CommandStreams& io);
// Exits like diff: 0 equal, 1 different, 2 on any error (usage or file).
int runDiff(std::span<const std::string> args, CommandStreams& io);

// The whole command line: argv without the program name. No arguments prints the help.
int runCommandLine(std::span<const std::string> args, CommandStreams& io);

// Flushes the output; when any write to it failed (a full disk, /dev/full, a closed standard output),
// says "无法写入标准输出：…" and returns kExitFailed instead of status.
int finishOutput(CommandStreams& io, int status);

// Prints "quillet <command>: <message>" and the command's usage line; returns kExitUsage.
int reportUsage(CommandStreams& io, std::string_view command, std::string_view message);

// A refusal of an output plan: an empty file name is a usage error, anything else a failure.
int reportPlanError(CommandStreams& io, std::string_view command, const Error& error);

// Where "-" writes as an output: the command's standard output. A failed write is not reported here but
// once, by finishOutput, at the end of the command.
StandardOutputSink standardOutputSink(CommandStreams& io);

// A whole input file, pipe or device to its end, at most maxBytes; "-" is the command's standard input.
[[nodiscard]] Result<std::vector<std::uint8_t>>
readInputFile(CommandStreams& io, const std::filesystem::path& path, std::uint64_t maxBytes);

} // namespace quillet::cli

#pragma once

// Every file a command or a page writes goes through one OutputPlan. The caller names all the files the
// operation reads and all it will write before any work starts; the plan alone decides whether that can
// be done and then writes:
// - an empty name is refused (ErrorKind::Usage: a usage error on the command line);
// - an output that is the same regular file as an input or as another output (device and inode, also
//   through links and /dev/fd names) is refused by check() before anything is read or written; devices,
//   pipes, FIFOs and sockets are written through and never count as the same file (/dev/null twice);
// - an output whose size is known and exceeds the file-size limit or the free space is refused up front,
//   and so is work whose memory is known and exceeds what the process may have;
// - "-" as an output is standard output, as an input standard input;
// - every file of the plan is written to a temporary file first and all are committed together
//   (AtomicFile::commitTogether): afterwards all are new or all are as they were, so a command that fails
//   creates no file at all. Outputs joined in one group (NAME.c with NAME.h) rely on that;
// - a plan destroyed without commit() leaves every target as it was and no new file behind. What went to
//   standard output, a pipe or a device is out already and cannot be taken back.

#include "FileIo.h"
#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// Where "-" as an output name writes; the command line passes its standard output here.
using StandardOutputSink = std::function<Result<void>(std::span<const std::uint8_t>)>;

// One output of a plan, written front to back.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    [[nodiscard]] virtual Result<void> write(std::span<const std::uint8_t> bytes) = 0;
    // The name the user gave, for messages.
    virtual const std::filesystem::path& target() const = 0;
};

using OutputId = std::size_t;

// A file the operation reads, named to an output plan so that no output can be it.
struct PlanInput {
    std::filesystem::path path;
    std::string role; // "字库文件", "--text-file"
};

// Marks an output as belonging with the one added just before it (NAME.h after NAME.c). Every output of a
// plan is committed together with all the others anyway; the mark says which ones must never be apart,
// should a plan ever commit some outputs on their own.
enum class CommitWith { Alone, Previous };

class OutputPlan {
public:
    explicit OutputPlan(StandardOutputSink standardOutput = {});
    OutputPlan(const OutputPlan&) = delete;
    OutputPlan& operator=(const OutputPlan&) = delete;
    ~OutputPlan();

    // `role` names the file in messages: "字库文件", "--text-file", "--txt".
    void addInput(std::filesystem::path path, std::string role);
    void addInputs(std::span<const PlanInput> inputs);
    OutputId addOutput(std::filesystem::path path, std::string role, CommitWith group = CommitWith::Alone);
    // The number of bytes an output will get, where the caller knows it before the work starts.
    void expectSize(OutputId output, std::uint64_t bytes);
    // The memory the work will hold at once, where the caller knows it before the work starts: more than
    // the process may have is refused by check() ("内存不足 …").
    void expectMemory(std::uint64_t bytes);

    // Every refusal that can be made up front (an empty name, the same file twice, a size that cannot be
    // written); nothing has been created when it fails.
    [[nodiscard]] Result<void> check();
    // Creates every output's temporary file; call after check().
    [[nodiscard]] Result<void> open();
    OutputFile& file(OutputId output);
    // Makes every output visible, all together.
    [[nodiscard]] Result<void> commit();
    // For a plan whose one output is complete in memory: open(), write, commit().
    [[nodiscard]] Result<void> writeWhole(OutputId output, std::span<const std::uint8_t> bytes);

    // Whether the output goes to the standard output sink ("-", or /dev/stdout when there is a sink):
    // the caller then says nothing on standard output about having saved it.
    bool toStandardOutput(OutputId output) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One output complete in memory, through a plan of its own with these inputs.
[[nodiscard]] Result<void> writeWholeFile(const std::filesystem::path& target,
                                          std::span<const std::uint8_t> bytes,
                                          std::span<const PlanInput> inputs = {});

} // namespace quillet

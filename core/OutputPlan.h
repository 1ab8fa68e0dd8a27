#pragma once

// Every file a command or a page writes goes through one OutputPlan. The caller names all the files the
// operation reads and all it will write before any work starts; the plan alone decides whether that can
// be done and then writes:
// - an output that is the same file as an input or as another output (device and inode, also through
//   links) is refused by check() before anything is read or written;
// - "-" as an output is standard output, as an input standard input;
// - outputs joined in one group (NAME.c with NAME.h) are committed together: afterwards both are new
//   or both are as they were;
// - a plan destroyed without commit() leaves every target as it was and no new file behind.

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

// Whether an output is committed on its own or together with the output added just before it.
enum class CommitWith { Alone, Previous };

class OutputPlan {
public:
    explicit OutputPlan(StandardOutputSink standardOutput = {});
    OutputPlan(const OutputPlan&) = delete;
    OutputPlan& operator=(const OutputPlan&) = delete;
    ~OutputPlan();

    // `role` names the file in messages: "字库文件", "--text-file", "--txt".
    void addInput(std::filesystem::path path, std::string role);
    OutputId addOutput(std::filesystem::path path, std::string role, CommitWith group = CommitWith::Alone);
    // The number of bytes an output will get, where the caller knows it before the work starts.
    void expectSize(OutputId output, std::uint64_t bytes);

    // Every refusal that can be made up front (an empty name, the same file twice, a size that cannot be
    // written); nothing has been created when it fails.
    [[nodiscard]] Result<void> check();
    // Creates every output's temporary file; call after check().
    [[nodiscard]] Result<void> open();
    OutputFile& file(OutputId output);
    // Makes every output visible, the files of a group together.
    [[nodiscard]] Result<void> commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quillet

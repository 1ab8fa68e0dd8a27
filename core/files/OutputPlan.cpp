#include "OutputPlan.h"

#include <cerrno>
#include <optional>
#include <utility>

namespace quillet {

namespace fs = std::filesystem;

namespace {

bool isStandardStream(const fs::path& path) {
    return path == "-";
}

class AtomicOutput : public OutputFile {
public:
    explicit AtomicOutput(AtomicFile file) : m_file(std::move(file)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override { return m_file.write(bytes); }
    const fs::path& target() const override { return m_file.target(); }
    AtomicFile& atomic() { return m_file; }

private:
    AtomicFile m_file;
};

class StandardOutput : public OutputFile {
public:
    StandardOutput(StandardOutputSink sink, fs::path name)
        : m_sink(std::move(sink)), m_name(std::move(name)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override { return m_sink(bytes); }
    const fs::path& target() const override { return m_name; }

private:
    StandardOutputSink m_sink;
    fs::path m_name;
};

// The free space in the folder a new file goes to; nullopt where the system does not say.
std::optional<std::uint64_t> freeSpace(const fs::path& target) {
    fs::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return freeSpaceIn(folder);
}

} // namespace

struct OutputPlan::Impl {
    struct Named {
        fs::path path;
        std::string role;
    };
    struct Output {
        Named name;
        CommitWith group = CommitWith::Alone;
        std::optional<std::uint64_t> size;
        std::unique_ptr<OutputFile> file;
    };

    bool sinkTakes(const fs::path& path) const {
        return standardOutput && (isStandardStream(path) || heldDescriptor(path) == 1);
    }
    // Device and inode of a name; "-" is the descriptor it stands for.
    std::optional<FileIdentity> identity(const fs::path& path, int standardDescriptor) const {
        return isStandardStream(path) ? descriptorIdentity(standardDescriptor) : fileIdentity(path);
    }
    bool same(const fs::path& a, int aStandard, const fs::path& b, int bStandard) const {
        const auto ia = identity(a, aStandard);
        const auto ib = identity(b, bStandard);
        if (ia && ib) {
            // Writing a device, a pipe or a socket twice harms nothing that reading it could lose.
            return ia->regular && ib->regular && *ia == *ib;
        }
        if (ia || ib || isStandardStream(a) || isStandardStream(b)) {
            return false;
        }
        return sameFile(a, b);
    }

    StandardOutputSink standardOutput;
    std::uint64_t memory = 0;
    std::vector<Named> inputs;
    std::vector<Output> outputs;
};

OutputPlan::OutputPlan(StandardOutputSink standardOutput) : m_impl(std::make_unique<Impl>()) {
    m_impl->standardOutput = std::move(standardOutput);
}

OutputPlan::~OutputPlan() = default;

void OutputPlan::addInput(fs::path path, std::string role) {
    m_impl->inputs.push_back({std::move(path), std::move(role)});
}

void OutputPlan::addInputs(std::span<const PlanInput> inputs) {
    for (const PlanInput& input : inputs) {
        addInput(input.path, input.role);
    }
}

OutputId OutputPlan::addOutput(fs::path path, std::string role, CommitWith group) {
    m_impl->outputs.push_back({{std::move(path), std::move(role)}, group, std::nullopt, nullptr});
    return m_impl->outputs.size() - 1;
}

void OutputPlan::expectSize(OutputId output, std::uint64_t bytes) {
    m_impl->outputs.at(output).size = bytes;
}

void OutputPlan::expectMemory(std::uint64_t bytes) {
    m_impl->memory = bytes;
}

Result<void> OutputPlan::check() {
    for (const auto& input : m_impl->inputs) {
        if (input.path.empty()) {
            return makeError(ErrorKind::Usage, input.role + ": 没有给出文件名");
        }
    }
    for (const auto& output : m_impl->outputs) {
        if (output.name.path.empty()) {
            return makeError(ErrorKind::Usage, output.name.role + ": 没有给出文件名");
        }
    }
    for (std::size_t i = 0; i < m_impl->outputs.size(); ++i) {
        const auto& output = m_impl->outputs[i].name;
        if (m_impl->sinkTakes(output.path)) {
            continue;
        }
        for (const auto& input : m_impl->inputs) {
            if (m_impl->same(output.path, 1, input.path, 0)) {
                return makeError(ErrorKind::Refused, "输出文件 " + displayPath(output.path) + " 与" +
                                                         input.role + " " + displayPath(input.path) +
                                                         " 是同一个文件, 写入会毁掉它; 什么都没有写");
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            const auto& other = m_impl->outputs[j].name;
            if (!m_impl->sinkTakes(other.path) && m_impl->same(output.path, 1, other.path, 1)) {
                return makeError(ErrorKind::Refused, other.role + " 与 " + output.role + " 是同一个文件 " +
                                                         displayPath(output.path) +
                                                         ", 后写的会覆盖先写的; 什么都没有写");
            }
        }
    }
    if (m_impl->memory > 0) {
        if (auto reach = memoryWithinReach(); reach && m_impl->memory > *reach) {
            return makeError(ErrorKind::Refused, "内存不足: 这项工作需要约 " +
                                                     std::to_string((m_impl->memory >> 20) + 1) +
                                                     " MB 内存, 超出可用的 " + std::to_string(*reach >> 20) +
                                                     " MB; 什么都没有写");
        }
    }
    for (const auto& output : m_impl->outputs) {
        const fs::path& path = output.name.path;
        if (!output.size || isStandardStream(path) || heldDescriptor(path)) {
            continue;
        }
        if (auto id = fileIdentity(path); id && !id->regular) {
            continue;
        }
        if (auto limit = fileSizeLimit(); limit && *output.size > *limit) {
            return fileError(FileAction::Write, path, EFBIG);
        }
        if (auto room = freeSpace(path); room && *output.size > *room) {
            return fileError(FileAction::Write, path, ENOSPC);
        }
    }
    return {};
}

Result<void> OutputPlan::open() {
    for (auto& output : m_impl->outputs) {
        if (output.file) {
            continue;
        }
        if (m_impl->sinkTakes(output.name.path)) {
            output.file = std::make_unique<StandardOutput>(m_impl->standardOutput, output.name.path);
            continue;
        }
        auto file = AtomicFile::create(isStandardStream(output.name.path) ? fs::path("/dev/stdout")
                                                                          : output.name.path);
        if (!file) {
            return file.error();
        }
        output.file = std::make_unique<AtomicOutput>(std::move(*file));
    }
    return {};
}

OutputFile& OutputPlan::file(OutputId output) {
    return *m_impl->outputs.at(output).file;
}

bool OutputPlan::toStandardOutput(OutputId output) const {
    return m_impl->sinkTakes(m_impl->outputs.at(output).name.path);
}

Result<void> OutputPlan::commit() {
    std::vector<AtomicFile*> files;
    for (auto& output : m_impl->outputs) {
        if (auto* atomic = dynamic_cast<AtomicOutput*>(output.file.get())) {
            files.push_back(&atomic->atomic());
        }
    }
    auto committed = AtomicFile::commitTogether(files);
    for (auto& output : m_impl->outputs) {
        output.file.reset();
    }
    return committed;
}

Result<void> OutputPlan::writeWhole(OutputId output, std::span<const std::uint8_t> bytes) {
    if (auto opened = open(); !opened) {
        return opened;
    }
    if (auto written = file(output).write(bytes); !written) {
        return written;
    }
    return commit();
}

Result<void> writeWholeFile(const fs::path& target, std::span<const std::uint8_t> bytes,
                            std::span<const PlanInput> inputs) {
    OutputPlan plan;
    plan.addInputs(inputs);
    const OutputId output = plan.addOutput(target, "输出文件");
    plan.expectSize(output, bytes.size());
    if (auto checked = plan.check(); !checked) {
        return checked;
    }
    return plan.writeWhole(output, bytes);
}

} // namespace quillet

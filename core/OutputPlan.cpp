/*
 * Gathers the files an operation reads and writes, refuses clashes between them and hands out a
 * writer for each output. The calls go in order: addInput and addOutput, check, open, writes
 * through file(), commit. An OutputId is an index into a list that only grows, so ids stay good
 * for the plan's life. Disk outputs are written through an AtomicFile and finished by commit,
 * while bytes for standard output go straight to the sink.
 */
#include "OutputPlan.h"

#include <optional>
#include <utility>

namespace quillet {

namespace fs = std::filesystem;

namespace {

// Only the bare name counts: "./-" compares unequal and so names an ordinary file.
bool isStandardStream(const fs::path& path) {
    return path == "-";
}

class AtomicOutput : public OutputFile {
public:
    explicit AtomicOutput(AtomicFile file) : m_file(std::move(file)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override { return m_file.write(bytes); }
    const fs::path& target() const override { return m_file.target(); }
    // Not part of OutputFile, which is why OutputPlan::commit has to find this class by a cast.
    Result<void> commit() { return m_file.commit(); }

private:
    AtomicFile m_file;
};

class StandardOutput : public OutputFile {
public:
    explicit StandardOutput(StandardOutputSink sink) : m_sink(std::move(sink)) {}
    Result<void> write(std::span<const std::uint8_t> bytes) override { return m_sink(bytes); }
    const fs::path& target() const override { return m_name; }

private:
    StandardOutputSink m_sink;
    // target() returns a reference, so the name has to live in the object.
    fs::path m_name = "-";
};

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
        // Null until open() fills it. Destroying an uncommitted AtomicOutput discards its
        // temporary file, which is how an abandoned plan cleans up.
        std::unique_ptr<OutputFile> file;
    };

    StandardOutputSink standardOutput;
    std::vector<Named> inputs;
    std::vector<Output> outputs;
};

OutputPlan::OutputPlan(StandardOutputSink standardOutput) : m_impl(std::make_unique<Impl>()) {
    m_impl->standardOutput = std::move(standardOutput);
}

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
OutputPlan::~OutputPlan() = default;

void OutputPlan::addInput(fs::path path, std::string role) {
    m_impl->inputs.push_back({std::move(path), std::move(role)});
}

OutputId OutputPlan::addOutput(fs::path path, std::string role, CommitWith group) {
    m_impl->outputs.push_back({{std::move(path), std::move(role)}, group, std::nullopt, nullptr});
    return m_impl->outputs.size() - 1;
}

void OutputPlan::expectSize(OutputId output, std::uint64_t bytes) {
    m_impl->outputs.at(output).size = bytes;
}

Result<void> OutputPlan::check() {
    for (const auto& input : m_impl->inputs) {
        if (input.path.empty()) {
            return makeError(ErrorKind::Invalid, input.role + " 的文件名为空");
        }
    }
    for (std::size_t i = 0; i < m_impl->outputs.size(); ++i) {
        const auto& output = m_impl->outputs[i].name;
        if (output.path.empty()) {
            return makeError(ErrorKind::Invalid, output.role + " 的文件名为空");
        }
        // The same-file tests are passed over for "-", so it may be both input and output, or be
        // named twice as output.
        if (isStandardStream(output.path)) {
            continue;
        }
        for (const auto& input : m_impl->inputs) {
            if (!isStandardStream(input.path) && sameFile(output.path, input.path)) {
                return makeError(ErrorKind::Refused, "输出文件 " + displayPath(output.path) + " 与" +
                                                         input.role + " " + displayPath(input.path) +
                                                         " 是同一个文件, 写入会毁掉它; 什么都没有写");
            }
        }
        // Comparing only with earlier outputs meets each pair once: of A, B and C, B is held
        // against A, then C against A and B.
        for (std::size_t j = 0; j < i; ++j) {
            const auto& other = m_impl->outputs[j].name;
            if (!isStandardStream(other.path) && sameFile(output.path, other.path)) {
                return makeError(ErrorKind::Refused, other.role + " 与 " + output.role + " 是同一个文件 " +
                                                         displayPath(output.path) +
                                                         ", 后写的会覆盖先写的; 什么都没有写");
            }
        }
    }
    return {};
}

Result<void> OutputPlan::open() {
    for (auto& output : m_impl->outputs) {
        if (isStandardStream(output.name.path) && m_impl->standardOutput) {
            output.file = std::make_unique<StandardOutput>(m_impl->standardOutput);
            continue;
        }
        auto file = AtomicFile::create(output.name.path);
        // Temporary files already made for earlier outputs stay with the plan and go when it is
        // destroyed.
        if (!file) {
            return file.error();
        }
        output.file = std::make_unique<AtomicOutput>(std::move(*file));
    }
    return {};
}

// Needs a successful open() first: until then the pointer is null and must not be dereferenced. An
// id out of range throws std::out_of_range from at().
OutputFile& OutputPlan::file(OutputId output) {
    return *m_impl->outputs.at(output).file;
}

Result<void> OutputPlan::commit() {
    for (auto& output : m_impl->outputs) {
        // A StandardOutput gives a null cast and is passed over, its bytes having already gone to
        // the sink.
        if (auto* atomic = dynamic_cast<AtomicOutput*>(output.file.get())) {
            if (auto committed = atomic->commit(); !committed) {
                return committed;
            }
        }
    }
    return {};
}

} // namespace quillet

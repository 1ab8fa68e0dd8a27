#include "Arguments.h"
#include "Commands.h"
#include "FileIo.h"
#include "FitReport.h"
#include "FontMapper.h"
#include "Generator.h"
#include "GlyphDefaults.h"
#include "GlyphOptions.h"
#include "Messages.h"
#include "Rasteriser.h"

#include <atomic>
#include <csignal>
#include <ostream>
#include <string>

namespace quillet::cli {

namespace {

// Every job holds a rasteriser of its own (FreeType and the font, several megabytes for a CJK face);
// beyond this the run is no faster on any machine this is made for, only larger.
constexpr int kMaxJobs = 16;
constexpr int kBarWidth = 30;

// Ctrl-C and SIGTERM stop a run through the generator's cancel flag, so that no temporary file is left
// behind and an existing library stays as it was.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void onInterrupt(int) {
    g_interrupted.store(true);
}

class InterruptGuard {
public:
    InterruptGuard() {
        g_interrupted.store(false);
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_oldInt);
        ::sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~InterruptGuard() {
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

// The window's counter text and a bar with the percentage, rewritten in place on the terminal.
void showProgress(std::ostream& err, std::uint32_t done) {
    const int percent = generationPercent(done);
    const int filled = percent * kBarWidth / 100;
    err << "\r矢量字库生成(" << done << ") [" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] " << percent << "%"
        << std::flush;
}

struct GenerateOptions {
    GlyphParams params;
    bool fit = false;
    unsigned threads = 0; // 0: the generator's choice
    std::optional<std::string> target;
};

Result<GenerateOptions> parseGenerate(std::span<const std::string> args) {
    const std::vector<OptionSpec> specs =
        withGlyphOptions({{"--jobs", OptionKind::Value}, {"-o", OptionKind::Value}});
    auto parsed = parseArguments(args, specs);
    if (!parsed) {
        return parsed.error();
    }
    if (auto count = expectPositional(*parsed, 0, 0, ""); !count) {
        return count.error();
    }
    auto params = glyphParamsFromArguments(*parsed);
    if (!params) {
        return params.error();
    }
    GenerateOptions options{*params, parsed->has("--fit"), 0, parsed->value("-o")};
    if (auto value = parsed->value("--jobs")) {
        auto jobs = parseInteger(*value, 1, kMaxJobs);
        if (!jobs) {
            return usageError("--jobs 应为 1-" + std::to_string(kMaxJobs) + " 的整数: " + *value);
        }
        options.threads = static_cast<unsigned>(*jobs);
    }
    return options;
}

Result<Summary> runGenerate(const GenerateOptions& options, CommandStreams& io) {
    if (options.target && options.target->empty()) {
        return usageError("-o: 没有给出文件名");
    }
    Rasteriser rasteriser;
    auto font = prepareFont(options.params, options.fit, rasteriser, io.err);
    if (!font) {
        return font.error();
    }
    GenerationJob job;
    job.params = font->params;
    job.threads = options.threads;
    job.target = options.target.value_or(defaultLibraryName(job.params).string());
    job.standardOutput = standardOutputSink(io);
    ClipCounts clipped;
    job.clipCounts = &clipped;
    if (io.errIsTerminal) {
        job.onProgress = [&io](std::uint32_t done) { showProgress(io.err, done); };
    }
    InterruptGuard interruptGuard;
    job.cancel = &g_interrupted;
    auto generated = generateLibrary(job);
    if (io.errIsTerminal) {
        io.err << "\n";
    }
    if (!generated) {
        return generated.error();
    }
    // A library written to standard output leaves the report to standard error.
    std::ostream& told = job.target == "-" || heldDescriptor(job.target) == 1 ? io.err : io.out;
    told << msg::kGenerationDone << " " << displayPath(job.target) << "\n"
         << "字体: " << describeFontChoice(font->font) << "\n"
         << font->strikeReport << font->fitReport;
    reportClipping(clipped, job.params, options.fit, told);
    return Summary{};
}

} // namespace

Result<Summary> generateCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseGenerate(args), io, runGenerate);
}

} // namespace quillet::cli

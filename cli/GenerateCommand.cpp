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

#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>

namespace quillet::cli {

namespace {

// Every job holds a rasteriser of its own (FreeType and the font, several megabytes for a CJK face);
// beyond this the run is no faster on any machine this is made for, only larger.
constexpr int kMaxJobs = 16;
constexpr int kBarWidth = 30;
// Smaller sizes tried when the run cuts more ideographs than the fit's goal allows.
constexpr int kFitRetries = 3;
constexpr std::uint64_t kCountedIdeographs = kLastCountedIdeograph - kFirstCountedIdeograph + 1;

// The window's counter text and a bar with the percentage, rewritten in place on the terminal.
void showProgress(std::ostream& err, std::uint32_t done) {
    const int percent = generationPercent(done);
    const int filled = percent * kBarWidth / 100;
    err << "\r矢量字库生成(" << done << ") [" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] " << percent << "%"
        << std::flush;
}

// The fit a plain run suggests once it has cut an ideograph, searched on a thread of its own from that
// moment, beside the glyphs still being rendered, rather than after the last one: the run's wall time
// then hardly grows by it. The search is the same whichever thread makes it.
class EarlySuggestion {
public:
    explicit EarlySuggestion(const GlyphParams& params) : m_params(params) {}
    ~EarlySuggestion() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    EarlySuggestion(const EarlySuggestion&) = delete;
    EarlySuggestion& operator=(const EarlySuggestion&) = delete;

    // Starts the search; without a thread to run it on, result() makes it.
    void start() {
        if (m_thread.joinable() || m_result) {
            return;
        }
        try {
            m_thread = std::thread([this] {
                try {
                    m_result = suggestedFit(m_params);
                } catch (...) {
                    // Out of memory on this thread: result() searches again on the caller's, where a
                    // failure reaches the command as any other.
                }
            });
        } catch (const std::system_error&) {
        }
    }

    Result<FitResult> result() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_result) {
            return *m_result;
        }
        return suggestedFit(m_params);
    }

private:
    GlyphParams m_params;
    std::optional<Result<FitResult>> m_result;
    std::thread m_thread;
};

struct GenerateOptions {
    GlyphParams params;
    std::optional<FitSettings> fit;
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
    auto gap = fitGapFromArguments(*parsed);
    if (!gap) {
        return gap.error();
    }
    GenerateOptions options{*params, std::nullopt, 0, parsed->value("-o")};
    if (parsed->has("--fit")) {
        // The run itself counts every glyph it cuts: the fit's own check of every ideograph would be a
        // second pass over the library.
        options.fit = FitSettings{*gap, FitCheck::Sample, 0};
        // What the fit draws of its sample at the size it chooses is the library's too.
        options.fit->keepDrawn = true;
    }
    if (auto value = parsed->value("--jobs")) {
        auto jobs = parseInteger(*value, 1, kMaxJobs);
        if (!jobs) {
            return usageError("--jobs 应为 1-" + std::to_string(kMaxJobs) + " 的整数: " + *value);
        }
        options.threads = static_cast<unsigned>(*jobs);
    }
    return options;
}

// One library written with prepared's parameters; the run's clipping counts in `clipped`. Ctrl+C and
// SIGTERM stop it through `interrupt`, so that no temporary file is left behind and an existing library
// stays as it was.
Result<void> writeOnce(const GenerateOptions& options, const PreparedFont& font, GenerationJob& job,
                       ClipCounts& clipped, const InterruptFlag& interrupt, CommandStreams& io) {
    job.params = font.params;
    job.threads = options.threads;
    job.target = options.target.value_or(defaultLibraryName(job.params).string());
    job.standardOutput = standardOutputSink(io);
    job.clipCounts = &clipped;
    job.drawnGlyphs = font.fit ? font.fit->drawn : nullptr;
    if (io.errIsTerminal) {
        job.onProgress = [&io](std::uint32_t done) { showProgress(io.err, done); };
    }
    job.cancel = &interrupt.flag();
    auto generated = generateLibrary(job);
    if (io.errIsTerminal) {
        io.err << "\n";
    }
    return generated;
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
    InterruptFlag interrupt;
    GenerationJob job;
    ClipCounts clipped;
    // Only a plain run suggests the fit, and only when it cuts more ideographs than the fit's goal allows.
    EarlySuggestion suggestion(font->params);
    if (!options.fit) {
        job.onIdeographCut = [&suggestion] { suggestion.start(); };
        job.ideographCutsAllowed = fitIdeographBudget();
    }
    if (auto generated = writeOnce(options, *font, job, clipped, interrupt, io); !generated) {
        return generated.error();
    }
    // The fit searched on a sample; the run counted every glyph. When that count misses the goal, a
    // smaller size is tried, a few times at most (the output is written anew, atomically, each time).
    // Standard output and descriptors are written through, so they get the first library only.
    const bool rewritable = job.target != "-" && !heldDescriptor(job.target);
    for (int retry = 0; rewritable && options.fit && font->fit && !fitHolds(clipped) && !font->fit->strike &&
                        retry < kFitRetries && font->fit->pixelsPerEm > 1;
         ++retry) {
        FitSettings smaller = *options.fit;
        smaller.maxPixelsPerEm = font->fit->pixelsPerEm - 1;
        auto refit = prepareFont(options.params, smaller, rasteriser, io.err);
        if (!refit) {
            return refit.error();
        }
        ClipCounts again;
        GenerationJob retried;
        if (auto generated = writeOnce(options, *refit, retried, again, interrupt, io); !generated) {
            return generated.error();
        }
        font = std::move(refit);
        job = std::move(retried);
        clipped = again;
    }
    std::ostream& told = job.target == "-" || heldDescriptor(job.target) == 1 ? io.err : io.out;
    told << msg::kGenerationDone << " " << displayPath(job.target) << "\n"
         << "字体: " << describeFontChoice(font->font) << "\n"
         << font->strikeReport;
    if (font->fit) {
        told << fitLine(*font->fit, job.params, fitHolds(clipped), clipped.ideographs);
    }
    reportClipping(clipped, kCountedIdeographs, job.params, options.fit.has_value(), told,
                   [&suggestion] { return suggestion.result(); });
    return Summary{};
}

} // namespace

Result<Summary> generateCommand(std::span<const std::string> args, CommandStreams& io) {
    return parseThenRun(parseGenerate(args), io, runGenerate);
}

} // namespace quillet::cli

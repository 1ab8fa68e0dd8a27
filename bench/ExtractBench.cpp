// Speed of extracting every character of the Unicode source from 16 × 16 and 24 × 24 libraries: reading
// the records, building the array text (27 million code units for 24 × 24) and writing both files.
// The goal is well under a second for the whole extraction. Built with -DQUILLET_BENCH=ON.

#include "BenchSupport.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillet;

// The libraries of random dots, one per size, and a folder for the outputs, all removed at exit.
class BenchLibraries {
public:
    const SelectedLibrary& library(int size) {
        auto it = m_selected.find(size);
        if (it != m_selected.end()) {
            return it->second;
        }
        const bench::BenchLibrary& made = m_libraries.try_emplace(size, size).first->second;
        SelectedLibrary selected;
        if (!selectLibrary(selected, made.path())) {
            std::abort();
        }
        return m_selected.emplace(size, selected).first->second;
    }

    fs::path output(const std::string& name) const { return m_outputs / name; }

private:
    std::map<int, bench::BenchLibrary> m_libraries;
    std::map<int, SelectedLibrary> m_selected;
    test::TempDir m_outputs;
};

BenchLibraries& libraries() {
    static BenchLibraries instance;
    return instance;
}

// The whole extraction as the page does it: run (records and text), then both saves.
void BM_ExtractUnicodeSource(benchmark::State& state) {
    const SelectedLibrary& library = libraries().library(static_cast<int>(state.range(0)));
    const std::u16string text = buildCharacterSet(ExtractSource::Unicode);
    std::size_t units = 0;
    for (auto _ : state) {
        auto result = runExtraction(library, text, [](int percent) { benchmark::DoNotOptimize(percent); });
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            return;
        }
        units = result->text.size();
        if (!writeTxtFile(libraries().output("FontLib.txt"), *result) ||
            !writeBinFile(libraries().output("FontLib.bin"), *result, IndexEncoding::Gb2312)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    state.counters["text_units"] = static_cast<double>(units);
    state.counters["max_rss_MiB"] = bench::peakResidentMegabytes();
}
BENCHMARK(BM_ExtractUnicodeSource)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// The parts on their own: reading the records with the text, and building the text alone.
void BM_RunExtraction(benchmark::State& state) {
    const SelectedLibrary& library = libraries().library(static_cast<int>(state.range(0)));
    const std::u16string text = buildCharacterSet(ExtractSource::Unicode);
    for (auto _ : state) {
        auto result = runExtraction(library, text);
        benchmark::DoNotOptimize(result.ok());
    }
}
BENCHMARK(BM_RunExtraction)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_BuildExtractionText(benchmark::State& state) {
    const SelectedLibrary& library = libraries().library(static_cast<int>(state.range(0)));
    auto result = runExtraction(library, buildCharacterSet(ExtractSource::Unicode));
    if (!result) {
        state.SkipWithError(result.error().message.c_str());
        return;
    }
    for (auto _ : state) {
        std::u16string text = buildExtractionText(*result);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * result->text.size() * 2));
}
BENCHMARK(BM_BuildExtractionText)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

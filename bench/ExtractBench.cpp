// Speed of extracting every character of the Unicode source from 16 × 16 and 24 × 24 libraries: reading
// the records, building the array text (27 million code units for 24 × 24) and writing both files, as the
// page does. The goal is well under a second for the whole extraction. Also every character into the C
// source and header as `quillet extract LIB --source unicode --c F` does it, up to 64 × 64 (a C file of
// some 190 MB), which must stream: its memory stays near the records' (32 MiB at 64 × 64; run it alone,
// with --benchmark_filter, for max_rss_MiB to be its own). Built with -DQUILLET_BENCH=ON.

#include "BenchSupport.h"
#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "FormatTesting.h"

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
        FormatSettings bin;
        bin.index = IndexEncoding::Gb2312;
        if (!test::writeFormat("--txt", *result, libraries().output("FontLib.txt")) ||
            !test::writeFormat("--bin", *result, libraries().output("FontLib.bin"), bin)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    state.counters["text_units"] = static_cast<double>(units);
    state.counters["max_rss_MiB"] = bench::peakResidentMegabytes();
}
BENCHMARK(BM_ExtractUnicodeSource)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

// Every character into the C source and header, as the command line does it: the records read without
// the text, then the C output streamed from them.
void BM_ExtractUnicodeToC(benchmark::State& state) {
    const SelectedLibrary& library = libraries().library(static_cast<int>(state.range(0)));
    const std::u16string text = buildCharacterSet(ExtractSource::Unicode);
    for (auto _ : state) {
        auto result = runExtraction(library, text, {}, {}, ResultText::Skipped);
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            return;
        }
        if (!test::writeFormat("--c", *result, libraries().output("FontLib.c"), {}, library.header.params)) {
            state.SkipWithError("save failed");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(libraries().output("FontLib.c")));
    state.counters["max_rss_MiB"] = bench::peakResidentMegabytes();
}
BENCHMARK(BM_ExtractUnicodeToC)->Arg(24)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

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

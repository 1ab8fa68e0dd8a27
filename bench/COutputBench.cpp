// Speed of the C output against the text output for the whole GB2312 source (8,178 characters) of a
// 24 × 24 library: the goal is under a second, and under twice the time of the text file. Also the C
// output in the page layout, and with drawings. Both are written through the formats table, as the page
// and the command line write them. Built with -DQUILLET_BENCH=ON.

#include "BenchSupport.h"
#include "ExtractionEngine.h"
#include "FormatTesting.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace quillet;

// A 24 × 24 library of random dots and its GB2312 extraction, in a folder removed at exit.
class Gb2312Extraction {
public:
    Gb2312Extraction() {
        SelectedLibrary library;
        if (!selectLibrary(library, m_library.path())) {
            std::abort();
        }
        auto run = runExtraction(library, buildCharacterSet(ExtractSource::Gb2312));
        if (!run) {
            std::abort();
        }
        m_result = std::move(*run);
    }

    ExtractionResult& result() { return m_result; }
    fs::path output(const std::string& name) const { return m_library.output(name); }

private:
    bench::BenchLibrary m_library{24};
    ExtractionResult m_result;
};

Gb2312Extraction& extraction() {
    static Gb2312Extraction instance;
    return instance;
}

// The text file, its text streamed from the records.
void BM_TxtOutput(benchmark::State& state) {
    ExtractionResult& result = extraction().result();
    result.layout = {};
    for (auto _ : state) {
        if (!test::writeFormat("--txt", result, extraction().output("gb.txt"))) {
            state.SkipWithError("write failed");
            return;
        }
    }
}
BENCHMARK(BM_TxtOutput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_COutput(benchmark::State& state) {
    ExtractionResult& result = extraction().result();
    result.layout = GlyphLayout{static_cast<ScanLayout>(state.range(0)),
                                defaultBitOrder(ScanLayout(state.range(0))), Ink::One};
    FormatSettings settings;
    settings.name = "gb24";
    if (state.range(1) != 0) {
        settings.own["--c-drawings"] = "";
    }
    for (auto _ : state) {
        if (!test::writeFormat("--c", result, extraction().output("gb24.c"), settings)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(extraction().output("gb24.c")));
}
// Rows, pages; without and with drawings.
BENCHMARK(BM_COutput)->Args({0, 0})->Args({2, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

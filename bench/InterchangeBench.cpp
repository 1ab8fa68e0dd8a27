// Speed of the commands that read a whole library: `quillet export --bdf` of a 24 × 24 library with
// 22,000 glyphs (goal < 1 s) and `quillet sheet` of its first 256 glyphs at scale 4 (goal < 0.2 s), each
// from the command line's arguments to the committed file. Built with -DQUILLET_BENCH=ON.

#include "BenchSupport.h"
#include "CliRun.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <span>

namespace {

namespace fs = std::filesystem;
using namespace quillet;

constexpr char16_t kFirstInked = 0x4E00;
constexpr std::size_t kInkedGlyphs = 22000;

// A 24 × 24 library whose records from U+4E00 on hold random dots, 22,000 of them; the rest blank.
bench::BenchLibrary& library() {
    static bench::BenchLibrary instance(
        24, [random = test::fillWithRandomDots(24)](char16_t code, std::span<std::uint8_t> record) mutable {
            if (code >= kFirstInked && code < kFirstInked + kInkedGlyphs) {
                random(code, record);
            }
        });
    return instance;
}

void run(benchmark::State& state, const std::vector<std::string>& args) {
    for (auto _ : state) {
        const cli::RunResult r = cli::run(args);
        if (r.status != 0) {
            state.SkipWithError(r.err.c_str());
            return;
        }
    }
}

void exportBdf(benchmark::State& state) {
    run(state, {"export", library().path().string(), "--bdf", library().output("out.bdf").string(),
                "--ascent", "21"});
    state.counters["glyphs"] = static_cast<double>(kInkedGlyphs);
}

void sheet256(benchmark::State& state) {
    run(state,
        {"sheet", library().path().string(), "--scale", "4", "-o", library().output("sheet.png").string()});
}

BENCHMARK(exportBdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sheet256)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

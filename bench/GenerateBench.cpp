// How fast a whole library is generated, against the floor of what FreeType itself needs: one thread
// loading and rendering (1-bit, hinted) every code unit the face maps, on the same face at the same
// pixel size, with nothing else around it. The generator includes everything a user waits for: font
// mapping, opening a face per thread, placing and packing every glyph, writing and committing the file.
//
// At the end the generator's times are printed as multiples of the floor of the same font height.

#include "Generator.h"
#include "Rasteriser.h"
#include "TestFiles.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace quillet;

// The window's default font, 宋体 (AR PL UMing CN here), at 16 points (cell height 21) for a 24 × 24
// library and at a cell height of 56 for 64 × 64.
GlyphParams benchParams(int lfHeight, int size) {
    GlyphParams params;
    params.setSize(size, size);
    params.logFont.lfHeight = lfHeight;
    params.logFont.setFaceName(u"宋体");
    return params;
}

// CPU seconds of the whole process, all threads: on a busy machine this still shows the work done when
// the wall clock does not.
double processCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A folder for the output, removed at exit.
const std::filesystem::path& outputFolder() {
    static const test::TempDir folder;
    return folder.path();
}

// One FreeType library and face, sized like the rasteriser sizes it.
struct BareFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    BareFace() = default;
    BareFace(const BareFace&) = delete;
    BareFace& operator=(const BareFace&) = delete;
    ~BareFace() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }
    bool open(const FontChoice& font, const FontSizing& sizing) {
        return FT_Init_FreeType(&library) == 0 &&
               FT_New_Face(library, font.file.c_str(), font.faceIndex, &face) == 0 &&
               FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(sizing.pixelWidth),
                                  static_cast<FT_UInt>(sizing.pixelHeight)) == 0;
    }
    // Loads and renders every mapped code unit of [first, last); returns how many were mapped.
    std::uint64_t renderRange(FT_ULong first, FT_ULong last) {
        std::uint64_t mapped = 0;
        for (FT_ULong code = first; code < last; ++code) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
                ++mapped;
            }
        }
        return mapped;
    }
};

// The floor: on one thread a plain loop over all code units; on more, each thread with its own face
// takes chunks of 256 code units from a shared counter (for reference: what FreeType alone gains).
void floorLoop(benchmark::State& state) {
    const GlyphParams params = benchParams(static_cast<int>(state.range(0)), 24);
    const auto threads = static_cast<std::size_t>(state.range(1));
    Rasteriser rasteriser;
    auto font = rasteriser.selectFont(params.logFont);
    if (!font) {
        state.SkipWithError(font.error().message.c_str());
        return;
    }
    std::vector<std::unique_ptr<BareFace>> faces;
    for (std::size_t i = 0; i < threads; ++i) {
        faces.push_back(std::make_unique<BareFace>());
        if (!faces.back()->open(*font, *rasteriser.currentSizing())) {
            state.SkipWithError("FreeType could not open the face");
            return;
        }
    }
    std::uint64_t mapped = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        if (threads == 1) {
            mapped = faces[0]->renderRange(0, kGlyphCount);
            continue;
        }
        std::atomic<std::uint32_t> next{0};
        std::atomic<std::uint64_t> total{0};
        std::vector<std::thread> pool;
        for (auto& face : faces) {
            pool.emplace_back([&next, &total, &face] {
                for (std::uint32_t first; (first = next.fetch_add(256)) < kGlyphCount;) {
                    total += face->renderRange(first, first + 256);
                }
            });
        }
        for (std::thread& t : pool) {
            t.join();
        }
        mapped = total;
    }
    state.counters["cpu_s"] = (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["ppem"] = rasteriser.currentSizing()->pixelHeight;
    state.counters["mapped"] = static_cast<double>(mapped);
}

void generate(benchmark::State& state) {
    GenerationJob job;
    job.params = benchParams(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    job.threads = static_cast<unsigned>(state.range(2));
    job.target = outputFolder() / "bench.bin";
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        auto generated = generateLibrary(job);
        if (!generated) {
            state.SkipWithError(generated.error().message.c_str());
            return;
        }
    }
    state.counters["cpu_s"] = (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["threads"] = job.threads != 0 ? job.threads : std::thread::hardware_concurrency();
    state.counters["MB"] = static_cast<double>(libraryFileSize(job.params.glyphSize)) / 1e6;
}

BENCHMARK(floorLoop)
    ->ArgNames({"lfHeight", "threads"})
    ->Args({21, 1})
    ->Args({21, 2})
    ->Args({56, 1})
    ->Args({56, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(generate)
    ->ArgNames({"lfHeight", "size", "threads"})
    ->Args({21, 24, 1})
    ->Args({21, 24, 0})
    ->Args({56, 64, 1})
    ->Args({56, 64, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The console report plus, at the end, each generator run as a multiple of its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, the quickest one: what the machine can do when nothing else gets in the way.
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            auto [it, added] = m_times.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
            if (!added) {
                it->second = std::min(it->second, run.GetAdjustedRealTime());
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nFastest repetition relative to the fastest floor (goals: 1 thread <= 1.15, "
                    "all threads <= 0.55 on 2 cores):\n");
        for (const auto& [name, time] : m_times) {
            if (name.rfind("floorLoop/", 0) == 0 && name.find("threads:1/") != std::string::npos) {
                continue;
            }
            const std::size_t from = name.find("lfHeight:") + 9;
            const std::string height = name.substr(from, name.find('/', from) - from);
            auto floor = m_times.find("floorLoop/lfHeight:" + height + "/threads:1/iterations:3/real_time");
            if (floor != m_times.end()) {
                std::printf("  %-60s %.2f\n", name.c_str(), time / floor->second);
            }
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

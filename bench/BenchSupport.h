#pragma once

// What the benchmarks share: a library of random dots in a scratch folder that goes away with it, and the
// peak memory of the process.

#include "TestFiles.h"
#include "TestLibrary.h"

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <utility>

namespace quillet::bench {

// A size × size library in a folder of its own, removed with everything in it when the object goes. Its
// records hold random dots (seeded with the size, so every run reads the same) unless fill says otherwise;
// output() names other files in the same folder.
class BenchLibrary {
public:
    explicit BenchLibrary(int size, test::RecordFill fill = {}) {
        if (!fill) {
            fill = test::fillWithRandomDots(static_cast<unsigned>(size));
        }
        test::TestLibrary(size, size, std::move(fill)).write(path());
    }

    std::filesystem::path path() const { return m_dir / "lib.bin"; }
    std::filesystem::path output(const std::string& name) const { return m_dir / name; }

private:
    test::TempDir m_dir;
};

// The most memory the process has held so far, in MiB.
inline double peakResidentMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace quillet::bench

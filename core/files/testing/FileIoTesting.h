#pragma once

// Switches of the file module that only tests and fuzz targets use; the program itself never includes
// this header.

#include "Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace quillet {

// For fuzzing: while on, every function of the file module works on files held in memory by name instead
// of the disk, with the same results (a missing file, a short file, an atomic replace), at a fraction of
// the cost. Not for concurrent use.
namespace memory_files {
void enable(bool on);
void put(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// nullptr when there is no such file.
const std::vector<std::uint8_t>* get(const std::filesystem::path& path);
std::size_t count();
} // namespace memory_files

// Tests force the named temporary file (the fallback where O_TMPFILE is missing) with false.
void setUnnamedTemporaryFiles(bool allowed);

// Tests make the commit of several files fail as the system would (EIO) when it comes to put the file
// at this position (0-based) in place, to see the ones already placed put back; -1 turns it off.
void failPlacingFileAt(int position);
// Tests make the flush of the folders after a commit fail as the system would (EIO): every file is in
// place, but the commit reports the error.
void failFlushingFolders(bool fail);
// Tests raise `signalNumber` just before the file at this position is put in place; -1 turns it off.
void signalWhilePlacingFileAt(int position, int signalNumber);

// One AtomicFile written and committed, without an output plan's checks: the program writes through
// OutputPlan; tests of the atomic file itself use this.
[[nodiscard]] Result<void> replaceFileAtomically(const std::filesystem::path& target,
                                                 std::span<const std::uint8_t> bytes);

} // namespace quillet

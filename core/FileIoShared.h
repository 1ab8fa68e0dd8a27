#pragma once

// What the file module's implementations for each system share: the files held in memory while the test
// switch is on. Only the file module includes this.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace quillet::file_io_shared {

bool inMemory();
// nullptr when there is no such file.
std::vector<std::uint8_t>* memoryFile(const std::filesystem::path& path);

} // namespace quillet::file_io_shared

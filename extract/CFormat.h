#pragma once

// The C output's file names: a source NAME.c and beside it the header NAME.h it includes.

#include "Result.h"

#include <filesystem>

namespace quillet {

// The header beside a source file: the same name with ".h". Refused for a source path that is itself a
// ".h" file or whose name cannot stand inside #include "" (a quote, a backslash, a line break, or "??"
// followed by a character that would make it a trigraph).
[[nodiscard]] Result<std::filesystem::path> cHeaderPath(const std::filesystem::path& sourcePath);

} // namespace quillet

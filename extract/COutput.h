#pragma once

// The extraction as C: a header declaring the glyph table and a source defining it, both plain C99 that
// also compiles as C++. The codes go out ascending so that PREFIX_glyph can search them by halves.

#include "ExtractionEngine.h"
#include "ExtractionOutput.h"
#include "OutputPlan.h"
#include "Result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

enum class CDrawings { No = 0, Yes = 1 };

struct COptions {
    std::string prefix;                 // a C identifier; every name the files declare starts with it
    CDrawings drawings = CDrawings::No; // a #/. drawing of each glyph in its comment
};

struct CFiles {
    std::string header; // UTF-8, no byte-order mark
    std::string source;
};

// A C identifier made from a file name's stem: every run of other characters becomes one '_', leading
// and trailing '_' go, and a name that is then empty or starts with a digit gets "font" in front.
std::string cIdentifierFrom(std::string_view stem);
bool isCIdentifier(std::string_view name);

// The two files for a result; headerName is what the source #includes. The glyph bytes are laid out as
// the result's layout says. Each glyph is preceded by a comment with its code and, when the character
// can be shown safely inside a comment (no control, format or separator character, no surrogate half,
// no noncharacter), the character itself.
CFiles formatCFiles(const ExtractionResult& result, const COptions& options, std::string_view headerName);

// The header beside a source file: the same name with ".h". Refused for a source path that is itself a
// ".h" file or whose name cannot stand inside #include "".
[[nodiscard]] Result<std::filesystem::path> cHeaderPath(const std::filesystem::path& sourcePath);

// The pair's outputs in a plan: the header joined to the source, so that the two are committed together.
struct CFileIds {
    OutputId source = 0;
    OutputId header = 0;
    std::string headerName; // what the source #includes
};
[[nodiscard]] Result<void> addCFiles(OutputPlan& plan, const std::filesystem::path& sourcePath,
                                     CFileIds& ids);

// Writes both files into outputs of the caller's plan. Refused for an empty result ("请先转换好字库!"),
// for glyphs of no bytes (C has no empty arrays) and for a prefix that is not a C identifier.
[[nodiscard]] Result<void> writeCFiles(OutputFile& source, OutputFile& header, const ExtractionResult& result,
                                       const COptions& options, std::string_view headerName);
// The same through a plan of its own (see addCFiles), which also refuses a path that is one of `inputs`:
// afterwards both files are new or both as they were.
[[nodiscard]] Result<void> writeCFiles(const std::filesystem::path& sourcePath,
                                       const ExtractionResult& result, const COptions& options,
                                       std::span<const PlanInput> inputs = {});

} // namespace quillet

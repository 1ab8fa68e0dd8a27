#pragma once

// Writing an extraction's outputs: the one path the command line and the extraction page both take. The
// outputs are named to an output plan before anything is read, the font model is built once for each
// advance rule the outputs ask for, every output is written and all are committed together.

#include "ExtractionEngine.h"
#include "LibraryHeader.h"
#include "OutputFormat.h"
#include "OutputPlan.h"
#include "Result.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quillet {

// One output asked for: its format, where it goes and its settings (only the format's own options set).
struct OutputRequest {
    const OutputFormat* format = nullptr;
    std::filesystem::path path;
    FormatSettings settings;
};

// The library the glyphs came from, for what its font gives the outputs.
struct LibrarySource {
    GlyphParams params;
    std::filesystem::path path;
};

// Completes each request's settings (prepare), refuses two outputs defining the same C symbol and adds
// every output's files to the plan; then checks the plan (the same file twice, an input as an output).
// Call before anything is read.
[[nodiscard]] Result<std::vector<PlannedFiles>> planOutputs(OutputPlan& plan,
                                                            std::span<OutputRequest> requests);

// What one output holds, for the message that reports it.
struct WrittenOutput {
    std::size_t glyphs = 0;
    int baseline = 0; // rows above the base line
    int descent = 0;
};

// Writes every output into its planned files and commits the plan. `notes` gets what the user should know
// (what each output left out, ink cut off, a name that should not be used), each line once.
[[nodiscard]] Result<std::vector<WrittenOutput>>
writeOutputs(const ExtractionResult& result, const LibrarySource& library,
             std::span<const OutputRequest> requests, std::span<const PlannedFiles> files, OutputPlan& plan,
             std::vector<std::string>& notes);

// One output through a plan of its own, which refuses every path of `inputs` (the page's saves).
[[nodiscard]] Result<std::vector<std::string>> writeOutput(const ExtractionResult& result,
                                                           const LibrarySource& library,
                                                           OutputRequest request,
                                                           std::span<const PlanInput> inputs);

} // namespace quillet

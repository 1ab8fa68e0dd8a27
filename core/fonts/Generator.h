#pragma once

// Writes a complete standard font library: the header made from one copy of the parameters, then the
// record of every code unit 0x0000..0xFFFF in code order. Glyphs are rendered on several threads, each
// with its own Rasteriser; the file is replaced atomically, so a cancelled or failed run leaves an
// existing file as it was and no temporary file behind.

#include "LibraryHeader.h"
#include "OutputPlan.h"
#include "Rasteriser.h"
#include "Result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace quillet {

struct GenerationJob {
    GlyphParams params;           // the run's own copy: the header and every glyph are made from it
    std::filesystem::path target; // for generateLibrary; "-" is standardOutput
    // Where "-" writes; without it "-" is the process's standard output.
    StandardOutputSink standardOutput;
    unsigned threads = 0; // rendering threads; 0 = one per core
    // Called on the thread that runs generateLibrary with the number of glyphs written so far, in
    // increasing steps of at most 256 and finally with 65536 (also for a size of 0, which writes no
    // records). May be empty.
    std::function<void(std::uint32_t glyphsDone)> onProgress;
    // Set from any thread to stop the run soon; the result is then ErrorKind::Cancelled. May be null.
    const std::atomic<bool>* cancel = nullptr;
    // Receives, after a run that wrote every record, how many glyphs lost ink at the glyph's edges and
    // on which sides. May be null.
    ClipCounts* clipCounts = nullptr;
    // Called once, on the thread that runs generateLibrary, soon after the run has cut more than
    // ideographCutsAllowed ideographs U+4E00..U+9FFF (those clipCounts counts in `ideographs`), while the
    // rest is still being rendered: work that only such a run needs can start beside it instead of after
    // the last glyph. Must return quickly. May be empty.
    std::function<void()> onIdeographCut;
    std::uint64_t ideographCutsAllowed = 0;
    // Glyphs already drawn at params' font and size (the glyph fit's sample): placed, not drawn again.
    // Ignored when they were drawn for another font or size. May be null.
    std::shared_ptr<const DrawnGlyphs> drawnGlyphs;
};

// A code unit that cannot be rendered gets a blank record, so the file is always exactly
// 140 + 65536 × glyphSize bytes. Fails when no font can be found or opened for params.logFont, when
// the target cannot be written, or when cancelled.
//
// The whole run for job.target, through an OutputPlan that has the font file as its input: a target
// that is the font file itself, an empty name or a size beyond the file-size limit or the free space is
// refused before anything is written.
[[nodiscard]] Result<void> generateLibrary(const GenerationJob& job);
// Writes the library into an output of the caller's plan (job.target unused); the caller commits.
[[nodiscard]] Result<void> writeLibrary(const GenerationJob& job, OutputFile& output);

// "%s%dx%dUNICODE.bin" from the face name, width and height: 宋体24x24UNICODE.bin.
std::filesystem::path defaultLibraryName(const GlyphParams& params);

} // namespace quillet

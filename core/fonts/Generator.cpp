#include "Generator.h"

#include "FileIo.h"
#include "OutputPlan.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace quillet {

namespace {

// Code units are handed out in chunks from a shared counter. CJK code points cluster in a few ranges,
// so fixed halves would leave one thread idle for long; small chunks keep every core busy to the end.
constexpr std::uint32_t kChunkGlyphs = 256;
constexpr std::uint32_t kChunkCount = kGlyphCount / kChunkGlyphs;
// Rendered chunks waiting to be written, per thread: enough to ride out an uneven chunk, small enough
// that memory stays far below the size of a library.
constexpr unsigned kSlotsPerThread = 4;
// The caller's cancel flag is a plain atomic nobody signals, so waits look at it this often.
constexpr auto kCancelPoll = std::chrono::milliseconds(20);

Error cancelledError() {
    return makeError(ErrorKind::Cancelled, "字库生成已取消");
}

bool isCancelled(const GenerationJob& job) {
    return job.cancel != nullptr && job.cancel->load(std::memory_order_relaxed);
}

void reportProgress(const GenerationJob& job, std::uint32_t glyphsDone) {
    if (job.onProgress) {
        job.onProgress(glyphsDone);
    }
}

// The chunks in flight between the rendering threads and the writing thread. Chunk k lives in slot
// k % slotCount; a worker starts on it only once chunk k − slotCount has been written, and the writer
// takes the chunks strictly in order, so the file is in code order whatever order they finish in.
struct ChunkQueue {
    explicit ChunkQueue(unsigned slotCount) : slots(slotCount), slotChunk(slotCount, kFree) {}

    static constexpr std::int64_t kFree = -1;

    std::mutex mutex;
    std::condition_variable chunkDone; // a worker filled a slot or failed
    std::condition_variable slotFreed; // the writer emptied a slot or the run stops
    std::vector<std::vector<std::uint8_t>> slots;
    std::vector<std::int64_t> slotChunk; // the chunk a slot holds, kFree while empty or being filled
    std::uint32_t chunksWritten = 0;
    bool stop = false;
    bool workerFailed = false;
    std::atomic<std::uint32_t> nextChunk{0};
    std::atomic<std::uint64_t> ideographsCut{0}; // by all workers so far (see onIdeographCut)
};

// One rendering thread: takes the next chunk, renders its glyphs into its own buffer and swaps that
// buffer into the chunk's slot. Nothing escapes the thread; a failure (out of memory) stops the run.
void renderChunks(ChunkQueue& queue, Rasteriser& rasteriser, const GlyphParams& params,
                  ClipCounts& clipCounts) noexcept {
    const std::size_t glyphSize = calcGlyphSize(params.width, params.height);
    try {
        std::vector<std::uint8_t> buffer;
        buffer.reserve(kChunkGlyphs * glyphSize);
        for (;;) {
            const std::uint32_t chunk = queue.nextChunk.fetch_add(1);
            if (chunk >= kChunkCount) {
                return;
            }
            const std::size_t slot = chunk % queue.slots.size();
            {
                std::unique_lock lock(queue.mutex);
                queue.slotFreed.wait(
                    lock, [&] { return queue.stop || chunk < queue.chunksWritten + queue.slots.size(); });
                if (queue.stop) {
                    return;
                }
            }
            buffer.clear();
            for (std::uint32_t code = chunk * kChunkGlyphs; code < (chunk + 1) * kChunkGlyphs; ++code) {
                const std::size_t before = buffer.size();
                unsigned clipped = 0;
                GlyphBitmap glyph = rasteriser.renderGlyph(static_cast<char16_t>(code), params, &clipped);
                clipCounts.add(clipped, code);
                if (clipped != 0 && isCountedIdeograph(code)) {
                    queue.ideographsCut.fetch_add(1, std::memory_order_relaxed);
                }
                // Whatever went wrong with one glyph, its record keeps its place: a blank one.
                if (!writeGlyphRows(buffer, glyph, params) || buffer.size() != before + glyphSize) {
                    buffer.resize(before);
                    buffer.resize(before + glyphSize, 0);
                }
            }
            {
                std::lock_guard lock(queue.mutex);
                queue.slots[slot].swap(buffer);
                queue.slotChunk[slot] = chunk;
            }
            queue.chunkDone.notify_all();
        }
    } catch (...) {
        {
            std::lock_guard lock(queue.mutex);
            queue.workerFailed = true;
            queue.stop = true;
        }
        queue.chunkDone.notify_all();
        queue.slotFreed.notify_all();
    }
}

// Owns the rendering threads: however the run ends, they are told to stop and joined.
class WorkerThreads {
public:
    explicit WorkerThreads(ChunkQueue& queue) : m_queue(queue) {}
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;
    ~WorkerThreads() {
        {
            std::lock_guard lock(m_queue.mutex);
            m_queue.stop = true;
        }
        m_queue.slotFreed.notify_all();
        for (std::thread& t : m_threads) {
            t.join();
        }
    }

    // Starts one thread per rasteriser; fewer when the system refuses more. Returns how many started.
    std::size_t start(std::vector<Rasteriser>& rasterisers, const GlyphParams& params,
                      std::vector<ClipCounts>& clipCounts) {
        for (std::size_t i = 0; i < rasterisers.size(); ++i) {
            try {
                m_threads.emplace_back(renderChunks, std::ref(m_queue), std::ref(rasterisers[i]),
                                       std::cref(params), std::ref(clipCounts[i]));
            } catch (const std::system_error&) {
                break;
            }
        }
        return m_threads.size();
    }

private:
    ChunkQueue& m_queue;
    std::vector<std::thread> m_threads;
};

unsigned threadCount(unsigned requested) {
    unsigned count = requested != 0 ? requested : std::thread::hardware_concurrency();
    return std::clamp(count, 1u, kChunkCount);
}

Error outOfMemory() {
    return makeError(ErrorKind::Refused, "内存不足，字库生成失败");
}

// Writes the chunks in code order as the workers deliver them.
Result<void> writeRecords(const GenerationJob& job, const GlyphParams& params,
                          std::vector<Rasteriser>& rasterisers, std::vector<ClipCounts>& clipCounts,
                          OutputFile& file) {
    ChunkQueue queue(static_cast<unsigned>(rasterisers.size()) * kSlotsPerThread);
    WorkerThreads workers(queue);
    if (workers.start(rasterisers, params, clipCounts) == 0) {
        return makeError(ErrorKind::Refused, "无法启动字库生成线程");
    }
    bool toldIdeographCut = false;
    for (std::uint32_t chunk = 0; chunk < kChunkCount; ++chunk) {
        const std::size_t slot = chunk % queue.slots.size();
        {
            std::unique_lock lock(queue.mutex);
            while (queue.slotChunk[slot] != chunk) {
                if (queue.workerFailed) {
                    return outOfMemory();
                }
                if (isCancelled(job)) {
                    return cancelledError();
                }
                queue.chunkDone.wait_for(lock, kCancelPoll);
            }
        }
        // The slot is ours until chunksWritten moves past it, so it is read without the lock.
        if (auto written = file.write(queue.slots[slot]); !written) {
            return written;
        }
        {
            std::lock_guard lock(queue.mutex);
            queue.slotChunk[slot] = ChunkQueue::kFree;
            queue.chunksWritten = chunk + 1;
        }
        queue.slotFreed.notify_all();
        if (!toldIdeographCut && job.onIdeographCut &&
            queue.ideographsCut.load(std::memory_order_relaxed) > job.ideographCutsAllowed) {
            toldIdeographCut = true;
            job.onIdeographCut();
        }
        reportProgress(job, (chunk + 1) * kChunkGlyphs);
        if (isCancelled(job)) {
            return cancelledError();
        }
    }
    return {};
}

} // namespace

namespace {

Result<void> writeLibraryWith(const GenerationJob& job, const FontChoice& font, OutputFile& file) {
    GlyphParams params = job.params;
    std::vector<Rasteriser> rasterisers(threadCount(job.threads));
    for (Rasteriser& r : rasterisers) {
        r.reuseDrawnGlyphs(job.drawnGlyphs);
        if (auto selected = r.selectFont(params.logFont, font); !selected) {
            return selected;
        }
    }
    const HeaderBytes header = makeLibraryHeader(params);
    if (auto written = file.write(header); !written) {
        return written;
    }
    if (calcGlyphSize(params.width, params.height) == 0) {
        // No record has a byte, but the run still counts through every code unit.
        for (std::uint32_t done = kChunkGlyphs; done <= kGlyphCount; done += kChunkGlyphs) {
            if (isCancelled(job)) {
                return cancelledError();
            }
            reportProgress(job, done);
        }
    } else {
        // Each thread counts its own glyphs; the counts are read once every thread has been joined.
        std::vector<ClipCounts> clipCounts(rasterisers.size());
        if (auto written = writeRecords(job, params, rasterisers, clipCounts, file); !written) {
            return written;
        }
        if (job.clipCounts != nullptr) {
            *job.clipCounts = {};
            for (const ClipCounts& counts : clipCounts) {
                *job.clipCounts += counts;
            }
        }
    }
    if (isCancelled(job)) {
        return cancelledError();
    }
    return {};
}

Result<FontChoice> mapJobFont(const GenerationJob& job) {
    if (job.clipCounts != nullptr) {
        *job.clipCounts = {};
    }
    return mapFontForSize(job.params.logFont, requestedPixelsPerEm(job.params.logFont.lfHeight));
}

} // namespace

Result<void> writeLibrary(const GenerationJob& job, OutputFile& output) {
    auto font = mapJobFont(job);
    if (!font) {
        return font.error();
    }
    return writeLibraryWith(job, *font, output);
}

Result<void> generateLibrary(const GenerationJob& job) try {
    auto font = mapJobFont(job);
    if (!font) {
        return font.error();
    }
    OutputPlan plan(job.standardOutput);
    plan.addInput(font->file, "字体文件");
    const OutputId library = plan.addOutput(job.target, "字库文件");
    plan.expectSize(library, libraryFileSize(calcGlyphSize(job.params.width, job.params.height)));
    if (auto checked = plan.check(); !checked) {
        return checked;
    }
    if (auto opened = plan.open(); !opened) {
        return opened;
    }
    if (auto written = writeLibraryWith(job, *font, plan.file(library)); !written) {
        return written;
    }
    return plan.commit();
} catch (const std::bad_alloc&) {
    // The window runs this on a thread of its own, where no exception may escape; the plan has removed
    // its temporary file on the way out.
    return outOfMemory();
}

std::filesystem::path defaultLibraryName(const GlyphParams& params) {
    return utf16ToUtf8(params.logFont.faceName()) + std::to_string(params.width) + "x" +
           std::to_string(params.height) + "UNICODE.bin";
}

} // namespace quillet

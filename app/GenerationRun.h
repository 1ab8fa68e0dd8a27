#pragma once

// One library generation started from the window. generateLibrary runs on a thread of its own (and
// renders on its worker threads), so the window stays usable; the window reads the glyph count whenever
// it likes and hears of the end through finished(), delivered on the window's thread.
//
// The run keeps its own copy of the parameters: changing the window's fields during a run does not
// reach the file. Cancelling (or destroying the run) stops it soon and waits for it; the library is
// written through an atomic replace, so a cancelled run leaves an existing file as it was.

#include "Generator.h"
#include "LibraryHeader.h"
#include "Result.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace quillet {

class GenerationRun : public QObject {
    Q_OBJECT
public:
    explicit GenerationRun(QObject* parent = nullptr);
    ~GenerationRun() override;
    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    // Starts a run; does nothing while one is running. `drawn`: glyphs the fit drew at these parameters'
    // font and size, placed rather than drawn again (ignored where they were drawn for another).
    void start(const GlyphParams& params, const std::filesystem::path& target,
               std::shared_ptr<const DrawnGlyphs> drawn = nullptr);
    // Asks the run to stop and waits until it has; finished() is then not emitted. Does nothing when
    // no run is going.
    void cancelAndWait();

    bool isRunning() const { return m_thread.joinable(); }
    // Glyphs written so far by the current or the last run.
    std::uint32_t glyphsDone() const { return m_glyphsDone.load(std::memory_order_relaxed); }
    // The parameters of the current or the last run.
    const GlyphParams& params() const { return m_params; }
    // The error of the last run; nullopt after a successful one.
    const std::optional<Error>& lastError() const { return m_lastError; }
    // What the last successful run's glyphs lost at the cell's edges.
    const ClipCounts& clipCounts() const { return m_clipCounts; }

    // Called on the run's own thread with every new glyph count, right after glyphsDone() shows it; it
    // may block the run. Tests hold a run at a known point with it. Takes effect with the next start().
    void setProgressObserver(std::function<void(std::uint32_t glyphsDone)> observer);

signals:
    // The run has ended, completed or failed; see lastError().
    void finished();

private:
    void OnWorkerDone(std::uint64_t serial, std::optional<Error> error);

    GlyphParams m_params;
    std::thread m_thread;
    std::atomic<std::uint32_t> m_glyphsDone{0};
    std::atomic<bool> m_cancel{false};
    std::optional<Error> m_lastError;
    ClipCounts m_clipCounts; // written by the run's thread before it reports the end
    std::function<void(std::uint32_t)> m_progressObserver;
    std::uint64_t m_serial = 0; // tells a late report of a cancelled run from the current one
};

} // namespace quillet

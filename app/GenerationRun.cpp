/*
 * Runs generateLibrary on a single thread and returns its outcome through a queued call. start
 * launches the worker, then either OnWorkerDone joins it and emits finished, or cancelAndWait
 * joins it without a signal. Progress and cancellation cross the threads as atomics.
 */
#include "GenerationRun.h"

#include <QMetaObject>

namespace quillet {

GenerationRun::GenerationRun(QObject* parent) : QObject(parent) {}

GenerationRun::~GenerationRun() {
    // Destroying a std::thread that is still joinable would terminate the program.
    cancelAndWait();
}

void GenerationRun::start(const GlyphParams& params, const std::filesystem::path& target,
                          std::shared_ptr<const DrawnGlyphs> drawn) {
    // A run whose work is over still counts as running until its queued report has been handled.
    if (isRunning()) {
        return;
    }
    m_params = params;
    m_glyphsDone.store(0, std::memory_order_relaxed);
    m_cancel.store(false, std::memory_order_relaxed);
    m_lastError.reset();
    const std::uint64_t serial = ++m_serial;

    GenerationJob job;
    job.params = params;
    job.target = target;
    job.drawnGlyphs = std::move(drawn);
    job.onProgress = [this, observer = m_progressObserver](std::uint32_t done) {
        m_glyphsDone.store(done, std::memory_order_relaxed);
        if (observer) {
            observer(done);
        }
    };
    job.cancel = &m_cancel;
    m_clipCounts = ClipCounts{};
    job.clipCounts = &m_clipCounts;
    m_thread = std::thread([this, serial, job = std::move(job)] {
        Result<void> result = generateLibrary(job);
        std::optional<Error> error;
        if (!result) {
            error = result.error();
        }
        // Delivered on this object's thread; an event still queued for an object that is gone is dropped
        // with it.
        QMetaObject::invokeMethod(
            this, [this, serial, error = std::move(error)] { OnWorkerDone(serial, error); },
            Qt::QueuedConnection);
    });
}

void GenerationRun::setProgressObserver(std::function<void(std::uint32_t)> observer) {
    m_progressObserver = std::move(observer);
}

void GenerationRun::cancelAndWait() {
    if (!m_thread.joinable()) {
        return;
    }
    // Set before the join, which would otherwise wait for the whole library; it stays set until
    // the next start.
    m_cancel.store(true, std::memory_order_relaxed);
    m_thread.join();
}

void GenerationRun::OnWorkerDone(std::uint64_t serial, std::optional<Error> error) {
    // If run 1 is cancelled and run 2 started, m_cancel is clear again, but a late report carrying
    // serial 1 no longer matches 2.
    if (serial != m_serial || m_cancel.load(std::memory_order_relaxed)) {
        // A cancelled run, already joined by cancelAndWait: whoever cancelled wants no report.
        return;
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    // The thread is joined by now, so a slot connected to finished can call start again.
    m_lastError = std::move(error);
    emit finished();
}

} // namespace quillet

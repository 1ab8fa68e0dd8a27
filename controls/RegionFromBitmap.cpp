#include "RegionFromBitmap.h"

#include <QRect>

#include <new>
#include <vector>

namespace quillet {

namespace {

constexpr int kTolerance = 17;

// Holds horizontal runs, one image row high, in row order and left to right, and turns each full
// batch into a region united into the result.
class RunCollector {
public:
    explicit RunCollector(int rectsPerBatch) : m_limit(rectsPerBatch > 0 ? rectsPerBatch : 1) {
        m_runs.reserve(100);
    }

    void add(int left, int y, int right) {
        m_runs.emplace_back(left, y, right - left, 1);
        if (static_cast<int>(m_runs.size()) == m_limit) {
            flush();
        }
    }

    // Also called with no runs pending: the result then simply stays as it is.
    void flush() {
        const QRegion batch = bandedRegion();
        m_result = m_result.isEmpty() ? batch : m_result.united(batch);
        m_runs.clear();
    }

    QRegion result() const { return m_result; }

private:
    // Rows with the same runs that follow each other are joined into one taller band, the form QRegion
    // itself keeps regions in, so that equal pixel sets compare equal however they were built.
    QRegion bandedRegion() const {
        std::vector<QRect> bands;
        bands.reserve(m_runs.size());
        std::size_t bandStart = 0; // first rectangle of the last band in 'bands'
        std::size_t row = 0;
        while (row < m_runs.size()) {
            std::size_t rowEnd = row;
            while (rowEnd < m_runs.size() && m_runs[rowEnd].y() == m_runs[row].y()) {
                ++rowEnd;
            }
            const std::size_t rowCount = rowEnd - row;
            bool joined = false;
            if (!bands.empty() && bands.size() - bandStart == rowCount &&
                bands[bandStart].y() + bands[bandStart].height() == m_runs[row].y()) {
                joined = true;
                for (std::size_t i = 0; i < rowCount && joined; ++i) {
                    joined = bands[bandStart + i].left() == m_runs[row + i].left() &&
                             bands[bandStart + i].width() == m_runs[row + i].width();
                }
            }
            if (joined) {
                for (std::size_t i = 0; i < rowCount; ++i) {
                    bands[bandStart + i].setHeight(bands[bandStart + i].height() + 1);
                }
            } else {
                bandStart = bands.size();
                bands.insert(bands.end(), m_runs.begin() + static_cast<std::ptrdiff_t>(row),
                             m_runs.begin() + static_cast<std::ptrdiff_t>(rowEnd));
            }
            row = rowEnd;
        }
        QRegion region;
        region.setRects(bands.data(), static_cast<int>(bands.size()));
        return region;
    }

    int m_limit;
    std::vector<QRect> m_runs;
    QRegion m_result;
};

} // namespace

ToleranceBox toleranceBoxFor(ColorRef key) {
    const int red = redOf(key);
    const int green = greenOf(key);
    const int blue = blueOf(key);
    if (key == rgb(0, 0, 0)) {
        return {0, 16, 0, 16, 0, 16};
    }
    if (key == rgb(255, 255, 255)) {
        return {239, 255, 239, 255, 239, 255};
    }
    const auto low = [](int value) { return value < kTolerance ? 0 : value - kTolerance; };
    const auto high = [](int value) { return value > 255 - kTolerance ? 255 : value + kTolerance; };
    return {low(red), high(red), low(green), high(green), low(blue), high(blue)};
}

std::optional<QRegion> makeRegionFromBitmap(const QImage& bitmap, ColorRef keyColor,
                                            CollectOpaque collectOpaque, int rectsPerBatch) {
    if (bitmap.isNull()) {
        return std::nullopt;
    }
    try {
        const QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            return std::nullopt;
        }
        const int width = image.width();
        const int height = image.height();
        const ToleranceBox box = toleranceBoxFor(keyColor);
        const bool gatherKey = collectOpaque == CollectOpaque::No;
        const auto gathered = [&](QRgb pixel) {
            return box.contains(qRed(pixel), qGreen(pixel), qBlue(pixel)) == gatherKey;
        };

        RunCollector collector(rectsPerBatch);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            int x = 0;
            while (x < width) {
                const int runStart = x;
                while (x < width && gathered(row[x])) {
                    ++x;
                }
                if (x > runStart) {
                    collector.add(runStart, y, x);
                }
                // The pixel that ended the run is of the other class; no need to test it again.
                ++x;
            }
        }
        collector.flush();

        if (gatherKey) {
            return collector.result().xored(QRegion(0, 0, width, height));
        }
        return collector.result();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool regionCutsInto(const QRegion& region, const QRect& windowRect) {
    return region.intersected(windowRect) != QRegion(windowRect);
}

} // namespace quillet

#pragma once

// Double-buffered drawing over a painter. Drawing goes into an image exactly as large as the target's
// clip box, in the target's own coordinates, and is copied onto the same place of the target in one
// piece when the object goes away. The image starts filled with the given background. Over a printer
// there is no buffer: painter() is the target itself.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

namespace quillet {

class COffscreenDC {
public:
    COffscreenDC(QPainter& target, const QRect& clipBox, const QColor& background);
    ~COffscreenDC();

    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    QPainter& painter();
    bool isBuffering() const { return m_buffering; }

private:
    QPainter& m_target;
    QRect m_clipBox;
    bool m_buffering = false;
    QImage m_image;
    std::optional<QPainter> m_painter;
};

} // namespace quillet

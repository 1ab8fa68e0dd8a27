/*
 * Redirects drawing for one clip box into an image and copies that image to the target on
 * destruction, so the object's scope decides when the picture appears; with no buffer the caller
 * paints the target directly.
 */
#include "COffscreenDC.h"

#include <QPaintDevice>

#include <cmath>

namespace quillet {

COffscreenDC::COffscreenDC(QPainter& target, const QRect& clipBox, const QColor& background)
    : m_target(target), m_clipBox(clipBox) {
    QPaintDevice* device = target.device();
    m_buffering = device != nullptr && device->devType() != QInternal::Printer && !clipBox.isEmpty();
    if (!m_buffering) {
        return;
    }
    const qreal ratio = device->devicePixelRatio();
    m_image = QImage(static_cast<int>(std::ceil(clipBox.width() * ratio)),
                     static_cast<int>(std::ceil(clipBox.height() * ratio)), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(background);
    m_painter.emplace(&m_image);
    m_painter->translate(-clipBox.topLeft());
}

COffscreenDC::~COffscreenDC() {
    if (!m_buffering) {
        return;
    }
    // Painting on the image has to end before the image is read, so the painter goes first.
    m_painter.reset();
    m_target.drawImage(m_clipBox.topLeft(), m_image);
}

QPainter& COffscreenDC::painter() {
    return m_buffering ? *m_painter : m_target;
}

} // namespace quillet

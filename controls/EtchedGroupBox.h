#pragma once

// A caption-less group box that draws nothing but its etched two-pixel frame. The editor page paints
// the dot grid into the inside of its group box, and the widget style's own group box would tint that
// inside, so the page's group boxes use this one and every pixel within the frame stays the page's.

#include <QGroupBox>

namespace quillet {

class EtchedGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit EtchedGroupBox(QWidget* parent = nullptr);

    // The frame's top edge: half a line of the font down, where a caption would sit, but never lower
    // than 7 pixels, so that the frame stays clear of the inside the page paints (9 pixels down).
    int frameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quillet

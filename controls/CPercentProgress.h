#pragma once

// The main window's progress bar. It keeps QProgressBar underneath (range 0 to 100, never changed) but
// paints everything itself: a horizontal colour gradient in whole bands up to the position, the track
// colour after it, and optionally the position as a centred percentage. A position outside 0..100
// shows an empty bar in the palette's button face colour without text.
//
// Colours are ColorRef values (0x00BBGGRR). The track colour starts as the palette's button face
// colour at construction; the empty bar takes the button face colour at every paint.

#include "ColorRef.h"

#include <QProgressBar>

namespace quillet {

class CPercentProgress : public QProgressBar {
    Q_OBJECT

public:
    static constexpr int kLowerBound = 0;
    static constexpr int kUpperBound = 100;

    explicit CPercentProgress(QWidget* parent = nullptr);

    // Stores the position and repaints. QProgressBar's value follows it, clamped to the range, as a
    // progress control's position would; the result is that value as it was before the call.
    int SetPosition(int position);
    // These only store; the next SetPosition shows them.
    void SetGradient(ColorRef start, ColorRef end);
    void SetTrackColor(ColorRef color);
    void SetPercentColor(ColorRef color);
    void ShowPercent(bool show);

    int position() const { return m_position; }
    ColorRef trackColor() const { return m_trackColor; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_position = 0;
    ColorRef m_gradientStart = rgb(255, 0, 0);
    ColorRef m_gradientEnd = rgb(0, 0, 255);
    ColorRef m_trackColor = 0;
    ColorRef m_percentColor = rgb(255, 255, 255);
    bool m_showPercent = false;
};

} // namespace quillet

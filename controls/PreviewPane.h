#pragma once

// The main window's glyph preview: the glyph it is given, one pixel per dot (white ink on black), at its
// real size and centred in the preview frame, over the frame's light blue interior. The pane is laid over
// the frame's interior and kept above the window's group boxes, whose styled frames would otherwise tint
// it; clicks and the context menu go through it to the window underneath.

#include "GlyphBitmap.h"

#include <QImage>
#include <QWidget>

namespace quillet {

class PreviewPane : public QWidget {
    Q_OBJECT
public:
    // frame: the preview frame's rectangle in the parent's coordinates.
    PreviewPane(QWidget* parent, const QRect& frame);

    // Shows this glyph from now on; an empty one leaves the interior bare.
    void setGlyph(const GlyphBitmap& glyph);

    // Where the glyph is drawn, in the parent's coordinates.
    QRect glyphRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_frame;
    QImage m_glyph;
};

} // namespace quillet

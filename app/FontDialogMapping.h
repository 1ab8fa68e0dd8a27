#pragma once

// The font description a library is rendered with (LOGFONTW) and the font dialog's QFont, converted both
// ways, and the two labels that show the font. Sizes move between points and pixels at the screen's
// vertical logical pixels per inch. The font a window starts with is defaultLogFont (GlyphDefaults.h).

#include "GlyphDefaults.h"
#include "LibraryHeader.h"

#include <QFont>
#include <QString>

namespace quillet {

// The font the dialog opens with: face name, a point size of |lfHeight| × 72 / dpi (for a positive
// height, a cell height, this is the size the point-size label shows before its + 1), weight, italic,
// underline and strike-out. A weight of 0 (no preference) opens as normal weight.
QFont fontForDialog(const LogFontW& logFont, int dpi);

// The dialog's choice as a LOGFONTW: face name (at most 31 UTF-16 units), lfHeight = −round(points ×
// dpi / 72), a negative character height as the platform's font dialog returns it, weight, italic,
// underline and strike-out; every other field 0. A colour the dialog offers is not part of a font.
LogFontW logFontFromDialog(const QFont& font, int dpi);

// |lfHeight| × 72 / dpi, truncated, + 1: 16 for the default 21 pixels at 96 dpi, 13 for −16.
int labelPointSize(const LogFontW& logFont, int dpi);

// "字体:\n<face name>" and "大小:\n<point size>".
QString faceLabelText(const LogFontW& logFont);
QString sizeLabelText(const LogFontW& logFont, int dpi);

} // namespace quillet

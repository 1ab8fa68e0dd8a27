#pragma once

// The font description a library is rendered with (LOGFONTW) and the font dialog's QFont, converted both
// ways, and the two labels that show the font. Sizes move between points and pixels at the screen's
// vertical logical pixels per inch. The font a window starts with is defaultLogFont (GlyphDefaults.h).

#include "GlyphDefaults.h"
#include "LibraryHeader.h"

#include <QFont>
#include <QString>

namespace quillet {

// An installed face as the font database names it: family and style ("AR PL UMing CN", "Light").
struct DialogFace {
    QString family;
    QString style;
};

// The face the renderer uses for logFont (through the font mapper), under the names the font database
// lists it by; empty when none can be found.
DialogFace installedFaceFor(const LogFontW& logFont);

// The font the dialog opens with, a point size of |lfHeight| × 72 / dpi (for a positive height, a cell
// height, this is the size the point-size label shows before its + 1), underline and strike-out. The
// dialog lists installed families only and knows none of the Windows names such as 宋体, so it opens on
// `face`, the one the glyphs are really rendered with, with that face's own weight and italic as the
// dialog will show them. Without a face it opens on the face name, with logFont's weight (0, no
// preference, as normal) and italic.
QFont fontForDialog(const LogFontW& logFont, int dpi, const DialogFace& face = {});

// The dialog's answer applied to logFont, which the dialog was `opened` on. The dialog answers with a
// whole font, but only what the user changed is taken from it (converted as logFontFromDialog does):
// each property left as it opened keeps logFont's own value, so the face name stays as logFont has it
// (宋体 stays 宋体) and so do the height and the weight. Confirming an untouched dialog changes nothing.
// The dialog offers whole point sizes: the opened size counts as unchanged when it rounds to the
// chosen one.
LogFontW applyDialogChoice(const LogFontW& logFont, const QFont& opened, const QFont& chosen, int dpi);

// The dialog's choice as a LOGFONTW: face name (at most 31 UTF-16 units), lfHeight = −round(points ×
// dpi / 72), a negative character height as the platform's font dialog returns it, weight, italic,
// underline and strike-out; every other field 0. A colour the dialog offers is not part of a font.
LogFontW logFontFromDialog(const QFont& font, int dpi);

// |lfHeight| as whole points (pointsForPixels), at least 1: 16 for the default 21 pixels at 96 dpi, 12
// for −16, 18 for −24. The label, the tooltip and the font dialog all show this size.
int labelPointSize(const LogFontW& logFont, int dpi);

// "字体:\n<face name>" and "大小:\n<point size>".
QString faceLabelText(const LogFontW& logFont);
QString sizeLabelText(const LogFontW& logFont, int dpi);

} // namespace quillet

#pragma once

// How the main window reads its four glyph parameter fields, apart from the widgets.

#include <QString>

namespace quillet {

// Glyphs are at most this many dots wide and high.
inline constexpr int kMaxGlyphDots = 64;
// The offsets' up-down controls run from here to kMaxGlyphDots.
inline constexpr int kMinGlyphOffset = -6;

// A field's text read as C's atoi reads it: optional leading white space and sign, then the digits up to
// the first other character; no leading digits read as 0. Unlike atoi, a number too large for an int
// saturates instead of being undefined.
int readFieldValue(const QString& text);

// "矢量字库生成(n)": the counter label of a generation run.
QString generationCounterText(unsigned glyphsDone);
// The progress bar's position for n glyphs: the integer part of n × 100 / 65536.
int generationProgressPosition(unsigned glyphsDone);

} // namespace quillet

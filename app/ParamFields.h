#pragma once

// How the main window reads its four glyph parameter fields, apart from the widgets. Their limits are
// those of GlyphDefaults.h.

#include <QString>

namespace quillet {

// A field's text read as C's atoi reads it: optional leading white space and sign, then the digits up to
// the first other character; no leading digits read as 0. Unlike atoi, a number too large for an int
// saturates instead of being undefined.
int readFieldValue(const QString& text);

// "矢量字库生成(n)": the counter label of a generation run.
QString generationCounterText(unsigned glyphsDone);
// "矢量字库生成失败": the counter label after a run that failed and so wrote no library.
QString generationFailedText();

} // namespace quillet

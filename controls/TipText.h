#pragma once

#include <QString>

class QFont;

namespace quillet {

// Tooltips are at most this wide; longer texts wrap onto further lines.
inline constexpr int kMaxTipWidth = 400;

// The text with line breaks inserted so that no line, drawn in the font, is wider than maxWidth pixels.
// Lines break at word boundaries (between any two Chinese characters, at spaces in Latin text); a
// single word wider than maxWidth stays whole on its own line. Existing line breaks are kept.
QString wrapTipText(const QString& text, const QFont& font, int maxWidth = kMaxTipWidth);

} // namespace quillet

#pragma once

// Shift+Enter in a QPlainTextEdit puts in U+2028, a line separator inside the paragraph, which looks
// like a line break but is a character of its own: the pages would extract it as a glyph or walk to it.
// A box set up here takes Shift+Enter as the same line break that Enter gives.

class QPlainTextEdit;

namespace quillet {

void treatShiftEnterAsEnter(QPlainTextEdit* box);

} // namespace quillet

/*
 * Words the line that names a glyph, adding the character itself only when printable accepts it.
 */
#include "GlyphDrawing.h"

#include "Utf.h"

#include <cstdio>
#include <optional>

namespace quillet::editor {

namespace {

bool printable(char16_t unit) {
    // The upper range takes in DEL and the C1 controls, so the line break U+0085 is caught here.
    const bool control = unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
    const bool surrogate = isSurrogate(unit);
    const bool lineBreak = unit == 0x2028 || unit == 0x2029;
    return !control && !surrogate && !lineBreak;
}

} // namespace

std::string formatCodeLine(std::uint16_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    std::string line = text;
    if (printable(static_cast<char16_t>(code))) {
        line += ' ';
        line += utf16ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
    }
    return line;
}

} // namespace quillet::editor

#pragma once

// The ways of addressing a glyph by text: the Unicode and GB2312 code fields, and the walk through the
// characters typed into the text box. All are pure functions of the text; the page shows what they say
// and loads the glyph they name.

#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::editor {

// What an accepted code field gives: the character box's new text and the code whose glyph to load. A
// refused field (ErrorKind::TooLong beyond four digits, ErrorKind::Invalid for anything not hex) leaves the
// character box and the glyph shown as they are.
struct CodeField {
    std::u16string characterBox;
    std::uint16_t code = 0;
};

// The Unicode code field: at most 4 characters of hex (see parseHexText in CodeText.h); the low 16 bits of
// the value are the code, and the box gets that one character (nothing for code 0).
[[nodiscard]] Result<CodeField> unicodeCodeChange(std::u16string_view fieldText);

// The GB2312 code field: read as the Unicode field, then the low 16 bits are a GB2312 code value with the
// lead byte low (啊, bytes B0 A1, is typed A1B0), decoded by gb2312ToText. The box gets the decoded text
// up to its first NUL (4241 gives "AB"); the code is the first decoded unit.
[[nodiscard]] Result<CodeField> gb2312CodeChange(std::u16string_view fieldText);

// One step of the walk through the text box. The selection runs from anchor to caret, the caret ending
// where the next step starts: after the character going forwards, in front of it going backwards.
struct WalkStep {
    std::size_t anchor = 0;
    std::size_t caret = 0;
    char16_t character = 0;          // goes into the character box and is loaded
    std::u16string unicodeFieldText; // the character as four lowercase hex digits, e.g. "000a"

    bool operator==(const WalkStep&) const = default;
};

// caretIndex is the index of the character at the caret (the text's length after the last one).
// Previous: nothing at the start of the text. Next: nothing at or after the end; carriage returns (and
// only they) are skipped, so the line feed of a CR LF is the character after a line's last one.
std::optional<WalkStep> previousCharacter(std::u16string_view text, std::size_t caretIndex);
std::optional<WalkStep> nextCharacter(std::u16string_view text, std::size_t caretIndex);

} // namespace quillet::editor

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

// The GB2312 code field: read as the Unicode field, the digits are the code's bytes in the order they are
// encoded, lead byte first, as GB2312 tables write them (啊, bytes B0 A1, is typed B0A1; 字 is D7D6); a
// value up to FF is one byte. They are decoded by gb2312ToText: the box gets the decoded text up to its
// first NUL (4142 gives "AB"); the code is the first decoded unit.
[[nodiscard]] Result<CodeField> gb2312CodeChange(std::u16string_view fieldText);

// What the GB2312 field shows for a glyph: its GB2312 code in the order the field reads, "D7D6" for 字,
// "0041" for A; empty for a unit that code page 936 does not give one or two bytes (see unicodeToGb2312).
std::u16string gb2312FieldText(char16_t unit);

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

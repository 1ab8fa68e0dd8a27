#pragma once

// Writing an output a piece at a time. A writer appends text or bytes; they are kept in a buffer of some
// 64 KiB and handed to the output file whenever it fills, so that no writer holds its whole output (the C
// text of every glyph of a 64 x 64 library is over 200 MB).

#include "OutputPlan.h"
#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillet {

class OutputStream {
public:
    explicit OutputStream(OutputFile& file);

    OutputStream& operator<<(std::string_view text);
    OutputStream& operator<<(char c);
    void write(std::span<const std::uint8_t> bytes);
    // Hands the rest to the file; the first error the file gave, if any. Nothing more is written after
    // an error.
    [[nodiscard]] Result<void> finish();

private:
    void flushIfFull();

    OutputFile& m_file;
    std::string m_buffer;
    std::optional<Error> m_error;
};

// The items of a C array's initialiser, as every C output writes them: `perLine` items a line, each line
// indented by four spaces, every item followed by ',' and items on a line separated by one space. A line
// also ends where endLine() says (the last row of a glyph).
class CArrayLines {
public:
    CArrayLines(OutputStream& out, std::size_t perLine);
    ~CArrayLines();

    void item(std::string_view text);
    // Ends the current line, if it has items.
    void endLine();

private:
    OutputStream& m_out;
    std::size_t m_perLine;
    std::size_t m_onLine = 0;
};

// "0x" and two hexadecimal digits of the case given (lower: 0x1f, upper: 0x1F).
enum class HexCase { Lower, Upper };
std::string_view hexByte(std::uint8_t byte, HexCase letters = HexCase::Lower);
// "0x" and four lower-case hexadecimal digits.
std::string hex4(std::uint32_t value);

// The character itself after a space, where it may stand inside a C comment (isShowableInComment), else
// nothing: "U+5B57 字" in a comment.
std::string commentCharacter(char16_t code);

} // namespace quillet

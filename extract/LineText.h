#pragma once

// Editable text of UTF-16 code units kept exactly as given, with the start of every line indexed. Lines
// break at CR LF pairs only: a lone CR or LF, like every other control character, is an ordinary unit of
// its line. The display box keeps the extraction text here; for a 24 × 24 library that is 27 million
// units in 1.6 million lines, so a line is found by a binary search over the starts and nothing is
// copied per line.
//
// Invariant: m_starts[0] is 0 and m_starts holds, ascending, the position just after every CR LF pair in
// m_text and nothing else.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class LineText {
public:
    LineText() = default;
    explicit LineText(std::u16string text) { setText(std::move(text)); }

    void setText(std::u16string text);
    const std::u16string& text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }

    // At least 1: an empty text is one empty line.
    std::size_t lineCount() const { return m_starts.size(); }
    std::size_t lineStart(std::size_t line) const { return m_starts[line]; }
    // Where the line's CR LF begins, or the end of the text for the last line.
    std::size_t lineEnd(std::size_t line) const;
    // The line without its CR LF.
    std::u16string_view line(std::size_t line) const;
    // The line that holds the position; the two units of a line break belong to the line they end.
    std::size_t lineOf(std::size_t position) const;

    // Replaces count units at from by `with` and re-indexes only the lines the change touches. A break
    // can form or vanish at either edge of the change (a CR left before an inserted LF pairs with it).
    void replace(std::size_t from, std::size_t count, std::u16string_view with);

    // Cursor steps over whole units as a reader sees them: a CR LF pair and a surrogate pair are single
    // steps. Both stay within 0..size().
    std::size_t nextPosition(std::size_t position) const;
    std::size_t previousPosition(std::size_t position) const;
    // The position itself, or the one before it when it would split a CR LF or surrogate pair.
    std::size_t snapped(std::size_t position) const;

private:
    std::u16string m_text;
    std::vector<std::size_t> m_starts{0};
};

// Text that came from outside (the clipboard, an input method) as the lines of this program: every
// line break, whether CR LF, a lone CR or a lone LF, becomes CR LF.
std::u16string withCrLfBreaks(std::u16string_view text);

} // namespace quillet

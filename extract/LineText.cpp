#include "LineText.h"

#include "Utf.h"

#include <algorithm>
#include <cassert>

namespace quillet {

namespace {

// Whether the units at position - 1 and position form a pair that no cursor may split.
bool splitsPair(const std::u16string& text, std::size_t position) {
    if (position == 0 || position >= text.size()) {
        return false;
    }
    const char16_t before = text[position - 1];
    const char16_t after = text[position];
    return (before == u'\r' && after == u'\n') || (isHighSurrogate(before) && isLowSurrogate(after));
}

} // namespace

void LineText::setText(std::u16string text) {
    m_text = std::move(text);
    m_starts.assign(1, 0);
    for (std::size_t i = 1; i < m_text.size(); ++i) {
        if (m_text[i] == u'\n' && m_text[i - 1] == u'\r') {
            m_starts.push_back(i + 1);
        }
    }
}

std::size_t LineText::lineEnd(std::size_t line) const {
    return line + 1 < m_starts.size() ? m_starts[line + 1] - 2 : m_text.size();
}

std::u16string_view LineText::line(std::size_t line) const {
    const std::size_t start = m_starts[line];
    return std::u16string_view(m_text).substr(start, lineEnd(line) - start);
}

std::size_t LineText::lineOf(std::size_t position) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return static_cast<std::size_t>(after - m_starts.begin()) - 1;
}

void LineText::replace(std::size_t from, std::size_t count, std::u16string_view with) {
    assert(from <= m_text.size() && count <= m_text.size() - from);
    const std::size_t oldEnd = from + count;
    m_text.replace(from, count, with);

    // A break is known by its LF. Breaks whose LF lies before `from` are untouched; those whose LF lies
    // in from..oldEnd lost a unit or were split; those after oldEnd only move. A line starts one past
    // its break's LF.
    const auto firstGone = std::lower_bound(m_starts.begin() + 1, m_starts.end(), from + 1);
    const auto firstKept = std::upper_bound(firstGone, m_starts.end(), oldEnd + 1);
    const std::ptrdiff_t delta =
        static_cast<std::ptrdiff_t>(with.size()) - static_cast<std::ptrdiff_t>(count);
    for (auto it = firstKept; it != m_starts.end(); ++it) {
        *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + delta);
    }

    // New breaks can only have their LF inside the inserted units or just after them.
    std::vector<std::size_t> added;
    const std::size_t scanEnd = from + with.size();
    for (std::size_t lf = std::max<std::size_t>(from, 1); lf <= scanEnd && lf < m_text.size(); ++lf) {
        if (m_text[lf] == u'\n' && m_text[lf - 1] == u'\r') {
            added.push_back(lf + 1);
        }
    }
    const auto at = m_starts.erase(firstGone, firstKept);
    m_starts.insert(at, added.begin(), added.end());
}

std::size_t LineText::nextPosition(std::size_t position) const {
    if (position >= m_text.size()) {
        return m_text.size();
    }
    return splitsPair(m_text, position + 1) ? position + 2 : position + 1;
}

std::size_t LineText::previousPosition(std::size_t position) const {
    if (position == 0) {
        return 0;
    }
    position = std::min(position, m_text.size());
    return position >= 2 && splitsPair(m_text, position - 1) ? position - 2 : position - 1;
}

std::size_t LineText::snapped(std::size_t position) const {
    position = std::min(position, m_text.size());
    return splitsPair(m_text, position) ? position - 1 : position;
}

std::u16string withCrLfBreaks(std::u16string_view text) {
    std::u16string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\r' || unit == u'\n') {
            lines += u"\r\n";
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            lines.push_back(unit);
        }
    }
    return lines;
}

} // namespace quillet

#include "ExactTextMirror.h"

#include <algorithm>

namespace quillet {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// Whether the document turns this unit into a paragraph separator.
bool breaksParagraph(char16_t unit) {
    return unit == kCr || unit == kLf || unit == ExactTextMirror::kParagraphBreak || unit == 0xFDD0 ||
           unit == 0xFDD1;
}

} // namespace

void ExactTextMirror::reset(std::u16string exact, std::u16string_view shown) {
    m_text = std::move(exact);
    m_shown.assign(shown);
    m_start.assign(shown.size(), 0);
    m_length.assign(shown.size(), 1);
    std::size_t j = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const char16_t unit = shown[i];
        // Units the document dropped are passed over; they keep their place in the exact text.
        while (j < m_text.size() &&
               !(unit == kParagraphBreak ? breaksParagraph(m_text[j]) : m_text[j] == unit)) {
            ++j;
        }
        if (j == m_text.size()) {
            // Not the document of this text: take the document's own units.
            std::u16string units;
            for (char16_t c : shown) {
                units += c == kParagraphBreak ? std::u16string_view(u"\r\n") : std::u16string_view(&c, 1);
            }
            reset(std::move(units), shown);
            return;
        }
        const bool crLf = m_text[j] == kCr && j + 1 < m_text.size() && m_text[j + 1] == kLf;
        m_start[i] = j;
        m_length[i] = crLf ? 2 : 1;
        j += m_length[i];
    }
}

void ExactTextMirror::apply(std::size_t position, std::u16string_view shown) {
    // The change is the stretch between the longest common start and the longest common end. Where
    // equal units leave it free to slide (a line break typed next to a line break), it is moved back
    // towards the position the document reported, so it replaces the units the user really edited.
    const std::size_t oldSize = m_shown.size();
    const std::size_t newSize = shown.size();
    const std::size_t common = std::min(oldSize, newSize);
    std::size_t prefix = 0;
    while (prefix < common && m_shown[prefix] == shown[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < common - prefix && m_shown[oldSize - 1 - suffix] == shown[newSize - 1 - suffix]) {
        ++suffix;
    }
    while (prefix > position && shown[prefix - 1] == shown[newSize - suffix - 1] &&
           m_shown[prefix - 1] == m_shown[oldSize - suffix - 1]) {
        --prefix;
        ++suffix;
    }
    const std::size_t removed = oldSize - prefix - suffix;
    const std::u16string_view added = shown.substr(prefix, shown.size() - prefix - suffix);
    if (removed == 0 && added.empty()) {
        return;
    }

    // The exact units replaced: from the first removed unit's start to the last one's end. New units go
    // in right before the unit that follows them, so units the document dropped before it stay before.
    const std::size_t from = prefix < oldSize ? m_start[prefix] : m_text.size();
    const std::size_t to =
        removed > 0 ? m_start[prefix + removed - 1] + m_length[prefix + removed - 1] : from;
    std::u16string units;
    std::vector<unsigned char> lengths;
    lengths.reserve(added.size());
    for (char16_t unit : added) {
        if (unit == kParagraphBreak) {
            units += u"\r\n";
            lengths.push_back(2);
        } else {
            units.push_back(unit);
            lengths.push_back(1);
        }
    }
    m_text.replace(from, to - from, units);

    std::vector<std::size_t> starts(added.size());
    std::size_t at = from;
    for (std::size_t k = 0; k < added.size(); ++k) {
        starts[k] = at;
        at += lengths[k];
    }
    const auto first = static_cast<std::ptrdiff_t>(prefix);
    const auto last = static_cast<std::ptrdiff_t>(prefix + removed);
    m_start.erase(m_start.begin() + first, m_start.begin() + last);
    m_length.erase(m_length.begin() + first, m_length.begin() + last);
    m_start.insert(m_start.begin() + first, starts.begin(), starts.end());
    m_length.insert(m_length.begin() + first, lengths.begin(), lengths.end());
    const std::size_t shift = units.size();
    for (std::size_t k = prefix + added.size(); k < m_start.size(); ++k) {
        m_start[k] = m_start[k] - (to - from) + shift;
    }
    m_shown.replace(prefix, removed, added);
}

} // namespace quillet

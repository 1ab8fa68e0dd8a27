#pragma once

// The exact code units behind a text box whose document holds them in its own way. The document keeps
// every line break as one paragraph separator, whether it came in as CR LF, CR, LF or U+2029, and also
// breaks the paragraph at U+FDD0 and U+FDD1, which it reserves for frames. Reading the document back
// would rewrite all of those. The mirror instead remembers, for every unit the document holds, the exact
// units it stands for (CR LF is two), and applies each edit the document reports to those units only:
// what the user did not touch stays exactly as it was put in. A line break the user types is CR LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

class ExactTextMirror {
public:
    // The document's paragraph separator.
    static constexpr char16_t kParagraphBreak = 0x2029;

    // Starts over: `exact` is what was put into the box, `shown` what its document made of it. Units
    // of `exact` the document does not hold stay in place, between their neighbours. If `shown` is not
    // what the document makes of `exact`, the shown units are taken as they stand.
    void reset(std::u16string exact, std::u16string_view shown);

    // The document changed at `position` (in its own units) and now holds `shown`. The change is found
    // as the units that differ between the old and the new document, placed at `position` where equal
    // units around it leave a choice; only the exact units behind the changed ones are replaced.
    void apply(std::size_t position, std::u16string_view shown);

    const std::u16string& text() const { return m_text; }
    // The document's units as the mirror last saw them.
    const std::u16string& shown() const { return m_shown; }

private:
    std::u16string m_text;
    std::u16string m_shown;
    // For each unit of m_shown, where its exact units start in m_text and how many there are.
    std::vector<std::size_t> m_start;
    std::vector<unsigned char> m_length;
};

} // namespace quillet

// The hexadecimal reader and the two code fields built on it, and the walk through the text box. Input:
// the bytes are read once as 8-bit text for parseHexText and once as UTF-16LE units for the fields, the
// walk starting at the caret the first byte names.

#include "CodeFields.h"
#include "CodeText.h"
#include "EditorMessages.h"
#include "FuzzSupport.h"
#include "GlyphShift.h"

#include <algorithm>

namespace {

using namespace quillet;
using namespace quillet::editor;

void checkHexText(std::string_view text) {
    constexpr std::int32_t kUntouched = 0x5A5A5A5A;
    std::int32_t value = kUntouched;
    const int digits = parseHexText(text, value);
    FUZZ_CHECK(digits >= -1 && digits <= 11);
    if (digits == -1) {
        FUZZ_CHECK(value == kUntouched);
    } else if (digits == 0) {
        FUZZ_CHECK(value == 0);
    } else if (digits < 8) {
        FUZZ_CHECK(value >= 0 && value < (1 << (4 * digits)));
    }
}

void checkCodeFields(std::u16string_view field) {
    const Result<CodeField> unicode = unicodeCodeChange(field);
    const Result<CodeField> gb = gb2312CodeChange(field);
    FUZZ_CHECK(unicode.ok() == gb.ok());
    if (field.size() > 4) {
        FUZZ_CHECK(!unicode.ok() && unicode.error().message == msg::kCodeTooLong);
        return;
    }
    const std::string narrow = narrowToLowBytes(field);
    FUZZ_CHECK(narrow.size() <= field.size());
    FUZZ_CHECK(narrow.find('\0') == std::string::npos);
    std::int32_t value = 0;
    const bool readable = parseHexText(narrow, value) != -1;
    FUZZ_CHECK(unicode.ok() == readable);
    if (!unicode.ok()) {
        FUZZ_CHECK(unicode.error().message == msg::kIllegalCode && gb.error().message == msg::kIllegalCode);
        return;
    }
    FUZZ_CHECK(unicode->code == static_cast<std::uint16_t>(value & 0xFFFF));
    FUZZ_CHECK(unicode->characterBox ==
               (unicode->code == 0 ? u"" : std::u16string(1, char16_t(unicode->code))));
    // Two bytes decode to at most two units, and the box stops at the first NUL.
    FUZZ_CHECK(gb->characterBox.size() <= 2);
    FUZZ_CHECK(gb->characterBox.find(u'\0') == std::u16string::npos);
    FUZZ_CHECK(gb->characterBox.empty() ? gb->code == 0 : gb->code == gb->characterBox.front());
}

// A step of the walk names a character of the text and the Unicode field text that loads exactly it.
void checkStep(const std::optional<WalkStep>& step, std::u16string_view text) {
    if (!step) {
        return;
    }
    const std::size_t at = std::min(step->anchor, step->caret);
    FUZZ_CHECK(std::max(step->anchor, step->caret) == at + 1);
    FUZZ_CHECK(at < text.size() && text[at] == step->character);
    const Result<CodeField> field = unicodeCodeChange(step->unicodeFieldText);
    FUZZ_CHECK(field.ok() && field->code == step->character);
}

void checkWalk(std::u16string_view text, std::size_t caret) {
    const auto back = previousCharacter(text, caret);
    FUZZ_CHECK(back.has_value() == (std::min(caret, text.size()) > 0));
    checkStep(back, text);
    const auto forward = nextCharacter(text, caret);
    checkStep(forward, text);
    if (forward) {
        FUZZ_CHECK(forward->character != u'\r');
        FUZZ_CHECK(forward->anchor >= caret);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    checkHexText(fuzz::textFromBytes(bytes));
    const std::u16string units = fuzz::unitsFromBytes(bytes);
    checkCodeFields(units);
    // The field text as the page gets it for each length it passes through while being typed.
    for (std::size_t length = 0; length <= std::min<std::size_t>(units.size(), 5); ++length) {
        checkCodeFields(std::u16string_view(units).substr(0, length));
    }
    checkWalk(units, size > 0 ? data[0] % (units.size() + 2) : 0);
    const int step = stepFromText(units);
    FUZZ_CHECK(step >= -1 && step <= 1);
    return 0;
}

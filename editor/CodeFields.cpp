#include "CodeFields.h"

#include "CodePage936.h"
#include "HexText.h"

#include <algorithm>
#include <cstdio>

namespace quillet::editor {

namespace {

constexpr std::size_t kMaxCodeLength = 4;

// Steps shared by both fields: the length limit and the hex reading. The value is the low 16 bits.
std::optional<EditorMessage> readCodeField(std::u16string_view fieldText, std::uint16_t& code) {
    if (fieldText.size() > kMaxCodeLength) {
        return EditorMessage{msg::kCodeTooLong, MessageForm::InfoError};
    }
    std::int32_t value = 0;
    if (parseHexText(narrowToLowBytes(fieldText), value) == -1) {
        return EditorMessage{msg::kIllegalCode, MessageForm::TitleWarning};
    }
    code = static_cast<std::uint16_t>(value & 0xFFFF);
    return std::nullopt;
}

WalkStep makeStep(std::size_t anchor, std::size_t caret, char16_t character) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(character));
    WalkStep step{anchor, caret, character, {}};
    for (const char* p = hex; *p != '\0'; ++p) {
        step.unicodeFieldText += static_cast<char16_t>(*p);
    }
    return step;
}

} // namespace

CodeFieldOutcome unicodeCodeChange(std::u16string_view fieldText) {
    CodeFieldOutcome outcome;
    outcome.message = readCodeField(fieldText, outcome.code);
    if (outcome.ok() && outcome.code != 0) {
        outcome.characterBox.assign(1, static_cast<char16_t>(outcome.code));
    }
    return outcome;
}

CodeFieldOutcome gb2312CodeChange(std::u16string_view fieldText) {
    CodeFieldOutcome outcome;
    std::uint16_t value = 0;
    outcome.message = readCodeField(fieldText, value);
    if (!outcome.ok()) {
        return outcome;
    }
    // Both bytes are decoded as they stand, lead byte first and without a range test, so a value such
    // as 4241 is two single-byte characters. The box takes the text up to the first NUL.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF),
                                   static_cast<std::uint8_t>(value >> 8)};
    const std::u16string decoded = decodeCp936(bytes);
    outcome.code = decoded.empty() ? 0 : static_cast<std::uint16_t>(decoded.front());
    outcome.characterBox = decoded.substr(0, decoded.find(u'\0'));
    return outcome;
}

std::optional<WalkStep> previousCharacter(std::u16string_view text, std::size_t caretIndex) {
    const std::size_t i = std::min(caretIndex, text.size());
    if (i == 0) {
        return std::nullopt;
    }
    return makeStep(i, i - 1, text[i - 1]);
}

std::optional<WalkStep> nextCharacter(std::u16string_view text, std::size_t caretIndex) {
    std::size_t i = caretIndex;
    while (i < text.size() && text[i] == u'\r') {
        ++i;
    }
    if (i >= text.size()) {
        return std::nullopt;
    }
    return makeStep(i, i + 1, text[i]);
}

} // namespace quillet::editor

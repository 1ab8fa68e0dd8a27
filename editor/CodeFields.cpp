#include "CodeFields.h"

#include "CodeText.h"
#include "EditorMessages.h"
#include "Gb2312.h"

#include <algorithm>
#include <cstdio>

namespace quillet::editor {

namespace {

constexpr std::size_t kMaxCodeLength = 4;

// Steps shared by both fields: the length limit and the fields' hex reading (CodeText.h). The value is the
// low 16 bits.
Result<std::uint16_t> readCodeField(std::u16string_view fieldText) {
    if (fieldText.size() > kMaxCodeLength) {
        return makeError(ErrorKind::TooLong, msg::kCodeTooLong);
    }
    std::int32_t value = 0;
    if (parseHexText(narrowToLowBytes(fieldText), value) == -1) {
        return makeError(ErrorKind::Invalid, msg::kIllegalCode);
    }
    return static_cast<std::uint16_t>(value & 0xFFFF);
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

Result<CodeField> unicodeCodeChange(std::u16string_view fieldText) {
    auto code = readCodeField(fieldText);
    if (!code) {
        return code.error();
    }
    CodeField field{{}, *code};
    if (field.code != 0) {
        field.characterBox.assign(1, static_cast<char16_t>(field.code));
    }
    return field;
}

Result<CodeField> gb2312CodeChange(std::u16string_view fieldText) {
    auto value = readCodeField(fieldText);
    if (!value) {
        return value.error();
    }
    // The library's GB2312 values hold the lead byte low (Gb2312.h); the field has it first.
    const std::uint16_t code =
        *value <= 0xFF ? *value : static_cast<std::uint16_t>((*value >> 8) | (*value << 8));
    // A value such as 4142 is two single-byte characters: the box shows both, up to the first NUL, and
    // the first one is loaded.
    const std::u16string decoded = gb2312ToText(code);
    return CodeField{decoded.substr(0, decoded.find(u'\0')),
                     static_cast<std::uint16_t>(gb2312ToUnicode(code))};
}

std::u16string gb2312FieldText(char16_t unit) {
    unsigned bytes = 0;
    if (unit <= 0x7F) {
        bytes = unit;
    } else if (const std::optional<std::uint16_t> value = unicodeToGb2312(unit)) {
        bytes = ((*value & 0xFFu) << 8) | (*value >> 8);
    } else {
        return {};
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", bytes);
    return std::u16string(hex, hex + 4);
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

/*
 * Turns arrow presses into moves of the glyph: ShiftStepper holds a control's position,
 * stepFromText reads the step back from its text, and shiftDirection names the direction.
 */
#include "GlyphShift.h"

#include <algorithm>

namespace quillet::editor {

std::optional<ShiftDirection> shiftDirection(ShiftAxis axis, int step) {
    if (step == 0) {
        return std::nullopt;
    }
    if (axis == ShiftAxis::X) {
        return step < 0 ? ShiftDirection::Left : ShiftDirection::Right;
    }
    // The vertical control's up arrow gives +1.
    return step < 0 ? ShiftDirection::Down : ShiftDirection::Up;
}

int stepFromText(std::u16string_view buddyText) {
    if (buddyText == u"-1") {
        return -1;
    }
    if (buddyText == u"1") {
        return 1;
    }
    return 0;
}

std::optional<int> ShiftStepper::press(int delta) {
    // From 0, press(1) gives 1; a second press(1) is clamped from 2 back to 1 and reports nothing.
    const int next = std::clamp(m_position + delta, -1, 1);
    if (next == m_position) {
        return std::nullopt;
    }
    m_position = next;
    return m_position;
}

bool ShiftStepper::reset() {
    if (m_position == 0) {
        return false;
    }
    m_position = 0;
    return true;
}

} // namespace quillet::editor

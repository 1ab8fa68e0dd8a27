#pragma once

// The step controls that move a whole glyph by one dot (the move itself is GlyphBitmap::shift).

#include "GlyphBitmap.h"

#include <optional>
#include <string_view>

namespace quillet::editor {

using quillet::ShiftDirection;

// Which step control a shift came from: X moves left (-1) and right (+1), Y down (-1) and up (+1).
enum class ShiftAxis { X, Y };

std::optional<ShiftDirection> shiftDirection(ShiftAxis axis, int step);

// The integer a step control's buddy text shows ("-1", "0", "1"); anything unreadable counts as 0.
int stepFromText(std::u16string_view buddyText);

// A step control of range -1..1 that sits at 0. An arrow press moves it one step towards its end and
// changes its buddy's text, which runs the shift; at the end of the range a press changes nothing.
// After a shift it is set back to 0, which changes the text once more (a step of 0: only a repaint).
// A refused shift leaves it at ±1, so the same arrow does nothing until the opposite arrow has brought
// it back to 0.
class ShiftStepper {
public:
    // The new position when it changed, nothing at the end of the range.
    std::optional<int> press(int delta);
    // True when the position was not already 0 (so the buddy's text changes).
    bool reset();
    int position() const { return m_position; }

private:
    int m_position = 0;
};

} // namespace quillet::editor

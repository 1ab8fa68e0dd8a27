#include "GlyphShift.h"

#include <algorithm>

namespace quillet::editor {

namespace {

bool columnHasInk(std::span<const std::uint8_t> dots, int rowStride, int height, int column) {
    for (int r = 0; r < height; ++r) {
        if (dots[static_cast<std::size_t>(r * rowStride + column)] != 0) {
            return true;
        }
    }
    return false;
}

bool rowHasInk(std::span<const std::uint8_t> dots, int rowStride, int row) {
    auto begin = dots.begin() + static_cast<std::ptrdiff_t>(row) * rowStride;
    return std::any_of(begin, begin + rowStride, [](std::uint8_t d) { return d != 0; });
}

} // namespace

bool shiftDots(std::span<std::uint8_t> dots, int rowStride, int height, ShiftDirection direction) {
    if (rowStride <= 0 || height <= 0 || dots.size() < static_cast<std::size_t>(rowStride) * height) {
        return false;
    }
    const auto stride = static_cast<std::ptrdiff_t>(rowStride);
    switch (direction) {
    case ShiftDirection::Left:
        if (columnHasInk(dots, rowStride, height, 0)) {
            return false;
        }
        for (int r = 0; r < height; ++r) {
            auto row = dots.begin() + r * stride;
            std::copy(row + 1, row + stride, row);
            row[stride - 1] = 0;
        }
        return true;
    case ShiftDirection::Right:
        if (columnHasInk(dots, rowStride, height, rowStride - 1)) {
            return false;
        }
        for (int r = 0; r < height; ++r) {
            auto row = dots.begin() + r * stride;
            std::copy_backward(row, row + stride - 1, row + stride);
            row[0] = 0;
        }
        return true;
    case ShiftDirection::Up:
        if (rowHasInk(dots, rowStride, 0)) {
            return false;
        }
        std::copy(dots.begin() + stride, dots.begin() + height * stride, dots.begin());
        std::fill_n(dots.begin() + (height - 1) * stride, stride, 0);
        return true;
    case ShiftDirection::Down:
        if (rowHasInk(dots, rowStride, height - 1)) {
            return false;
        }
        std::copy_backward(dots.begin(), dots.begin() + (height - 1) * stride,
                           dots.begin() + height * stride);
        std::fill_n(dots.begin(), stride, 0);
        return true;
    }
    return false;
}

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

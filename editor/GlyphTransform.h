#pragma once

// Edits of a whole glyph: flips, inversion, and placing another glyph (pasted or copied) at the top left.
// Like shifts they work on height rows of rowStride entries (1 = ink); flips and inversion touch only the
// glyph's own width, so ink in the padding columns stays where it is.

#include "Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::editor {

// A glyph of any size, as copied to or read from the clipboard.
struct DotImage {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    std::vector<std::uint8_t> dots; // height rows of rowStride entries

    bool operator==(const DotImage&) const = default;
};

void flipHorizontally(std::span<std::uint8_t> dots, int width, int height, int rowStride);
void flipVertically(std::span<std::uint8_t> dots, int width, int height, int rowStride);
void invertDots(std::span<std::uint8_t> dots, int width, int height, int rowStride);

// Replaces the glyph by source, placed at the top left and clipped to the glyph: what source does not
// cover is empty. A source of the same width brings its padding columns along; otherwise only the
// glyph columns are taken.
void placeTopLeft(std::span<std::uint8_t> dots, int width, int height, int rowStride, const DotImage& source);

// The clipboard's text form of a glyph: the code line, then the drawing `quillet put` reads.
std::string clipboardText(const DotImage& image, std::uint16_t code);

// A drawing of any size from the clipboard: the width is the first row's (before a '|'), the height the
// number of rows; a code line above and empty lines below are ignored. Refused (ErrorKind::Invalid)
// when the text is no drawing, with a message saying why.
[[nodiscard]] Result<DotImage> readClipboardDrawing(std::string_view text);

} // namespace quillet::editor

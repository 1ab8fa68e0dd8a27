#include "GlyphClipboard.h"

#include "GlyphDrawing.h"

namespace quillet::editor {

namespace {

// The clipboard holds a glyph of one library; anything larger than the biggest glyph a record can hold
// is no drawing of ours.
constexpr std::size_t kMaxClipboardText = 1 << 20;

Error notADrawing(const std::string& why) {
    return makeError(ErrorKind::Invalid, "剪贴板中不是点阵: " + why);
}

} // namespace

std::string clipboardText(const GlyphBitmap& glyph, std::uint16_t code) {
    return formatCodeLine(code) + "\n" + formatDrawing(glyph);
}

Result<GlyphBitmap> readClipboardDrawing(std::string_view text) {
    if (text.size() > kMaxClipboardText) {
        return notADrawing("文本过长");
    }
    auto glyph = readDrawing(text);
    if (!glyph) {
        return notADrawing(glyph.error().message);
    }
    return glyph;
}

} // namespace quillet::editor

#include "EditorDocument.h"

#include "LibraryFile.h"
#include "Messages.h"
#include "Utf.h"

#include <algorithm>

namespace quillet::editor {

namespace {

// The refusal of a library is told plainly; a file the system could not open or read gets the usual
// file error box.
EditorMessage messageFor(const Error& error) {
    switch (error.kind) {
    case ErrorKind::NotALibrary:
        return {error.message, MessageForm::TitlePlain};
    case ErrorKind::FileTooShort:
        return {error.message, MessageForm::InfoError};
    case ErrorKind::FileError:
        return {error.message, MessageForm::TitleWarning, true};
    default:
        return {error.message, MessageForm::TitleWarning};
    }
}

std::string infoLabelFor(const GlyphParams& p) {
    return "UNICODE:" + utf16ToUtf8(p.logFont.faceName()) + " [宽高:" + std::to_string(p.width) + "X" +
           std::to_string(p.height) + "]";
}

} // namespace

EditorDocument::EditorDocument() = default;

OpenOutcome EditorDocument::openLibrary(const std::filesystem::path& path) {
    auto header = readLibraryHeader(path);
    if (!header) {
        m_libraryOpen = false;
        return {messageFor(header.error()), {}};
    }
    // A zero side leaves no grid to draw and no cell size to derive; such a file is refused like any
    // other library we cannot work with.
    if (header->params.width == 0 || header->params.height == 0) {
        m_libraryOpen = false;
        return {EditorMessage{quillet::msg::kNotALibrary, MessageForm::TitlePlain}, {}};
    }
    m_libraryPath = path;
    m_header = *header;
    m_grid.setGridSize(width(), height());
    m_libraryOpen = true;
    m_grid.computeCellSize(width(), height());
    clearDots();
    return {std::nullopt, infoLabelFor(m_header.params)};
}

LoadOutcome EditorDocument::loadGlyph(std::uint16_t code) {
    if (!m_libraryOpen) {
        return {};
    }
    auto record = readGlyph(m_libraryPath, m_header, code);
    if (!record) {
        return {messageFor(record.error()), false, true};
    }
    clearDots();
    const int stride = rowStride();
    for (int r = 0; r < height(); ++r) {
        for (int c = 0; c < stride; ++c) {
            m_dots[static_cast<std::size_t>(r * stride + c)] = record->glyph.dot(c, r) ? 1 : 0;
        }
    }
    return {std::nullopt, true, record->complete};
}

SaveOutcome EditorDocument::saveGlyph(std::u16string_view characterBox) {
    return saveGlyphAt(characterBox.empty() ? 0 : static_cast<std::uint16_t>(characterBox.front()));
}

SaveOutcome EditorDocument::saveGlyphAt(std::uint16_t code) {
    if (!m_libraryOpen) {
        return {{msg::kChooseLibrary, MessageForm::TitleWarning}, false};
    }
    auto written = writeGlyphInPlace(m_libraryPath, m_header, code, packDots());
    if (!written) {
        return {messageFor(written.error()), false};
    }
    return {{quillet::msg::kSaveSucceeded, MessageForm::TitleWarning}, true};
}

PressOutcome EditorDocument::press(GridPoint point) {
    PressOutcome outcome;
    const GridRect& grey = m_grid.greySwatch();
    const GridRect& black = m_grid.blackSwatch();
    if (grey.containsStrictly(point)) {
        m_grid.setEraseTool(true);
        outcome.swatchMarks = {markSwatch(grey, kSwatchGrey, kSelectionRed),
                               markSwatch(black, kBlack, kBlack)};
    }
    if (black.containsStrictly(point)) {
        m_grid.setEraseTool(false);
        outcome.swatchMarks = {markSwatch(grey, kSwatchGrey, kWhite),
                               markSwatch(black, kBlack, kSelectionRed)};
    }
    if (m_grid.inColumnBand(point)) {
        if (!m_libraryOpen) {
            outcome.message = EditorMessage{msg::kChooseLibrary, MessageForm::TitleWarning};
            outcome.passOn = false;
            return outcome;
        }
        if (m_grid.gridRect().containsStrictly(point)) {
            outcome.captureMouse = true;
            m_grid.setDragging(true);
            outcome.dot = setDotAt(point, m_grid.eraseTool() ? DotColour::White : DotColour::Black);
        }
    }
    return outcome;
}

std::optional<DotChange> EditorDocument::drag(GridPoint point) {
    if (!m_grid.dragging() || !m_grid.gridRect().containsStrictly(point)) {
        return std::nullopt;
    }
    return setDotAt(point, m_grid.eraseTool() ? DotColour::White : DotColour::Black);
}

void EditorDocument::release() {
    m_grid.setDragging(false);
}

std::optional<DotChange> EditorDocument::setDotAt(GridPoint point, DotColour colour) {
    auto position = m_grid.dotAt(point);
    // The grid spans the glyph's width and height, so this only fails before a library is open.
    if (!position || position->row >= height() || position->column >= rowStride()) {
        return std::nullopt;
    }
    const bool ink = colour != DotColour::White;
    setDot(position->row, position->column, ink);
    return DotChange{*position, ink, m_grid.cellFill(*position), ink ? kBlack : kWhite};
}

ShiftOutcome EditorDocument::shift(ShiftAxis axis, int step) {
    if (!m_libraryOpen) {
        return {};
    }
    if (auto direction = shiftDirection(axis, step)) {
        if (!shiftDots(m_dots, rowStride(), height(), *direction)) {
            // Refused: no repaint, and the step control stays where the press left it.
            return {};
        }
    }
    return {true, true};
}

GridPicture EditorDocument::paintPicture() const {
    GridPicture picture;
    picture.interior = m_grid.interior();
    picture.grid = m_grid.gridRect();
    picture.lines = m_grid.gridLines();
    // Ink in the padding columns is painted too, to the right of the grid.
    const int stride = rowStride();
    for (int i = 0; i < height() * stride; ++i) {
        if (m_dots[static_cast<std::size_t>(i)] != 0) {
            picture.inkCells.push_back(m_grid.cellFill({i / stride, i % stride}));
        }
    }
    if (m_grid.eraseTool()) {
        picture.framedSwatch = Swatch::Grey;
        picture.swatchMark = markSwatch(m_grid.greySwatch(), kSwatchGrey, kSelectionRed);
    } else {
        picture.framedSwatch = Swatch::Black;
        picture.swatchMark = markSwatch(m_grid.blackSwatch(), kBlack, kSelectionRed);
    }
    return picture;
}

bool EditorDocument::dot(int row, int column) const {
    if (row < 0 || column < 0 || row >= height() || column >= rowStride()) {
        return false;
    }
    return m_dots[static_cast<std::size_t>(row * rowStride() + column)] != 0;
}

void EditorDocument::setDot(int row, int column, bool ink) {
    if (row < 0 || column < 0 || row >= height() || column >= rowStride()) {
        return;
    }
    m_dots[static_cast<std::size_t>(row * rowStride() + column)] = ink ? 1 : 0;
}

std::vector<std::uint8_t> EditorDocument::packDots() const {
    std::vector<std::uint8_t> bytes(m_header.params.glyphSize, 0);
    for (std::size_t i = 0; i < bytes.size() * 8; ++i) {
        if (m_dots[i] != 0) {
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        }
    }
    return bytes;
}

void EditorDocument::clearDots() {
    m_dots.fill(0);
}

} // namespace quillet::editor

#include "GlyphDocument.h"

#include "EditorMessages.h"
#include "LibraryFile.h"
#include "Messages.h"
#include "Rasteriser.h"
#include "Utf.h"

#include <algorithm>

namespace quillet::editor {

namespace {

// Enough steps back for any session of editing one glyph; the oldest go first.
constexpr std::size_t kHistoryDepth = 500;

} // namespace

Error noLibraryError() {
    return makeError(ErrorKind::Refused, msg::kChooseLibrary);
}

GlyphDocument::GlyphDocument() = default;

Result<void> GlyphDocument::openLibrary(const std::filesystem::path& path) {
    auto header = readLibraryHeader(path);
    if (!header) {
        m_libraryOpen = false;
        return header.error();
    }
    // A zero side leaves no grid to draw and no cell size to derive; such a file is refused like any
    // other library we cannot work with.
    if (header->params.width == 0 || header->params.height == 0) {
        m_libraryOpen = false;
        return makeError(ErrorKind::NotALibrary, msg::kNotALibrary);
    }
    m_libraryPath = path;
    m_header = *header;
    m_libraryOpen = true;
    clearDots();
    startHistory();
    return {};
}

std::string GlyphDocument::infoLabel() const {
    const GlyphParams& p = m_header.params;
    return "UNICODE:" + utf16ToUtf8(p.logFont.faceName()) + " [宽高:" + std::to_string(p.width) + "X" +
           std::to_string(p.height) + "]";
}

Result<LoadedGlyph> GlyphDocument::loadGlyph(std::uint16_t code) {
    if (!m_libraryOpen) {
        return LoadedGlyph{};
    }
    auto record = readGlyph(m_libraryPath, m_header, code);
    if (!record) {
        return record.error();
    }
    clearDots();
    const int stride = rowStride();
    for (int r = 0; r < height(); ++r) {
        for (int c = 0; c < stride; ++c) {
            m_dots[static_cast<std::size_t>(r * stride + c)] = record->glyph.dot(c, r) ? 1 : 0;
        }
    }
    startHistory();
    return LoadedGlyph{true, record->complete};
}

Result<std::string> GlyphDocument::saveGlyph(std::u16string_view characterBox) {
    return saveGlyphAt(characterBox.empty() ? 0 : static_cast<std::uint16_t>(characterBox.front()));
}

Result<std::string> GlyphDocument::saveGlyphAt(std::uint16_t code) {
    if (!m_libraryOpen) {
        return noLibraryError();
    }
    auto written = writeGlyphInPlace(m_libraryPath, m_header, code, packDots());
    if (!written) {
        return written.error();
    }
    m_clean = glyphDots();
    return std::string(msg::kSaveSucceeded);
}

ShiftOutcome GlyphDocument::shift(ShiftAxis axis, int step) {
    if (!m_libraryOpen) {
        return {};
    }
    if (auto direction = shiftDirection(axis, step)) {
        bool moved = false;
        editStep([&] { moved = shiftDots(m_dots, rowStride(), height(), *direction); });
        if (!moved) {
            // Refused: no repaint, and the step control stays where the press left it.
            return {};
        }
    }
    return {true, true};
}

bool GlyphDocument::transform(GlyphTransform transform) {
    if (!m_libraryOpen) {
        return false;
    }
    const std::span<std::uint8_t> dots(m_dots);
    return editStep([&] {
        switch (transform) {
        case GlyphTransform::FlipHorizontally:
            flipHorizontally(dots, width(), height(), rowStride());
            break;
        case GlyphTransform::FlipVertically:
            flipVertically(dots, width(), height(), rowStride());
            break;
        case GlyphTransform::Invert:
            invertDots(dots, width(), height(), rowStride());
            break;
        case GlyphTransform::Clear:
            clearDots();
            break;
        }
    });
}

DotImage GlyphDocument::glyphImage() const {
    return DotImage{width(), height(), rowStride(), glyphDots()};
}

bool GlyphDocument::paste(const DotImage& image) {
    if (!m_libraryOpen) {
        return false;
    }
    return editStep([&] { placeTopLeft(m_dots, width(), height(), rowStride(), image); });
}

Result<bool> GlyphDocument::copyFromFont(Rasteriser& rasteriser, std::uint16_t code) {
    if (!m_libraryOpen) {
        return noLibraryError();
    }
    if (auto selected = rasteriser.selectFont(m_header.params.logFont); !selected) {
        return selected.error();
    }
    const GlyphBitmap glyph = rasteriser.renderGlyph(static_cast<char16_t>(code), m_header.params);
    DotImage image{width(), height(), rowStride(), {}};
    image.dots.resize(static_cast<std::size_t>(height() * rowStride()));
    for (int r = 0; r < height(); ++r) {
        for (int c = 0; c < rowStride(); ++c) {
            image.dots[static_cast<std::size_t>(r * rowStride() + c)] = glyph.dot(c, r) ? 1 : 0;
        }
    }
    return editStep([&] { placeTopLeft(m_dots, width(), height(), rowStride(), image); });
}

void GlyphDocument::beginStroke() {
    if (!m_strokeStart) {
        m_strokeStart = glyphDots();
    }
}

bool GlyphDocument::endStroke() {
    if (!m_strokeStart) {
        return false;
    }
    std::vector<std::uint8_t> before = std::move(*m_strokeStart);
    m_strokeStart.reset();
    if (before == glyphDots()) {
        return false;
    }
    if (m_undo.size() == kHistoryDepth) {
        m_undo.erase(m_undo.begin());
    }
    m_undo.push_back(std::move(before));
    m_redo.clear();
    return true;
}

bool GlyphDocument::undo() {
    endStroke();
    if (!m_libraryOpen || m_undo.empty()) {
        return false;
    }
    m_redo.push_back(glyphDots());
    restore(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool GlyphDocument::redo() {
    endStroke();
    if (!m_libraryOpen || m_redo.empty()) {
        return false;
    }
    m_undo.push_back(glyphDots());
    restore(m_redo.back());
    m_redo.pop_back();
    return true;
}

bool GlyphDocument::modified() const {
    return m_libraryOpen && glyphDots() != m_clean;
}

std::vector<std::uint8_t> GlyphDocument::glyphDots() const {
    const auto count = static_cast<std::size_t>(height() * rowStride());
    return std::vector<std::uint8_t>(m_dots.begin(), m_dots.begin() + static_cast<std::ptrdiff_t>(count));
}

void GlyphDocument::restore(const std::vector<std::uint8_t>& glyph) {
    std::copy(glyph.begin(), glyph.end(), m_dots.begin());
}

void GlyphDocument::startHistory() {
    m_undo.clear();
    m_redo.clear();
    m_strokeStart.reset();
    m_clean = glyphDots();
}

template <typename Edit> bool GlyphDocument::editStep(Edit&& edit) {
    endStroke();
    beginStroke();
    edit();
    return endStroke();
}

bool GlyphDocument::dot(int row, int column) const {
    if (row < 0 || column < 0 || row >= height() || column >= rowStride()) {
        return false;
    }
    return m_dots[static_cast<std::size_t>(row * rowStride() + column)] != 0;
}

void GlyphDocument::setDot(int row, int column, bool ink) {
    if (row < 0 || column < 0 || row >= height() || column >= rowStride()) {
        return;
    }
    m_dots[static_cast<std::size_t>(row * rowStride() + column)] = ink ? 1 : 0;
}

std::vector<std::uint8_t> GlyphDocument::packDots() const {
    std::vector<std::uint8_t> bytes(m_header.params.glyphSize, 0);
    for (std::size_t i = 0; i < bytes.size() * 8; ++i) {
        if (m_dots[i] != 0) {
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        }
    }
    return bytes;
}

void GlyphDocument::clearDots() {
    m_dots.fill(0);
}

} // namespace quillet::editor

#include "GlyphDocument.h"

#include "EditorMessages.h"
#include "LibraryFile.h"
#include "Messages.h"
#include "Rasteriser.h"
#include "Utf.h"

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
    // A zero side leaves no grid to draw and no cell size to derive: readGlyphLibraryHeader refuses it.
    auto header = readGlyphLibraryHeader(path);
    if (!header) {
        m_libraryOpen = false;
        return header.error();
    }
    m_libraryPath = path;
    m_header = *header;
    m_libraryOpen = true;
    m_glyph = GlyphBitmap(width(), height());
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
    m_glyph = std::move(record->glyph);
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
    auto written = writeGlyphInPlace(m_libraryPath, m_header, code, m_glyph.bytes());
    if (!written) {
        return written.error();
    }
    m_clean = m_glyph;
    return std::string(msg::kSaveSucceeded);
}

ShiftOutcome GlyphDocument::shift(ShiftAxis axis, int step) {
    if (!m_libraryOpen) {
        return {};
    }
    if (auto direction = shiftDirection(axis, step)) {
        bool moved = false;
        editStep([&] { moved = m_glyph.shift(*direction); });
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
    return editStep([&] {
        switch (transform) {
        case GlyphTransform::FlipHorizontally:
            m_glyph.flipHorizontally();
            break;
        case GlyphTransform::FlipVertically:
            m_glyph.flipVertically();
            break;
        case GlyphTransform::Invert:
            m_glyph.invert();
            break;
        case GlyphTransform::Clear:
            m_glyph.clear();
            break;
        }
    });
}

bool GlyphDocument::paste(const GlyphBitmap& glyph) {
    if (!m_libraryOpen) {
        return false;
    }
    return editStep([&] { m_glyph.placeTopLeft(glyph); });
}

Result<bool> GlyphDocument::copyFromFont(Rasteriser& rasteriser, std::uint16_t code) {
    if (!m_libraryOpen) {
        return noLibraryError();
    }
    if (auto selected = rasteriser.selectFont(m_header.params.logFont); !selected) {
        return selected.error();
    }
    const GlyphBitmap glyph = rasteriser.renderGlyph(static_cast<char16_t>(code), m_header.params);
    return editStep([&] { m_glyph.placeTopLeft(glyph); });
}

void GlyphDocument::beginStroke() {
    if (!m_strokeStart) {
        m_strokeStart = m_glyph;
    }
}

bool GlyphDocument::endStroke() {
    if (!m_strokeStart) {
        return false;
    }
    GlyphBitmap before = std::move(*m_strokeStart);
    m_strokeStart.reset();
    if (before == m_glyph) {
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
    m_redo.push_back(m_glyph);
    m_glyph = std::move(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool GlyphDocument::redo() {
    endStroke();
    if (!m_libraryOpen || m_redo.empty()) {
        return false;
    }
    m_undo.push_back(m_glyph);
    m_glyph = std::move(m_redo.back());
    m_redo.pop_back();
    return true;
}

bool GlyphDocument::modified() const {
    return m_libraryOpen && m_glyph != m_clean;
}

void GlyphDocument::startHistory() {
    m_undo.clear();
    m_redo.clear();
    m_strokeStart.reset();
    m_clean = m_glyph;
}

template <typename Edit> bool GlyphDocument::editStep(Edit&& edit) {
    endStroke();
    beginStroke();
    edit();
    return endStroke();
}

} // namespace quillet::editor

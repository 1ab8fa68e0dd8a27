/*
 * Holds one glyph in memory with its undo history and moves it between the library file and the
 * editor. An open or a load sets the header, then the glyph, then starts a new history.
 * Whole-glyph commands run through editStep and mouse strokes through beginStroke and endStroke,
 * so the history consists of complete snapshots. Two headers are in play: m_header gave the glyph
 * in memory its size, while the one inside m_library is refreshed by loads and saves. A save
 * compares the two before it writes.
 */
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
    auto held = HeldLibrary::open(path);
    if (!held) {
        // Only the library is dropped. m_header and m_glyph still belong together, and heldHeader
        // falls back to m_header.
        m_library.reset();
        return held.error();
    }
    m_library = std::move(held).value();
    m_libraryPath = path;
    // The order matters: width() and height() read m_header, and startHistory copies the new blank
    // glyph as the clean state.
    m_header = m_library->header();
    m_glyph = GlyphBitmap(width(), height());
    startHistory();
    return {};
}

std::string GlyphDocument::infoLabel() const {
    const GlyphParams& p = heldHeader().params;
    return "UNICODE:" + utf16ToUtf8(p.logFont.faceName()) + " [宽高:" + std::to_string(p.width) + "X" +
           std::to_string(p.height) + "]";
}

Result<LoadedGlyph> GlyphDocument::loadGlyph(std::uint16_t code) {
    if (!m_library) {
        return LoadedGlyph{};
    }
    auto refreshed = m_library->refresh();
    if (!refreshed) {
        return refreshed.error();
    }
    const LibraryHeader& header = m_library->header();
    auto record = readGlyph(m_library->path(), header, code);
    if (!record) {
        return record.error();
    }
    // The size is compared with m_header, which the grid still follows, and not with the refresh
    // result: a refused save or a failed read may already have refreshed the held header. This
    // must happen before m_header is overwritten below.
    LoadedGlyph loaded{true, record->complete, !sameGeometry(m_header, header), {}};
    if (refreshed->geometryChanged) {
        loaded.notice = libraryChangedText(refreshed->before, header, msg::kLibraryReopened);
    }
    // Header and glyph change together, and only once the record has been read, so the early
    // returns above leave a matching pair.
    m_header = header;
    m_glyph = std::move(record->glyph);
    startHistory();
    return loaded;
}

Result<std::string> GlyphDocument::saveGlyph(std::u16string_view characterBox) {
    return saveGlyphAt(characterBox.empty() ? 0 : static_cast<std::uint16_t>(characterBox.front()));
}

Result<std::string> GlyphDocument::saveGlyphAt(std::uint16_t code) {
    if (!m_library) {
        return noLibraryError();
    }
    // The glyph is written only into a library of its own size; a header that changed otherwise (another
    // font, the same size) becomes the one it is written with.
    auto refreshed = m_library->refresh();
    if (!refreshed) {
        return refreshed.error();
    }
    // m_header keeps its old value on refusal, so repeated saves are refused too until a load or
    // an open gives the glyph the library's size.
    if (!sameGeometry(m_header, m_library->header())) {
        return makeError(ErrorKind::Refused,
                         libraryChangedText(m_header, m_library->header(), msg::kLibraryReopened));
    }
    m_header = m_library->header();
    auto written = writeGlyphInPlace(m_library->path(), m_header, code, m_glyph.bytes());
    if (!written) {
        return written.error();
    }
    // Reached only after a successful write, so a failed save still counts as modified. The undo
    // steps stay, and undoing past this point makes the glyph modified again.
    m_clean = m_glyph;
    return std::string(msg::kSaveSucceeded);
}

ShiftOutcome GlyphDocument::shift(ShiftAxis axis, int step) {
    if (!m_library) {
        return {};
    }
    if (auto direction = shiftDirection(axis, step)) {
        bool moved = false;
        // Whether the shift was accepted comes from the shift itself; editStep's result only says
        // whether the dots differ.
        editStep([&] { moved = m_glyph.shift(*direction); });
        if (!moved) {
            // Refused: no repaint, and the step control stays where the press left it.
            return {};
        }
    }
    return {true, true};
}

bool GlyphDocument::transform(GlyphTransform transform) {
    if (!m_library) {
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
    if (!m_library) {
        return false;
    }
    return editStep([&] { m_glyph.placeTopLeft(glyph); });
}

Result<bool> GlyphDocument::copyFromFont(Rasteriser& rasteriser, std::uint16_t code) {
    if (!m_library) {
        return noLibraryError();
    }
    // m_header is used, not the held header, so the rendering has the size of the glyph being
    // edited. Nothing is changed until the font has been selected.
    if (auto selected = rasteriser.selectFont(m_header.params.logFont); !selected) {
        return selected.error();
    }
    const GlyphBitmap glyph = rasteriser.renderGlyph(static_cast<char16_t>(code), m_header.params);
    return editStep([&] { m_glyph.placeTopLeft(glyph); });
}

void GlyphDocument::beginStroke() {
    // A stroke already under way keeps its first snapshot, so callers may repeat this call for
    // each dot of a drag.
    if (!m_strokeStart) {
        m_strokeStart = m_glyph;
    }
}

bool GlyphDocument::endStroke() {
    if (!m_strokeStart) {
        return false;
    }
    // The stroke is closed before the comparison, so it is over even when nothing changed; in that
    // case the redo steps survive too.
    GlyphBitmap before = std::move(*m_strokeStart);
    m_strokeStart.reset();
    if (before == m_glyph) {
        return false;
    }
    // With 500 steps stored, the next one pushes out the oldest, at the front.
    if (m_undo.size() == kHistoryDepth) {
        m_undo.erase(m_undo.begin());
    }
    m_undo.push_back(std::move(before));
    m_redo.clear();
    return true;
}

bool GlyphDocument::undo() {
    // A stroke under way becomes a step of its own first, so undo takes back just that stroke.
    endStroke();
    if (!m_library || m_undo.empty()) {
        return false;
    }
    m_redo.push_back(m_glyph);
    m_glyph = std::move(m_undo.back());
    m_undo.pop_back();
    return true;
}

bool GlyphDocument::redo() {
    // If the stroke closed here changed something, endStroke has cleared m_redo and there is
    // nothing left to redo.
    endStroke();
    if (!m_library || m_redo.empty()) {
        return false;
    }
    m_undo.push_back(m_glyph);
    m_glyph = std::move(m_redo.back());
    m_redo.pop_back();
    return true;
}

bool GlyphDocument::modified() const {
    // Contents are compared, not steps counted: undoing back to the saved dots makes the glyph
    // unmodified again.
    return m_library.has_value() && m_glyph != m_clean;
}

void GlyphDocument::startHistory() {
    m_undo.clear();
    m_redo.clear();
    // A snapshot left over from the previous glyph would otherwise be recorded as an undo step of
    // the new one.
    m_strokeStart.reset();
    m_clean = m_glyph;
}

template <typename Edit> bool GlyphDocument::editStep(Edit&& edit) {
    // Closing an open stroke first keeps its dots and this edit as two separate undo steps.
    endStroke();
    beginStroke();
    edit();
    return endStroke();
}

} // namespace quillet::editor

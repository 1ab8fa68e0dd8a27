/*
 * Carries out one editing command at a time and reduces its outcome to a single bool: whether the
 * glyph changed and the grid needs repainting. Undo, redo and the transforms go straight to the
 * document, while copy, paste and copying from the font first pass through the clipboard or a
 * rasteriser. Errors end here, in the prompter's report, so the caller gets the same false for a
 * failure as for a command that changed nothing.
 */
#include "GlyphCommands.h"

#include "GlyphClipboard.h"
#include "Prompter.h"
#include "Rasteriser.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace quillet {

namespace {

// The clipboard format of a copied glyph: its drawing text, like the plain text beside it, but safe from
// whatever another program puts into the plain text.
const QString kGlyphMimeType = QStringLiteral("application/x-quillet-glyph");

} // namespace

GlyphCommands::GlyphCommands(editor::GlyphDocument& document, Prompter& prompter, QWidget& page)
    : m_document(document), m_prompter(prompter), m_page(page) {}

// Defined here, where Rasteriser is a complete type: the header only declares it, and the
// unique_ptr member cannot be destroyed without the full class.
GlyphCommands::~GlyphCommands() = default;

bool GlyphCommands::run(GridMenu::Command command, std::uint16_t code) {
    using Command = GridMenu::Command;
    switch (command) {
    case Command::Undo:
        return m_document.undo();
    case Command::Redo:
        return m_document.redo();
    case Command::Copy:
        // Copying only reads the glyph, so the answer is false whether or not it succeeded.
        copy(code);
        return false;
    case Command::Paste:
        return paste();
    case Command::FlipHorizontally:
        return m_document.transform(editor::GlyphTransform::FlipHorizontally);
    case Command::FlipVertically:
        return m_document.transform(editor::GlyphTransform::FlipVertically);
    case Command::Invert:
        return m_document.transform(editor::GlyphTransform::Invert);
    case Command::Clear:
        return m_document.transform(editor::GlyphTransform::Clear);
    case Command::CopyFromFont:
        return copyFromFont(code);
    // Listed so that the switch names each command; it leaves by the final return and writes
    // nothing.
    case Command::Save:
        break;
    }
    return false;
}

void GlyphCommands::copy(std::uint16_t code) {
    if (!m_document.libraryOpen()) {
        m_prompter.report(&m_page, editor::noLibraryError());
        return;
    }
    const QByteArray text = QByteArray::fromStdString(editor::clipboardText(m_document.glyph(), code));
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(text));
    mime->setData(kGlyphMimeType, text);
    // The clipboard takes ownership of mime, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

bool GlyphCommands::paste() {
    if (!m_document.libraryOpen()) {
        m_prompter.report(&m_page, editor::noLibraryError());
        return false;
    }
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QByteArray text;
    if (mime != nullptr) {
        // The private format wins when both are there; plain text is the fallback, so a drawing
        // copied as text from another program can be pasted too.
        text = mime->hasFormat(kGlyphMimeType) ? mime->data(kGlyphMimeType) : mime->text().toUtf8();
    }
    const Result<GlyphBitmap> glyph = editor::readClipboardDrawing(text.toStdString());
    if (!glyph) {
        m_prompter.report(&m_page, glyph.error());
        return false;
    }
    return m_document.paste(*glyph);
}

bool GlyphCommands::copyFromFont(std::uint16_t code) {
    // Kept after the first use, so later copies from the font share one rasteriser.
    if (!m_rasteriser) {
        m_rasteriser = std::make_unique<Rasteriser>();
    }
    const Result<bool> copied = m_document.copyFromFont(*m_rasteriser, code);
    if (!copied) {
        m_prompter.report(&m_page, copied.error());
        return false;
    }
    // Two levels of truth: the Result says whether the copy worked, the bool inside it whether the
    // glyph changed.
    return *copied;
}

} // namespace quillet

#pragma once

// The grid menu's commands on the glyph, with the clipboard and the font they need: each runs on the
// document, reports its error through the prompter and says whether the glyph changed, so that the page
// only repaints.

#include "GlyphDocument.h"
#include "GridMenu.h"

#include <memory>

class QWidget;

namespace quillet {

class Prompter;
class Rasteriser;

class GlyphCommands {
public:
    GlyphCommands(editor::GlyphDocument& document, Prompter& prompter, QWidget& page);
    ~GlyphCommands();

    // Every command but Save; code is the character box's. True when the glyph changed.
    bool run(GridMenu::Command command, std::uint16_t code);

private:
    void copy(std::uint16_t code);
    bool paste();
    bool copyFromFont(std::uint16_t code);

    editor::GlyphDocument& m_document;
    Prompter& m_prompter;
    QWidget& m_page;
    std::unique_ptr<Rasteriser> m_rasteriser; // for "copy from the font", made on first use
};

} // namespace quillet

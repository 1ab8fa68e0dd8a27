#pragma once

// The dot grid's context menu: the editing commands, each an action named after its command, with the
// shortcuts the page answers. The menu shows the shortcuts but does not take them (the page's keys do,
// so that a text field keeps its own undo, copy and paste); it enables its actions from the document
// each time it opens.

#include "GlyphDocument.h"

#include <QMenu>

namespace quillet {

class GridMenu : public QMenu {
    Q_OBJECT
public:
    enum class Command {
        Undo,
        Redo,
        Copy,
        Paste,
        FlipHorizontally,
        FlipVertically,
        Invert,
        Clear,
        CopyFromFont,
        Save, // a shortcut only, not in the menu
    };

    GridMenu(const editor::GlyphDocument& document, QWidget* parent);

    // The command of a key pressed anywhere on the page, if it is one of the shortcuts.
    static std::optional<Command> shortcut(QKeyCombination key);

signals:
    void commandTriggered(GridMenu::Command command);
};

} // namespace quillet

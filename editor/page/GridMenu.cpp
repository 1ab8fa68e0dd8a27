/*
 * Builds the context menu from two tables, one of entries and one of keys, and turns each
 * triggered action into commandTriggered. The key table is read both ways: the constructor
 * collects the keys of a command to display them, and shortcut() finds the command of a key that
 * was pressed. Which actions are enabled is worked out from the document as the menu is about to
 * show, so between openings that state may be out of date.
 */
#include "GridMenu.h"

#include <QAction>

#include <iterator>

namespace quillet {

namespace {

// One key and its command; a command may have several rows, or none.
struct Shortcut {
    QKeyCombination key;
    GridMenu::Command command;
};

// Ctrl+Shift+Z redoes as Ctrl+Y does; the first key of a command is the one the menu shows first.
const Shortcut g_shortcuts[] = {
    {QKeyCombination(Qt::ControlModifier, Qt::Key_Z), GridMenu::Command::Undo},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_Y), GridMenu::Command::Redo},
    {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z), GridMenu::Command::Redo},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_C), GridMenu::Command::Copy},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_V), GridMenu::Command::Paste},
    {QKeyCombination(Qt::ControlModifier, Qt::Key_S), GridMenu::Command::Save},
};

// One menu line: name becomes the action's object name, and text is UTF-8 with & before the
// mnemonic letter.
struct Entry {
    const char* name;
    const char* text;
    GridMenu::Command command;
    bool separatorBefore;
};

// The rows stand in menu order. Undo and Redo must both stay in the table, because the handler
// that enables the actions uses their pointers without a test.
const Entry g_entries[] = {
    {"undo", "撤销(&U)", GridMenu::Command::Undo, false},
    {"redo", "重做(&R)", GridMenu::Command::Redo, false},
    {"copy", "复制字形(&C)", GridMenu::Command::Copy, true},
    {"paste", "粘贴字形(&P)", GridMenu::Command::Paste, false},
    {"flipHorizontally", "水平翻转(&H)", GridMenu::Command::FlipHorizontally, true},
    {"flipVertically", "垂直翻转(&V)", GridMenu::Command::FlipVertically, false},
    {"invert", "反色(&I)", GridMenu::Command::Invert, false},
    {"clear", "清空(&L)", GridMenu::Command::Clear, false},
    {"copyFromFont", "从字体重新生成(&F)", GridMenu::Command::CopyFromFont, true},
};

} // namespace

GridMenu::GridMenu(const editor::GlyphDocument& document, QWidget* parent) : QMenu(parent) {
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QList<QAction*> glyphActions; // everything but undo and redo: need an open library
    for (const Entry& entry : g_entries) {
        if (entry.separatorBefore) {
            addSeparator();
        }
        QAction* action = addAction(QString::fromUtf8(entry.text));
        action->setObjectName(QString::fromLatin1(entry.name));
        // Keys are gathered in table order: Redo gets Ctrl+Y, then Ctrl+Shift+Z, while Invert has
        // no row and keeps an empty list.
        QList<QKeySequence> keys;
        for (const Shortcut& s : g_shortcuts) {
            if (s.command == entry.command) {
                keys << QKeySequence(s.key);
            }
        }
        action->setShortcuts(keys);
        // Ties the keys to the menu itself having the focus, not to the whole window as Qt does by
        // default.
        action->setShortcutContext(Qt::WidgetShortcut);
        const Command command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { emit commandTriggered(command); });
        if (command == Command::Undo) {
            undo = action;
        } else if (command == Command::Redo) {
            redo = action;
        } else {
            glyphActions << action;
        }
    }
    // The document is captured by reference, so it must outlive the menu; the action pointers are
    // copied into the handler.
    connect(this, &QMenu::aboutToShow, this, [&document, undo, redo, glyphActions] {
        undo->setEnabled(document.canUndo());
        redo->setEnabled(document.canRedo());
        for (QAction* action : glyphActions) {
            action->setEnabled(document.libraryOpen());
        }
    });
}

// Key and modifiers must match exactly: Ctrl+C gives Copy, Ctrl+Shift+C gives nothing. Save can
// only come from here, as it has no menu entry.
std::optional<GridMenu::Command> GridMenu::shortcut(QKeyCombination key) {
    for (const Shortcut& s : g_shortcuts) {
        if (s.key == key) {
            return s.command;
        }
    }
    return std::nullopt;
}

} // namespace quillet

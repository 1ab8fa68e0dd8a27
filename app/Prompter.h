#pragma once

// Everything modal goes through one Prompter: message boxes, the file-error box, the open and save
// dialogs and the font dialog. Windows and pages receive it at construction; the program passes the real
// one (QtPrompter), tests pass a scripted fake, so no test ever waits on a dialog.

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace quillet {

// The three forms a message box takes.
enum class MessageForm {
    TitleWarning,  // the application's title as caption, warning icon
    TitleNoIcon,   // the application's title as caption, no icon
    InfoError,     // caption "信息", error icon
};

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message with an OK button.
    virtual void showMessage(QWidget* parent, const QString& text, MessageForm form) = 0;
    // A file that could not be opened, created or written; `text` names the path and the reason.
    virtual void showFileError(QWidget* parent, const QString& text) = 0;
    // Filters are given as "名称|*.ext|名称|*.*||" pairs. No default extension is added to a typed name.
    virtual std::optional<QString> getOpenFileName(QWidget* parent, const QString& filter) = 0;
    // Asks before overwriting an existing file.
    virtual std::optional<QString> getSaveFileName(QWidget* parent, const QString& initialName,
                                                   const QString& filter) = 0;
    // The font dialog with effects (underline, strike-out); nullopt when cancelled.
    virtual std::optional<QFont> getFont(QWidget* parent, const QFont& initial) = 0;
};

} // namespace quillet

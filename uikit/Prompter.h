#pragma once

// Everything modal goes through one Prompter: message boxes, the file-error box, the open and save
// dialogs and the font dialog. Windows and pages receive it at construction; the program passes the real
// one (QtPrompter), tests pass a scripted fake, so no test ever waits on a dialog.

#include "MessageForms.h"
#include "Result.h"

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace quillet {

class Prompter {
public:
    // The answers to a question about unsaved work.
    enum class SaveChoice { Save, Discard, Cancel };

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
    // A question with the buttons 保存, 不保存 and 取消; closing the box cancels.
    virtual SaveChoice askToSave(QWidget* parent, const QString& text) = 0;
    // The font dialog with effects (underline, strike-out); nullopt when cancelled.
    virtual std::optional<QFont> getFont(QWidget* parent, const QFont& initial) = 0;

    // The one route from an error to the user: a file error goes to the file-error box, anything else to
    // a message box in the form its kind takes (messageFormOf).
    void report(QWidget* parent, const Error& error) {
        const QString text = QString::fromStdString(error.message);
        if (error.kind == ErrorKind::FileError) {
            showFileError(parent, text);
        } else {
            showMessage(parent, text, messageFormOf(error.kind));
        }
    }
};

} // namespace quillet

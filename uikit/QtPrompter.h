#pragma once

#include "Prompter.h"

#include <QStringList>

class QFileDialog;

namespace quillet {

// The real dialogs: QMessageBox, QFileDialog and QFontDialog.
class QtPrompter final : public Prompter {
public:
    void showMessage(QWidget* parent, const QString& text, MessageForm form) override;
    void showFileError(QWidget* parent, const QString& text) override;
    std::optional<QString> getOpenFileName(QWidget* parent, const QString& filter) override;
    std::optional<QString> getSaveFileName(QWidget* parent, const QString& initialName,
                                           const QString& filter) override;
    SaveChoice askToSave(QWidget* parent, const QString& text) override;
    std::optional<QFont> getFont(QWidget* parent, const QFont& initial) override;
};

// "字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||" → {"字库文件 (*.Bin)", "所有文件 (*.*)"}: the filters as
// the user reads them. Each entry keeps its display text and gets its pattern in parentheses unless the
// text already ends with it.
QStringList toQtFileFilters(const QString& filter);

// The same filters as handed to the file dialog, with patterns that match names in any of the usual
// cases: "字库文件 (*.bin *.Bin *.BIN)", "所有文件 (*.*)". Qt's own dialog matches without regard to
// case, but the native ones (GTK's, on GNOME desktops) match exactly and would hide the "….bin" files
// we write behind a "*.Bin" pattern. Patterns separated by ';' are listed one after another.
QStringList toQtNameFilters(const QString& filter);

// Gives the dialog the filters of toQtNameFilters. Qt's own dialog shows each filter's text, and there
// it shows the text of toQtFileFilters, the one users know ("字库文件 (*.Bin)"); native dialogs show only
// the name before the parentheses.
void setUpFileFilters(QFileDialog& dialog, const QString& filter);

} // namespace quillet

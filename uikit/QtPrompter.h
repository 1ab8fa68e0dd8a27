#pragma once

#include "Prompter.h"

#include <QStringList>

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

// "字库文件 (*.Bin)|*.bin|所有文件 (*.*)|*.*||" → {"字库文件 (*.Bin)", "所有文件 (*.*)"}: each entry
// keeps its display text and gets its pattern in parentheses unless the text already ends with it
// (patterns match without regard to case, as users of these files expect).
QStringList toQtFileFilters(const QString& filter);

} // namespace quillet

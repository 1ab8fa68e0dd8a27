/*
 * Shows the program's messages, questions, file choices and font choice as modal Qt dialogs, and
 * keeps no state between calls. Both file choosers go through setUpFileFilters, which turns one
 * "名称|*.ext||" string into two parallel lists: one to match files with, one to show. A cancelled
 * file or font dialog comes back as nullopt, a cancelled question as SaveChoice::Cancel.
 */
#include "QtPrompter.h"

#include "Strings.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quillet {

namespace {

QString appTitle() {
    return QString::fromUtf8(res::kAppTitle);
}

// Blocks in exec() until the box is closed. OK is the only button, so the result is not looked at.
void runMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

// Takes the parts in pairs: "A|*.a||" splits into "A", "*.a", "" and "", so the first pair is kept
// and the empty name of the second ends the loop. A last part without a partner is skipped.
QStringList toQtFileFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        const QString& pattern = parts[i + 1];
        if (name.isEmpty()) {
            break;
        }
        const QString suffix = QStringLiteral("(%1)").arg(pattern);
        // Ignoring case leaves "字库文件 (*.Bin)" with the pattern "*.bin" as it is, while a bare
        // "字库文件" becomes "字库文件 (*.bin)".
        filters << (name.endsWith(suffix, Qt::CaseInsensitive) ? name : name + QLatin1Char(' ') + suffix);
    }
    return filters;
}

// Walks the pairs and stops under the same conditions as toQtFileFilters, so entry i of both lists
// comes from the same pair; setUpFileFilters relies on that.
QStringList toQtNameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        if (name.isEmpty()) {
            break;
        }
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The extension in lower case, capitalised and in upper case: "bin", "Bin", "BIN".
            const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
            // For "*.Bin" the stem is "*." and the extension "Bin", which gives "*.Bin", "*.bin"
            // and "*.BIN" once the repeat is dropped; "*.*" stays one pattern. Without a dot,
            // lastIndexOf returns -1, so the stem is empty and the whole pattern is varied.
            const QString stem = pattern.left(dot + 1);
            const QString extension = pattern.mid(dot + 1);
            const QString lower = extension.toLower();
            const QString capitalised = lower.left(1).toUpper() + lower.mid(1);
            for (const QString& variant :
                 {pattern, stem + lower, stem + capitalised, stem + extension.toUpper()}) {
                if (!patterns.contains(variant)) {
                    patterns << variant;
                }
            }
        }
        // The text before the parentheses names the filter; the patterns go into the parentheses.
        if (name.endsWith(QLatin1Char(')')) && name.contains(QLatin1Char('('))) {
            // Cutting at the last "(" keeps earlier parentheses: "A (b) (*.x)" becomes "A (b)".
            name = name.left(name.lastIndexOf(QLatin1Char('('))).trimmed();
        }
        filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

void setUpFileFilters(QFileDialog& dialog, const QString& filter) {
    const QStringList filters = toQtNameFilters(filter);
    dialog.setNameFilters(filters);
    const QStringList shown = toQtFileFilters(filter);
    // Finds the filter box by its object name inside Qt's own dialog. This has to follow
    // setNameFilters, which fills the box. If there is no such box, or its entries do not pair up
    // with the shown texts, the labels stay as they are.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types != nullptr && types->count() == shown.size()) {
        for (int i = 0; i < types->count(); ++i) {
            types->setItemText(i, shown[i]);
        }
    }
}

void QtPrompter::showMessage(QWidget* parent, const QString& text, MessageForm form) {
    switch (form) {
    case MessageForm::TitleWarning:
        runMessageBox(parent, QMessageBox::Warning, appTitle(), text);
        break;
    case MessageForm::TitleNoIcon:
        runMessageBox(parent, QMessageBox::NoIcon, appTitle(), text);
        break;
    case MessageForm::InfoError:
        runMessageBox(parent, QMessageBox::Critical, QStringLiteral("信息"), text);
        break;
    case MessageForm::TitleInformation:
        runMessageBox(parent, QMessageBox::Information, appTitle(), text);
        break;
    }
}

Prompter::SaveChoice QtPrompter::askToSave(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, appTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape or closing the window counts as 取消, so unsaved work is never discarded by dismissing
    // the box.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return SaveChoice::Save;
    }
    if (box.clickedButton() == discard) {
        return SaveChoice::Discard;
    }
    return SaveChoice::Cancel;
}

void QtPrompter::showFileError(QWidget* parent, const QString& text) {
    runMessageBox(parent, QMessageBox::Critical, appTitle(), text);
}

std::optional<QString> QtPrompter::getOpenFileName(QWidget* parent, const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    setUpFileFilters(dialog, filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtPrompter::getSaveFileName(QWidget* parent, const QString& initialName,
                                                   const QString& filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which ExistingFile would refuse.
    dialog.setFileMode(QFileDialog::AnyFile);
    setUpFileFilters(dialog, filter);
    dialog.selectFile(initialName);
    // No default suffix: a name typed without an extension is used as typed. The dialog itself asks
    // before overwriting an existing file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QFont> QtPrompter::getFont(QWidget* parent, const QFont& initial) {
    // A cancelled font dialog still returns a font, the initial one, so only this flag tells
    // cancelling from accepting it unchanged.
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent);
    if (!ok) {
        return std::nullopt;
    }
    return font;
}

} // namespace quillet

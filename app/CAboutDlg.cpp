/*
 * Builds the dialog from its template, then ties the template's OK button to accept().
 */
#include "CAboutDlg.h"

#include "DialogBuilder.h"
#include "ResourceIds.h"

#include <QPushButton>

namespace quillet {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    buildDialog(*res::findDialogTemplate(res::kAboutDialog), this);
    // Looked up only after buildDialog has made the controls; without the button, the title bar
    // still closes the dialog.
    if (auto* ok = findControl<QPushButton>(this, about_ids::kIdOk)) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
}

} // namespace quillet

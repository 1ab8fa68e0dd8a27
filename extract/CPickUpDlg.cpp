/*
 * Fills the widget with controls from its dialog template, then calls an initialisation hook whose
 * body is empty.
 */
#include "CPickUpDlg.h"

#include "DialogBuilder.h"

namespace quillet {

CPickUpDlg::CPickUpDlg(Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter) {
    buildDialog(*res::findDialogTemplate(res::kPickUpDialog), this);
    OnInitDialog();
}

void CPickUpDlg::OnInitDialog() {}

} // namespace quillet

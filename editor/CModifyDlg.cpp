#include "CModifyDlg.h"

#include "DialogBuilder.h"

namespace quillet {

CModifyDlg::CModifyDlg(Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter) {
    buildDialog(*res::findDialogTemplate(res::kModifyDialog), this);
    OnInitDialog();
}

void CModifyDlg::OnInitDialog() {}

} // namespace quillet

#pragma once

// The glyph editor page: the tab " 字库修改 " of the main window, built on template 130.

#include <QWidget>

namespace quillet {

class Prompter;

class CModifyDlg : public QWidget {
    Q_OBJECT
public:
    explicit CModifyDlg(Prompter& prompter, QWidget* parent = nullptr);

private:
    void OnInitDialog();

    Prompter& m_prompter;
};

} // namespace quillet

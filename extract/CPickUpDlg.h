#pragma once

// The extraction page: the tab " 提取字库 " of the main window, built on template 129.

#include <QWidget>

namespace quillet {

class Prompter;

class CPickUpDlg : public QWidget {
    Q_OBJECT
public:
    explicit CPickUpDlg(Prompter& prompter, QWidget* parent = nullptr);

private:
    void OnInitDialog();

    Prompter& m_prompter;
};

} // namespace quillet

#pragma once

// The About box, built on template 100: the program's icon, name and version, and an OK button.

#include <QDialog>

namespace quillet {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace quillet

#pragma once

// The glyph editor page: the tab " 字库修改 " of the main window, built on template 130. The page holds
// no editing state of its own: the EditorDocument keeps the library, the dots and the grid, and the page
// maps each input onto a document call, shows the message it returns and repaints from the document.

#include "CodeFields.h"
#include "EditorDocument.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QRadioButton;

namespace quillet {

class CColorLabel;
class CHoverButton;
class Prompter;
class UpDownControl;
namespace res {
struct ControlTemplate;
}

class CModifyDlg : public QWidget {
    Q_OBJECT
public:
    explicit CModifyDlg(Prompter& prompter, QWidget* parent = nullptr);

    // Read-only view of the page's state, for the main window and for tests.
    const editor::EditorDocument& document() const { return m_document; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeControl(const res::ControlTemplate& control);
    void bindControls();
    void OnInitDialog();

    void OnOpenLibrary();
    void OnUnicodeMode();
    void OnGb2312Mode();
    void OnUnicodeCodeChange();
    void OnGb2312CodeChange();
    void OnPrevChar();
    void OnNextChar();
    void OnShiftXChange();
    void OnShiftYChange();
    void OnSaveGlyph();

    void OnLButtonDown(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    void OnLButtonUp(QMouseEvent* event);

    void loadGlyph(std::uint16_t code);
    void showWalkStep(const std::optional<editor::WalkStep>& step);
    void shiftBy(editor::ShiftAxis axis, const QLineEdit* buddy);
    // A file that could not be read or written gets the file error box, every other message its form.
    void showMessage(const editor::EditorMessage& message);

    void paintGrid(QPainter& painter, const editor::GridPicture& picture) const;
    void paintDots(QPainter& painter, const editor::GridPicture& picture) const;
    void paintCell(QPainter& painter, const editor::GridRect& cell, editor::Rgb colour) const;
    void markSwatch(QPainter& painter, const editor::SwatchMark& mark) const;

    Prompter& m_prompter;
    editor::EditorDocument m_document;
    // The marks a click on a swatch drew around both swatches. A paint request frames only the selected
    // swatch, so the other one keeps the frame the click gave it until the page is hidden.
    std::vector<editor::SwatchMark> m_clickedSwatchMarks;

    QPlainTextEdit* m_textBox = nullptr;
    QLineEdit* m_unicodeField = nullptr;
    QLineEdit* m_gb2312Field = nullptr;
    QLineEdit* m_characterBox = nullptr;
    QLineEdit* m_shiftXBuddy = nullptr;
    QLineEdit* m_shiftYBuddy = nullptr;
    UpDownControl* m_shiftX = nullptr;
    UpDownControl* m_shiftY = nullptr;
    QRadioButton* m_unicodeMode = nullptr;
    QRadioButton* m_gb2312Mode = nullptr;
    CHoverButton* m_btnPrev = nullptr;
    CHoverButton* m_btnNext = nullptr;
    CHoverButton* m_btnOpen = nullptr;
    CHoverButton* m_btnSave = nullptr;
    CColorLabel* m_inputPrompt = nullptr;
    CColorLabel* m_infoLabel = nullptr;
};

} // namespace quillet

#pragma once

// The glyph editor page: the tab " 字库修改 " of the main window, built on template 130. The page holds
// no editing state of its own: the GlyphDocument keeps the library and the dots, the GridController the
// grid and the mouse tool, and the DotGridView paints them. The page maps each input onto a document or
// controller call, reports the error it returns and tells the view what to repaint.

#include "CodeFields.h"
#include "GlyphDocument.h"
#include "GridController.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace quillet {

class CColorLabel;
class CHoverButton;
class DotGridView;
class Prompter;
class UpDownControl;
namespace res {
struct ControlTemplate;
}

class CModifyDlg : public QWidget {
    Q_OBJECT
public:
    explicit CModifyDlg(Prompter& prompter, QWidget* parent = nullptr);

    // Read-only views of the page's state, for the main window and for tests.
    const editor::GlyphDocument& document() const { return m_document; }
    const editor::GridController& gridController() const { return m_grid; }
    DotGridView* gridView() const { return m_gridView; }

protected:
    void resizeEvent(QResizeEvent* event) override;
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
    void OnSaveBlockPicture();

    void OnLButtonDown(QMouseEvent* event);
    void OnMouseMove(QMouseEvent* event);
    void OnLButtonUp(QMouseEvent* event);

    void loadGlyph(std::uint16_t code);
    void showWalkStep(const std::optional<editor::WalkStep>& step);
    void shiftBy(editor::ShiftAxis axis, const QLineEdit* buddy);
    void showCodeField(const Result<editor::CodeField>& field);

    Prompter& m_prompter;
    editor::GlyphDocument m_document;
    editor::GridController m_grid{m_document};
    DotGridView* m_gridView = nullptr;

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
    CHoverButton* m_btnSavePicture = nullptr;
    CColorLabel* m_inputPrompt = nullptr;
    CColorLabel* m_infoLabel = nullptr;
};

} // namespace quillet

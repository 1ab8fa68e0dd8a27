#pragma once

// The glyph editor page: the tab " 字库修改 " of the main window, built on template 130. The page holds
// no editing state of its own: the GlyphDocument keeps the library and the glyph, the GridController the
// grid and the mouse tool, and the DotGridViews paint them (on the page, and enlarged in the
// GridZoomFrame), and its CodeAddressing turns the code fields and the walk through the text box into
// the code to load. The page maps each input onto a document or controller call, reports the error it
// returns and tells the views what to repaint.

#include "CodeAddressing.h"
#include "GlyphCommands.h"
#include "GlyphDocument.h"
#include "GridController.h"
#include "GridMenu.h"
#include "ModifyControls.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QScrollArea;

namespace quillet {

class DotGridView;
class GridZoomFrame;
class Prompter;

class CModifyDlg : public QWidget {
    Q_OBJECT
public:
    // fillSize: the area the page is shown in (see buildDialog); empty for the template's own size.
    explicit CModifyDlg(Prompter& prompter, QWidget* parent = nullptr, QSize fillSize = {});
    ~CModifyDlg() override;

    // Read-only views of the page's state, for the main window and for tests.
    const editor::GlyphDocument& document() const { return m_document; }
    const editor::GridController& gridController() const { return m_grid; }
    DotGridView* gridView() const { return m_gridView; }
    // The grid's context menu, and the scrolled frame the grid is drawn in when enlarged.
    QMenu* gridMenu() const { return m_gridMenu; }
    QScrollArea* zoomArea() const;

    // The glyph on the grid differs from the one in the library.
    bool hasUnsavedChanges() const { return m_document.modified(); }
    // Before anything replaces the glyph on the grid (another code, a step of the walk, another library,
    // a new library generated over this one) and before the window closes: with unsaved changes asks
    // "字形已修改，是否保存?" and saves when told to. False when the user cancels or the save fails; the
    // glyph then stays.
    bool confirmLeaveGlyph();
    bool confirmClose() { return confirmLeaveGlyph(); }
    // Before a library is written at path: when that is the library the page holds, the same question.
    bool confirmLibraryReplaced(const std::filesystem::path& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnInitDialog();

    void OnOpenLibrary();
    void OnShiftXChange();
    void OnShiftYChange();
    void OnSaveGlyph();
    void OnSaveBlockPicture();

    bool saveGlyph();
    void runCommand(GridMenu::Command command);
    void moveCursor(int rows, int columns);
    // The dots changed as a whole: repaint both views and the unsaved mark.
    void refreshGlyph();
    void showModifiedMark();

    // Loads the glyph of code and shows it; false when nothing was read.
    bool loadGlyph(std::uint16_t code);
    void showLibraryLabel();
    void shiftBy(editor::ShiftAxis axis, const QLineEdit* buddy);

    Prompter& m_prompter;
    editor::GlyphDocument m_document;
    editor::GridController m_grid{m_document};
    DotGridView* m_gridView = nullptr;
    GridZoomFrame* m_zoomFrame = nullptr;
    GridMenu* m_gridMenu = nullptr;
    QString m_saveCaption;
    GlyphCommands m_commands{m_document, m_prompter, *this};
    std::unique_ptr<CodeAddressing> m_addressing; // made once the controls are bound

    ModifyControls m_ui;
};

} // namespace quillet

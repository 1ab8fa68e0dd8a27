#pragma once

// The main window, built on template 102: the glyph parameters (size, offsets, font) with a live
// preview of "字", the generate button with its counter label and progress bar, and the tab control
// whose two tabs show the extraction page and the editor page.
//
// The window is wiring only: it keeps the one live GlyphParams, renders the preview through its own
// Rasteriser, runs generation through GenerationRun and hands every dialog to the Prompter. The pages
// get nothing from it but their place.

#include "GenerationRun.h"
#include "GlyphBitmap.h"
#include "LibraryHeader.h"
#include "Rasteriser.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QTimer>

#include <array>
#include <optional>
#include <string>

class QAction;
class QLineEdit;

namespace quillet {

class CHoverButton;
class CModifyDlg;
class CPercentProgress;
class CPickUpDlg;
class PreviewPane;
class Prompter;
class UpDownControl;

class CMainDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMainDlg(Prompter& prompter, QWidget* parent = nullptr);
    ~CMainDlg() override;

    const GlyphParams& params() const { return m_params; }
    // Where the preview glyph is drawn, in the window's coordinates.
    QRect previewRect() const { return m_previewRect; }
    int currentTab() const { return m_curTab; }
    QWidget* pageWindow(int index) const;
    bool isGenerating() const { return m_run.isRunning(); }
    GenerationRun& generationRun() { return m_run; }
    // "关于 Quillet(&A)...", in the window's context menu.
    QAction* aboutAction() const { return m_aboutAction; }
    // "适配字形(&F)", in the window's context menu: the glyph fit sets the font height and both offsets.
    QAction* fitAction() const { return m_fitAction; }
    // The clipping line beside the tabs: what a sample of glyphs loses with the current parameters,
    // brought up to date a moment after they stop changing, or what the last generated library lost.
    QString clipLine() const;
    // Brings the line up to date now rather than after the pause; tests use it.
    void updateClipLine();
    // The pixels per inch that font sizes are converted with.
    int fontDpi() const;
    // The region cut from the skin bitmap, in the window's coordinates.
    const std::optional<QRegion>& windowRegion() const { return m_windowRgn; }

    // Escape and the close box end up here: an unsaved glyph edit is asked about (cancel keeps the
    // window), and a generation still running is cancelled (its target keeps its old content) before
    // the window closes.
    void reject() override;
    // The hidden OK button (also what Enter would press) does nothing.
    void accept() override;

protected:
    // The first paint lets the clipping line start (see scheduleClipLine).
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeControl(int id, const char* text);
    void OnInitDialog();
    void initTabs();
    void OnTabSelChange(int index);
    void OnOK();
    void OnClose();
    void OnSysCommand(int commandId);

    void OnHeightChange();
    void OnWidthChange();
    void OnYOffsetChange();
    void OnXOffsetChange();
    void OnChooseFont();
    void OnFitGlyphs();
    // A font, glyph height or offset set by hand is no longer what the fit chose: the library is
    // clipped at the offsets again, as by default, until the fit runs again.
    void leaveFit();
    void showFontInfo();
    void placePreview();
    void refreshPreview();
    // Gives the preview "字" (or, during a run, the run's latest glyph).
    void showPreview();
    // The glyph of one code unit with these parameters, rendered by the window's rasteriser. The last
    // one is kept, so showing the same preview again costs nothing.
    const GlyphBitmap& renderGlyph(char16_t code, const GlyphParams& params);

    // The clipping line follows the parameters after a short pause, so that typing stays quick.
    void scheduleClipLine();
    void showClipLine(const std::string& line, const std::string& whole);

    void OnGenerateLibrary();
    void OnGenerationTick();
    void OnGenerationFinished();

    QLineEdit* edit(int id) const;
    QRect previewFrameRect() const;

    Prompter& m_prompter;
    QIcon m_hIcon;
    UpDownControl* m_spinHeight = nullptr;
    UpDownControl* m_spinWidth = nullptr;
    UpDownControl* m_spinYOffset = nullptr;
    UpDownControl* m_spinXOffset = nullptr;
    GlyphParams m_params;
    // The glyphs the last fit drew at its size, for the next library made with it; gone once the fit is left.
    std::shared_ptr<const DrawnGlyphs> m_fitDrawn;
    Rasteriser m_rasteriser;
    GlyphBitmap m_glyphBitmap;
    std::optional<std::pair<char16_t, GlyphParams>> m_glyphRendered; // what m_glyphBitmap shows
    QRect m_previewRect;
    PreviewPane* m_previewPane = nullptr;
    int m_curTab = 0;
    CPickUpDlg* m_pickUpPage = nullptr;
    CModifyDlg* m_modifyPage = nullptr;
    std::array<QWidget*, 2> m_pageWindows{}; // in the order of the tab items
    CHoverButton* m_btnChooseFont = nullptr;
    CHoverButton* m_btnGenerate = nullptr;
    CPercentProgress* m_progress = nullptr;
    QImage m_skinBitmap;
    std::optional<QRegion> m_windowRgn;
    QAction* m_aboutAction = nullptr;
    QAction* m_fitAction = nullptr;
    QAction* m_fitGapAction = nullptr; // checked: the fit keeps a gap of one dot

    GenerationRun m_run;
    QTimer m_generationTimer;
    QTimer m_clipLineTimer;
    bool m_painted = false;         // the window has been painted once
    bool m_clipLinePending = false; // a clipping line was asked for before that
    GlyphBitmap m_runGlyph;         // the run's most recent glyph, shown in the preview while it runs
};

} // namespace quillet

#pragma once

// The extraction page: the tab " 提取字库 " of the main window, built on template 129. The user selects a
// standard font library, fills the input box (by typing or from a character source), generates the
// array text and saves it as a text or binary file, or in any format of the formats table. The page owns the
// selected library and the extraction result; the work itself is done by the extraction engine and the output
// writers.
//
// The input box holds exact code units. A character source puts its text in unchanged, control
// characters included, while the box's document turns CR, LF and CR LF alike into paragraph breaks. So
// the page keeps the exact text beside the box and applies each edit the document reports to it
// (ExactTextMirror): units the user did not touch stay as they were, and a typed line break is CR LF.

#include "ExactTextMirror.h"
#include "ExtractionEngine.h"
#include "LibraryFile.h"
#include "OutputFormat.h"
#include "OutputPlan.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace quillet {

class CColorLabel;
class CHoverButton;
class CLargeTextEdit;
class Prompter;

namespace res {
struct ControlTemplate;
}

class CPickUpDlg : public QWidget {
    Q_OBJECT

public:
    // fillSize: the area the page is shown in (see buildDialog); empty for the template's own size.
    explicit CPickUpDlg(Prompter& prompter, QWidget* parent = nullptr, QSize fillSize = {});

    const SelectedLibrary& library() const { return m_library; }
    const ExtractionResult& result() const { return m_result; }
    // The input box's text as the code units a generation takes.
    std::u16string inputText() const;

private:
    QWidget* makeControl(const res::ControlTemplate& control, QWidget* parent);
    void OnInitDialog();

    void OnSelectLibrary();
    void OnSaveTxt();
    void OnSaveBin();
    void OnSourceChange();
    void OnGenerate();
    void OnClear();
    void OnInputChange();
    void OnSavePicture();
    // Saves the result in the format the format list shows (every row of the formats table).
    void OnSaveFormat();
    void OnScanChange();
    void OnLayoutChange();

    // Before an extraction and before a save: the selected library is still the file that was read
    // (HeldLibrary::refresh). A library replaced by one of another glyph size becomes the selection
    // again, the user is told so, and nothing is extracted or written. A library that can no longer be
    // read stops an extraction but not the save of a result already made.
    enum class LibraryUse { Extract, SaveResult };
    bool libraryStillHeld(LibraryUse use);

    // What every save of the result does first and last: without a result "请先转换好字库!"; the library
    // still the file it was (libraryStillHeld); a name from the save dialog, which may be cancelled. Then
    // `write` writes the file through its output plan, which must refuse every path in `inputs` (the
    // libraries no save may write over), and the user is told "保存成功!" or the error.
    // It returns what the user should know beside "保存成功!" (what a format left out, say).
    using ResultWriter = std::function<Result<std::vector<std::string>>(const std::filesystem::path& path,
                                                                        std::span<const PlanInput> inputs)>;
    void saveResult(const QString& initialName, const QString& filter, const ResultWriter& write);
    // saveResult for a format of the table, with the choices the page's lists make.
    void saveFormat(const OutputFormat& format, const QString& initialName, const QString& filter);
    // No result any more, and no library it came from.
    void dropResult();

    // The layout the four layout combo boxes describe.
    GlyphLayout chosenLayout() const;

    // Text the program puts into the input box: kept exactly, and no count update follows.
    void setInputText(std::u16string text);
    // The document changed at `position`: the exact text follows.
    void followInputEdit(int position);

    Prompter& m_prompter;
    QComboBox* m_sourceCombo = nullptr;
    std::optional<HeldLibrary> m_held;
    SelectedLibrary m_library; // what the extraction reads: the held library's path and header
    QPlainTextEdit* m_inputBox = nullptr;
    std::u16string m_inputText;    // what the program last put into the input box
    ExactTextMirror m_inputMirror; // the box's exact text, edits included
    bool m_settingInput = false;
    QComboBox* m_indexCombo = nullptr;
    CLargeTextEdit* m_displayBox = nullptr;
    ExtractionResult m_result;
    SelectedLibrary m_resultFrom; // the library the result was read from, as it was then
    QProgressBar* m_progress = nullptr;
    CHoverButton* m_btnSelectLibrary = nullptr;
    CHoverButton* m_btnSaveTxt = nullptr;
    CHoverButton* m_btnSaveBin = nullptr;
    CHoverButton* m_btnSavePicture = nullptr;
    CHoverButton* m_btnGenerate = nullptr;
    CHoverButton* m_btnClear = nullptr;
    CColorLabel* m_inputCaption = nullptr;
    CColorLabel* m_displayCaption = nullptr;
    CColorLabel* m_fontLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    QComboBox* m_scanCombo = nullptr;
    QComboBox* m_bitOrderCombo = nullptr;
    QComboBox* m_inkCombo = nullptr;
    QComboBox* m_orderCombo = nullptr;
    QComboBox* m_formatCombo = nullptr;
    CHoverButton* m_btnSaveC = nullptr; // "保存": the format of m_formatCombo
};

} // namespace quillet

/*
 * Lets the user open a glyph library, choose or type characters, turn them into dot-matrix records
 * and save those as text, binary, source code or a picture. Selecting a library sets m_held and
 * m_library; OnGenerate combines that library, the input text and the chosen layout into m_result,
 * and remembers the library in m_resultFrom. Saving goes through saveResult, which checks the
 * result and the library before it asks for a file name. m_result and m_resultFrom must change
 * together, since writing takes records from one and library parameters from the other. The input
 * text is held twice, as the box shows it and exactly in m_inputMirror, and extraction reads the
 * exact one.
 */
#include "CPickUpDlg.h"

#include "CColorLabel.h"
#include "CHoverButton.h"
#include "CLargeTextEdit.h"
#include "ContactSheet.h"
#include "DialogBuilder.h"
#include "ExtractMessages.h"
#include "ExtractionOutput.h"
#include "LibraryFile.h"
#include "LineBreakKeys.h"
#include "Messages.h"
#include "OutputRun.h"
#include "Prompter.h"
#include "ResourceIds.h"
#include "Skin.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quillet {

using namespace pickup_ids;

namespace {

// Names and patterns alternate between single bars, and two bars close the list. OnSaveFormat
// builds its filter in the same shape.
const QString kTxtFilter = QStringLiteral("点阵文件 (*.Txt)|*.txt|所有文件 (*.*)|*.*||");
const QString kBinFilter = QStringLiteral("点阵文件 (*.bin)|*.bin|所有文件 (*.*)|*.*||");
const QString kPngFilter = QStringLiteral("PNG 图片 (*.png)|*.png|所有文件 (*.*)|*.*||");
// The picture of a result: its glyphs at four times their size, sixteen to a row, each with its code.
constexpr int kPictureScale = 4;
// A 16 × 16 glyph is thus drawn 64 × 64 pixels, and 40 glyphs take three rows: 16, 16 and 8.
constexpr int kPictureColumns = 16;

// Copies the units, so the result may outlive the view. The length is passed explicitly, which
// keeps null units inside the text.
QString toQString(std::u16string_view units) {
    return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

// Borrows the string's buffer without copying: the QString must stay alive and unchanged for as
// long as the view is used. A temporary will do only for the length of the call it is passed to.
std::u16string_view unitsOf(const QString& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                               static_cast<std::size_t>(text.size()));
}

// The libraries no save may write over: the one the result was read from, and the one selected now
// when the user has chosen another since.
std::vector<PlanInput> protectedLibraries(const SelectedLibrary& resultFrom,
                                          const SelectedLibrary& selected) {
    // Comparing with the front entry is enough, as there are at most two. A result from A with B
    // selected gives A and B; with A still selected it gives A once; with no result only the
    // selected library is listed.
    std::vector<PlanInput> inputs;
    for (const SelectedLibrary* library : {&resultFrom, &selected}) {
        if (library->selected && (inputs.empty() || inputs.front().path != library->path)) {
            inputs.push_back(PlanInput{library->path, "字库文件"});
        }
    }
    return inputs;
}

std::filesystem::path toPath(const QString& fileName) {
    return std::filesystem::path(fileName.toStdString());
}

} // namespace

// The order matters: buildDialog makes the controls and fills the members set in makeControl,
// findControl then fetches the others by id, and only after that can OnInitDialog use them. The
// template must exist and hold these ids, since neither lookup is checked here.
CPickUpDlg::CPickUpDlg(Prompter& prompter, QWidget* parent, QSize fillSize)
    : QWidget(parent), m_prompter(prompter) {
    buildDialog(
        *res::findDialogTemplate(res::kPickUpDialog), this,
        [this](const res::ControlTemplate& control, QWidget* host) { return makeControl(control, host); },
        fillSize);
    m_sourceCombo = findControl<QComboBox>(this, kIdSourceCombo);
    m_inputBox = findControl<QPlainTextEdit>(this, kIdInputBox);
    m_indexCombo = findControl<QComboBox>(this, kIdIndexCombo);
    m_progress = findControl<QProgressBar>(this, kIdProgress);
    m_countLabel = findControl<QLabel>(this, kIdCountLabel);
    treatShiftEnterAsEnter(m_inputBox);
    m_scanCombo = findControl<QComboBox>(this, kIdScanCombo);
    m_bitOrderCombo = findControl<QComboBox>(this, kIdBitOrderCombo);
    m_inkCombo = findControl<QComboBox>(this, kIdInkCombo);
    m_orderCombo = findControl<QComboBox>(this, kIdOrderCombo);
    m_formatCombo = findControl<QComboBox>(this, kIdFormatCombo);

    // Runs before the connections below, so that filling the lists and the input box does not set
    // off this page's handlers.
    OnInitDialog();

    connect(m_btnSelectLibrary, &QPushButton::clicked, this, &CPickUpDlg::OnSelectLibrary);
    connect(m_btnSaveTxt, &QPushButton::clicked, this, &CPickUpDlg::OnSaveTxt);
    connect(m_btnSaveBin, &QPushButton::clicked, this, &CPickUpDlg::OnSaveBin);
    connect(m_btnSavePicture, &QPushButton::clicked, this, &CPickUpDlg::OnSavePicture);
    connect(m_sourceCombo, &QComboBox::currentIndexChanged, this, &CPickUpDlg::OnSourceChange);
    connect(m_btnGenerate, &QPushButton::clicked, this, &CPickUpDlg::OnGenerate);
    connect(m_btnClear, &QPushButton::clicked, this, &CPickUpDlg::OnClear);
    // The edit reaches the exact text before the box announces its change to the count label.
    connect(m_inputBox->document(), &QTextDocument::contentsChange, this, &CPickUpDlg::followInputEdit);
    // Undoing every edit brings the document back to what we put in, and the text to exactly that.
    connect(m_inputBox->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        // setInputText also clears the modified flag, at a moment when m_inputText still holds the
        // former text. m_settingInput keeps this handler from resetting the mirror to that.
        if (!modified && !m_settingInput) {
            m_inputMirror.reset(m_inputText, unitsOf(m_inputBox->document()->toRawText()));
        }
    });
    connect(m_inputBox, &QPlainTextEdit::textChanged, this, &CPickUpDlg::OnInputChange);
    connect(m_btnSaveC, &QPushButton::clicked, this, &CPickUpDlg::OnSaveFormat);
    connect(m_scanCombo, &QComboBox::currentIndexChanged, this, &CPickUpDlg::OnScanChange);
    connect(m_bitOrderCombo, &QComboBox::currentIndexChanged, this, &CPickUpDlg::OnLayoutChange);
    connect(m_inkCombo, &QComboBox::currentIndexChanged, this, &CPickUpDlg::OnLayoutChange);
}

// Creates the controls that need a class of this program and stores each in its member. For any
// other id it returns null; the constructor later looks up the ones it needs as plain Qt widgets.
QWidget* CPickUpDlg::makeControl(const res::ControlTemplate& control, QWidget* parent) {
    const QString text = QString::fromUtf8(control.text);
    // Takes the member pointer by reference, so that creating the button also fills the member.
    // The widget belongs to its Qt parent.
    const auto button = [&](CHoverButton*& member) {
        member = new CHoverButton(parent);
        member->setText(text);
        return member;
    };
    // Plain text format keeps Qt from reading markup into a caption or a library label that
    // happens to contain angle brackets.
    const auto label = [&](CColorLabel*& member) {
        member = new CColorLabel(parent);
        member->setText(text);
        member->setTextFormat(Qt::PlainText);
        member->setWordWrap(true);
        member->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return member;
    };
    switch (control.id) {
    case kIdSelectLibrary:
        return button(m_btnSelectLibrary);
    case kIdSaveTxt:
        return button(m_btnSaveTxt);
    case kIdSaveBin:
        return button(m_btnSaveBin);
    case kIdSavePicture:
        return button(m_btnSavePicture);
    case kIdGenerate:
        return button(m_btnGenerate);
    case kIdClear:
        return button(m_btnClear);
    case kIdSaveC:
        return button(m_btnSaveC);
    case kIdInputCaption:
        return label(m_inputCaption);
    case kIdDisplayCaption:
        return label(m_displayCaption);
    case kIdFontLabel:
        return label(m_fontLabel);
    case kIdDisplayBox:
        m_displayBox = new CLargeTextEdit(parent);
        m_displayBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return m_displayBox;
    default:
        return nullptr;
    }
}

// Puts the page in its starting state: no library, no result, the ASCII set in the input box and
// the first row chosen in each layout list. It expects every control pointer to be set.
void CPickUpDlg::OnInitDialog() {
    m_library = SelectedLibrary{};
    dropResult();

    struct ButtonLook {
        CHoverButton* button;
        skin::ButtonColors colors;
        const char* tip;
    };
    const ButtonLook looks[] = {
        {m_btnSelectLibrary, skin::kOpenLibraryButton, skin::kOpenLibraryTip},
        {m_btnSaveTxt, skin::kButton, "保存点阵信息到TXT文本文件!"},
        {m_btnSaveBin, skin::kButton, "保存点阵信息到BIN文件!"},
        {m_btnGenerate, skin::kButton, "根据输入框的字符生成点阵信息!"},
        {m_btnClear, skin::kButton, "清空输入框、显示框和转换结果!"},
        {m_btnSavePicture, skin::kButton, "把转换结果的字形保存为PNG图片!"},
        {m_btnSaveC, skin::kButton, "按左边选中的格式保存点阵信息!"},
    };
    for (const ButtonLook& look : looks) {
        look.button->SetStateColor(CHoverButton::NormalFace, look.colors.face, true);
        look.button->SetStateColor(CHoverButton::FocusFace, look.colors.focusFace, true);
        look.button->EnableFlatLook(false, true);
        look.button->SetHoverTip(QString::fromUtf8(look.tip), true);
    }

    m_inputCaption->SetForeColor(skin::kCaptionText);
    m_displayCaption->SetForeColor(skin::kCaptionText);
    m_fontLabel->SetForeColor(skin::kLibraryLabelText);

    // The items go to fixed positions, so the list keeps this order whatever its sorting.
    {
        const QSignalBlocker blocker(m_sourceCombo);
        // The row number doubles as the ExtractSource value: OnSourceChange casts it back, so a
        // new source needs the same place here and in the enumeration.
        const char* sources[] = {"UNICODE", "ASCII", "GB2312", "输入框输入"};
        for (int i = 0; i < 4; ++i) {
            m_sourceCombo->insertItem(i, QString::fromUtf8(sources[i]));
        }
        m_sourceCombo->setCurrentIndex(static_cast<int>(ExtractSource::Ascii));
    }
    setInputText(buildCharacterSet(ExtractSource::Ascii));
    // Called by hand because setInputText silences the box's textChanged, and the count label
    // would otherwise not follow.
    OnInputChange();

    // Rows stand in the order of IndexEncoding, to which saveFormat casts the current row.
    const char* indexes[] = {"不用索引", "UNICODE", "GB2312"};
    for (int i = 0; i < 3; ++i) {
        m_indexCombo->insertItem(i, QString::fromUtf8(indexes[i]));
    }
    m_indexCombo->setCurrentIndex(static_cast<int>(IndexEncoding::NoIndex));

    // The items follow the order of the enumerations, which the handlers rely on.
    const std::pair<QComboBox*, std::vector<const char*>> layoutItems[] = {
        {m_scanCombo, {"逐行(横向)", "逐列(纵向)", "分页(8行)"}},
        {m_bitOrderCombo, {"高位在前", "低位在前"}},
        {m_inkCombo, {"为1", "为0"}},
        {m_orderCombo, {"选择顺序", "按编码"}},
    };
    for (const auto& [combo, items] : layoutItems) {
        const QSignalBlocker blocker(combo);
        for (const char* item : items) {
            combo->addItem(QString::fromUtf8(item));
        }
        combo->setCurrentIndex(0);
    }
    m_scanCombo->setToolTip(
        QStringLiteral("点阵的扫描方式: 行为字库本身的方式, 列和分页为多数液晶控制器的方式"));
    m_bitOrderCombo->setToolTip(
        QStringLiteral("每个字节的第一个点 (行的最左点, 列和页的最上点) 放在最高位还是最低位"));
    m_inkCombo->setToolTip(QStringLiteral("有点 (笔画) 的位为1还是为0"));
    m_orderCombo->setToolTip(QStringLiteral("BIN文件中字符的顺序; 按编码时可用二分查找 (C文件总按编码)"));

    // Every format of the table, C first chosen.
    {
        const QSignalBlocker blocker(m_formatCombo);
        // Each item carries its option, such as "--c", as data. OnSaveFormat finds the format by
        // that string, so the rows may be reordered without harm.
        for (const OutputFormat* format : outputFormats()) {
            const FormatRow& row = format->row();
            m_formatCombo->addItem(
                QString::fromUtf8(row.label.data(), static_cast<qsizetype>(row.label.size())),
                QString::fromUtf8(row.option.data(), static_cast<qsizetype>(row.option.size())));
            m_formatCombo->setItemData(
                m_formatCombo->count() - 1,
                QString::fromUtf8(row.help.data(), static_cast<qsizetype>(row.help.size())), Qt::ToolTipRole);
        }
        m_formatCombo->setCurrentIndex(m_formatCombo->findData(QStringLiteral("--c")));
    }
    m_formatCombo->setToolTip(QStringLiteral("\"保存\"写出的格式"));
}

// Casts the rows straight to the enumerations. A combo without a choice reports -1, which the
// clamp turns into the first row instead of an invalid value.
GlyphLayout CPickUpDlg::chosenLayout() const {
    GlyphLayout layout;
    layout.scan = static_cast<ScanLayout>(std::max(0, m_scanCombo->currentIndex()));
    layout.bitOrder = static_cast<BitOrder>(std::max(0, m_bitOrderCombo->currentIndex()));
    layout.ink = static_cast<Ink>(std::max(0, m_inkCombo->currentIndex()));
    return layout;
}

void CPickUpDlg::OnScanChange() {
    // Each scan comes with its usual bit order; the user may still change it afterwards.
    {
        // Without the blocker a changed bit order would run OnLayoutChange here and again below,
        // laying out a large result twice. The call below is still needed for when the bit order
        // stays the same.
        const QSignalBlocker blocker(m_bitOrderCombo);
        m_bitOrderCombo->setCurrentIndex(static_cast<int>(defaultBitOrder(chosenLayout().scan)));
    }
    OnLayoutChange();
}

void CPickUpDlg::OnLayoutChange() {
    // A result shows and saves in the layout chosen now: its records are laid out again, no need to read
    // the library a second time.
    if (m_result.empty()) {
        return;
    }
    // Works on m_result in place, its text included. Setting the box again discards edits made
    // there and returns the view to the first line.
    relayOut(m_result, chosenLayout());
    m_displayBox->setText(m_result.text);
}

void CPickUpDlg::OnSaveFormat() {
    // The option stored with the row is the key. With no row chosen the key is empty, and if no
    // format is found nothing is saved.
    const OutputFormat* format = findFormat(m_formatCombo->currentData().toString().toStdString());
    if (format == nullptr) {
        return;
    }
    const FormatRow& row = format->row();
    // The table names a file kind with its pattern in parentheses ("C 源文件 (*.c)"); the dialog's filter
    // pairs each name with its pattern.
    const QString kind =
        QString::fromUtf8(row.fileFilter.data(), static_cast<qsizetype>(row.fileFilter.size()));
    // For "C 源文件 (*.c)" the last opening parenthesis is at 6 and the closing one at 10, so mid(7,
    // 3) yields "*.c" and the filter starts "C 源文件 (*.c)|*.c|". Searching from the end lets the
    // name itself contain parentheses.
    const qsizetype open = kind.lastIndexOf(QLatin1Char('('));
    const QString pattern = kind.mid(open + 1, kind.lastIndexOf(QLatin1Char(')')) - open - 1);
    const QString filter = kind + QLatin1Char('|') + pattern + QStringLiteral("|所有文件 (*.*)|*.*||");
    saveFormat(
        *format,
        QString::fromUtf8(row.defaultFileName.data(), static_cast<qsizetype>(row.defaultFileName.size())),
        filter);
}

// Shared by the TXT and BIN buttons and the format list. The lambda holds the format by reference,
// which is sound because saveResult calls it before returning.
void CPickUpDlg::saveFormat(const OutputFormat& format, const QString& initialName, const QString& filter) {
    saveResult(initialName, filter, [this, &format](const std::filesystem::path& path, auto inputs) {
        // The choices of the page's lists when the file is written, not when the result was made; the
        // base line and the rest come from the library the result was read from.
        OutputRequest request{&format, path, {}};
        // Lists that do not apply to the format are not consulted, so its settings keep their
        // defaults whatever those lists show.
        if (takesOption(format, "--index")) {
            request.settings.index = static_cast<IndexEncoding>(std::max(0, m_indexCombo->currentIndex()));
        }
        if (takesOption(format, "--sorted")) {
            // Row 1 is "按编码", the second item OnInitDialog puts in this list.
            request.settings.sorted = m_orderCombo->currentIndex() == 1;
        }
        return writeOutput(m_result, LibrarySource{m_resultFrom.header.params, m_resultFrom.path},
                           std::move(request), inputs);
    });
}

// Reads the mirror and not the box, because a Qt text document stores line breaks as paragraph
// separators and cannot give back the exact units put in.
std::u16string CPickUpDlg::inputText() const {
    return m_inputMirror.text();
}

// Replaces the input from the program's side. The box's textChanged stays silent, so a caller that
// wants the count refreshed calls OnInputChange itself, as OnSourceChange does.
void CPickUpDlg::setInputText(std::u16string text) {
    m_settingInput = true;
    {
        // This silences the box but not its document, whose contentsChange and modificationChanged
        // still arrive. m_settingInput is what makes those handlers stand aside.
        const QSignalBlocker blocker(m_inputBox);
        m_inputBox->setPlainText(toQString(text));
        // Marks this content as the unmodified state. Undoing back to it later raises
        // modificationChanged(false), and the constructor's handler then restores m_inputText.
        m_inputBox->document()->setModified(false);
    }
    m_settingInput = false;
    m_inputText = std::move(text);
    // Pairs the exact text with what the document shows for it, the starting point from which
    // followInputEdit tracks edits. m_inputText must already hold the new text.
    m_inputMirror.reset(m_inputText, unitsOf(m_inputBox->document()->toRawText()));
}

// Carries a user's edit over to the exact text. Of the signal's arguments only the position is
// taken; the mirror gets the whole shown text along with it.
void CPickUpDlg::followInputEdit(int position) {
    if (m_settingInput) {
        return;
    }
    // Kept in a local because unitsOf only borrows the buffer.
    const QString shown = m_inputBox->document()->toRawText();
    m_inputMirror.apply(static_cast<std::size_t>(std::max(0, position)), unitsOf(shown));
}

// Cancelling the dialog keeps the current library. Neither a new library nor a refused one touches
// m_result, which stays tied to m_resultFrom and can still be saved.
void CPickUpDlg::OnSelectLibrary() {
    const std::optional<QString> fileName =
        m_prompter.getOpenFileName(this, QString::fromUtf8(skin::kLibraryFilter));
    if (!fileName) {
        return;
    }
    auto held = HeldLibrary::open(toPath(*fileName));
    if (!held) {
        // A refused file leaves no library selected, and the label no longer names the previous one.
        m_held.reset();
        m_library = SelectedLibrary{};
        m_fontLabel->clear();
        m_prompter.report(this, held.error());
        return;
    }
    // m_held comes first, since m_library is filled from it.
    m_held = std::move(held).value();
    m_library = SelectedLibrary{m_held->path(), m_held->header(), true};
    m_fontLabel->setText(toQString(libraryLabel(m_library.header)));
}

// Refreshes the held library before it is used and tells the caller whether to go on. False means
// the user has already been told why, so callers just return.
bool CPickUpDlg::libraryStillHeld(LibraryUse use) {
    if (!m_held) {
        // Nothing selected: the extraction refuses on its own, and a result comes from no library.
        return true;
    }
    auto refreshed = m_held->refresh();
    if (!refreshed) {
        // A result already made holds its records: it can still be saved with the library gone.
        if (use == LibraryUse::SaveResult) {
            return true;
        }
        m_prompter.report(this, refreshed.error());
        return false;
    }
    // Copied after each successful refresh, even with the geometry unchanged, so that label and
    // extraction use the current header. m_resultFrom keeps the header the result was made with.
    m_library.header = m_held->header();
    m_fontLabel->setText(toQString(libraryLabel(m_library.header)));
    if (!refreshed->geometryChanged) {
        return true;
    }
    // The result holds records of the old size: it no longer belongs to the library shown.
    dropResult();
    m_displayBox->clear();
    m_prompter.showMessage(this,
                           QString::fromStdString(libraryChangedText(refreshed->before, m_library.header,
                                                                     msg::kLibraryReopened)),
                           MessageForm::TitleWarning);
    // Stops the caller in both uses: a save has lost its result, and an extraction waits until the
    // user, having seen the new size, starts it again.
    return false;
}

// The common path of all saves; the writer only has to produce the file and return its notes or an
// error.
void CPickUpDlg::saveResult(const QString& initialName, const QString& filter, const ResultWriter& write) {
    if (m_result.empty()) {
        m_prompter.showMessage(this, QString::fromUtf8(msg::kConvertFirst), MessageForm::TitleWarning);
        return;
    }
    // Comes before the file dialog because the check may drop the result, and the user should not
    // pick a name for something that can no longer be saved.
    if (!libraryStillHeld(LibraryUse::SaveResult)) {
        return;
    }
    const std::optional<QString> fileName = m_prompter.getSaveFileName(this, initialName, filter);
    if (!fileName) {
        return;
    }
    auto written = write(toPath(*fileName), protectedLibraries(m_resultFrom, m_library));
    if (!written) {
        m_prompter.report(this, written.error());
        return;
    }
    QString message = QString::fromUtf8(msg::kSaveSucceeded);
    // Each note goes on a line of its own below the success text. OnSavePicture returns none, so
    // its message is the bare success text.
    for (const std::string& note : *written) {
        message += QStringLiteral("\n") + QString::fromStdString(note);
    }
    m_prompter.showMessage(this, message, MessageForm::TitleInformation);
}

void CPickUpDlg::OnSaveTxt() {
    // The file gets the text of the result, never what the display box shows after the user's edits.
    saveFormat(*findFormat("--txt"), QStringLiteral("FontLib.txt"), kTxtFilter);
}

// Like OnSaveTxt, dereferences the lookup directly, so the format table must keep its "--txt" and
// "--bin" entries.
void CPickUpDlg::OnSaveBin() {
    saveFormat(*findFormat("--bin"), QStringLiteral("FontLib.bin"), kBinFilter);
}

void CPickUpDlg::OnSourceChange() {
    m_inputBox->setEnabled(false);
    const int selection = m_sourceCombo->currentIndex();
    m_countLabel->setText(QStringLiteral("正在获取%1字库信息...").arg(m_sourceCombo->itemText(selection)));
    // Filling the box with a large source takes a moment, and the label says so while it lasts.
    m_countLabel->repaint();
    // A combo with no current row gives -1 and fails this test: the text is left alone and the box
    // stays disabled.
    if (selection >= static_cast<int>(ExtractSource::Unicode) &&
        selection <= static_cast<int>(ExtractSource::InputBox)) {
        m_inputBox->setEnabled(true);
        setInputText(buildCharacterSet(static_cast<ExtractSource>(selection)));
    }
    OnInputChange();
}

// Until the extraction has succeeded nothing is replaced, so after an error the former result and
// its text remain and can still be saved.
void CPickUpDlg::OnGenerate() {
    if (!libraryStillHeld(LibraryUse::Extract)) {
        return;
    }
    auto extracted = runExtraction(
        m_library, inputText(), [this](int percent) { m_progress->setValue(percent); }, chosenLayout());
    if (!extracted) {
        m_prompter.report(this, extracted.error());
        return;
    }
    m_result = std::move(*extracted);
    // A copy, so that selecting another library later does not change what the result is saved
    // with.
    m_resultFrom = m_library;
    m_displayBox->setText(m_result.text);
    m_progress->setValue(0);
}

void CPickUpDlg::OnClear() {
    m_progress->setValue(0);
    setInputText({});
    m_displayBox->clear();
    dropResult();
}

// Clears the result together with its origin, so that a later save does not go on protecting a
// library nothing came from. The display box is left to the caller.
void CPickUpDlg::dropResult() {
    m_result.clear();
    m_resultFrom = SelectedLibrary{};
}

// Counts UTF-16 units of the exact text: a character beyond U+FFFF counts as two, and so does a CR
// LF.
void CPickUpDlg::OnInputChange() {
    m_countLabel->setText(QStringLiteral("总共字符%1").arg(inputText().size()));
}

void CPickUpDlg::OnSavePicture() {
    saveResult(
        QStringLiteral("FontLib.png"), kPngFilter,
        [this](const std::filesystem::path& path, auto inputs) -> Result<std::vector<std::string>> {
            std::vector<interchange::SheetCell> cells;
            cells.reserve(m_result.codes.size());
            // Taken from the result and not from m_library, as another library with glyphs of a
            // different size may be selected by now.
            const GlyphGeometry& g = m_result.geometry;
            // Code i and record i belong to the same glyph, which is what puts the right code
            // beside each picture.
            for (std::size_t i = 0; i < m_result.codes.size(); ++i) {
                cells.push_back({m_result.codes[i], GlyphBitmap(g.width, g.height, m_result.record(i))});
            }
            if (auto saved = interchange::saveSheetPng(path, cells, g.width, g.height, kPictureScale,
                                                       kPictureColumns, inputs);
                !saved) {
                return saved.error();
            }
            return std::vector<std::string>{};
        });
}

} // namespace quillet

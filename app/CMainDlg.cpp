#include "CMainDlg.h"

#include "CAboutDlg.h"
#include "CHoverButton.h"
#include "CModifyDlg.h"
#include "CPercentProgress.h"
#include "CPickUpDlg.h"
#include "DialogBuilder.h"
#include "FileIo.h"
#include "FontDialogMapping.h"
#include "FontLabel.h"
#include "GlyphDefaults.h"
#include "GlyphFit.h"
#include "Images.h"
#include "MainMessages.h"
#include "Messages.h"
#include "ParamFields.h"
#include "PreviewGeometry.h"
#include "PreviewPane.h"
#include "Prompter.h"
#include "RegionFromBitmap.h"
#include "ResourceIds.h"
#include "Skin.h"
#include "Strings.h"
#include "UpDownControl.h"
#include "Version.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabBar>

#include <algorithm>

namespace quillet {

using namespace main_ids;

namespace {

constexpr char16_t kPreviewCharacter = u'字';
// The counter and the bar follow a run at least this often.
constexpr int kGenerationRefreshMs = 50;
// How long the parameters must stay still before the clipping line looks at them again.
constexpr int kClipLinePauseMs = 150;

} // namespace

CMainDlg::CMainDlg(Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_hIcon(res::loadIcon(res::kIconMain)) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    buildDialog(*res::findDialogTemplate(res::kMainDialog), this,
                [this](const res::ControlTemplate& c, QWidget*) { return makeControl(c.id, c.text); });

    m_previewPane = new PreviewPane(this, previewFrameRect());
    m_previewPane->raise();

    m_spinHeight = findControl<UpDownControl>(this, kIdHeightSpin);
    m_spinWidth = findControl<UpDownControl>(this, kIdWidthSpin);
    m_spinYOffset = findControl<UpDownControl>(this, kIdYOffsetSpin);
    m_spinXOffset = findControl<UpDownControl>(this, kIdXOffsetSpin);

    m_params = defaultGlyphParams(fontDpi());
    m_previewRect = QRect();
    m_curTab = 0;

    m_skinBitmap = res::loadBitmap(res::kBitmapSkin);
    m_windowRgn = makeRegionFromBitmap(m_skinBitmap, skin::kSkinKey, CollectOpaque::No);

    // Every handler is bound before initialisation, which runs them as it fills the fields.
    connect(edit(kIdHeightEdit), &QLineEdit::textChanged, this, &CMainDlg::OnHeightChange);
    connect(edit(kIdWidthEdit), &QLineEdit::textChanged, this, &CMainDlg::OnWidthChange);
    connect(edit(kIdYOffsetEdit), &QLineEdit::textChanged, this, &CMainDlg::OnYOffsetChange);
    connect(edit(kIdXOffsetEdit), &QLineEdit::textChanged, this, &CMainDlg::OnXOffsetChange);
    connect(m_btnChooseFont, &QPushButton::clicked, this, &CMainDlg::OnChooseFont);
    connect(m_btnGenerate, &QPushButton::clicked, this, &CMainDlg::OnGenerateLibrary);
    connect(findControl<QPushButton>(this, kIdOk), &QPushButton::clicked, this, &CMainDlg::OnOK);
    connect(findControl<QTabBar>(this, kIdTabs), &QTabBar::currentChanged, this, &CMainDlg::OnTabSelChange);
    connect(&m_run, &GenerationRun::finished, this, &CMainDlg::OnGenerationFinished);
    m_generationTimer.setInterval(kGenerationRefreshMs);
    connect(&m_generationTimer, &QTimer::timeout, this, &CMainDlg::OnGenerationTick);
    m_clipLineTimer.setSingleShot(true);
    m_clipLineTimer.setInterval(kClipLinePauseMs);
    connect(&m_clipLineTimer, &QTimer::timeout, this, &CMainDlg::updateClipLine);

    OnInitDialog();
}

CMainDlg::~CMainDlg() {
    m_clipLineTimer.stop();
    m_generationTimer.stop();
    m_run.cancelAndWait();
}

QWidget* CMainDlg::makeControl(int id, const char* text) {
    switch (id) {
    case kIdChooseFont:
    case kIdGenerate: {
        auto* button = new CHoverButton(this);
        button->setText(QString::fromUtf8(text));
        (id == kIdChooseFont ? m_btnChooseFont : m_btnGenerate) = button;
        return button;
    }
    case kIdProgress:
        m_progress = new CPercentProgress(this);
        return m_progress;
    case kIdPreviewFrame: {
        // A border only: the interior belongs to the preview pane laid over it.
        auto* frame = new QFrame(this);
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
        frame->setPalette(palette);
        return frame;
    }
    default:
        return nullptr;
    }
}

QLineEdit* CMainDlg::edit(int id) const {
    return findControl<QLineEdit>(this, id);
}

QWidget* CMainDlg::pageWindow(int index) const {
    return index >= 0 && index < static_cast<int>(m_pageWindows.size()) ? m_pageWindows[index] : nullptr;
}

int CMainDlg::fontDpi() const {
    return logicalDpiY();
}

void CMainDlg::OnInitDialog() {
    // There is no window menu to extend here; the About item goes into the window's context menu.
    const QString aboutText = QString::fromUtf8(res::kAboutMenuText);
    if (!aboutText.isEmpty()) {
        m_aboutAction = new QAction(aboutText, this);
        connect(m_aboutAction, &QAction::triggered, this, [this] { OnSysCommand(res::kAboutCommandId); });
        addAction(m_aboutAction);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    // The glyph fit sits beside the font choice in the same menu; the window's default stays the plain
    // sizing until it is asked for.
    m_fitAction = new QAction(QString::fromUtf8(res::kFitMenuText), this);
    connect(m_fitAction, &QAction::triggered, this, &CMainDlg::OnFitGlyphs);
    insertAction(m_aboutAction, m_fitAction);
    // The fit's --gap: one dot of space kept on the right and at the bottom, so characters do not touch.
    m_fitGapAction = new QAction(QStringLiteral("适配时右侧和底部留 1 点空白(&G)"), this);
    m_fitGapAction->setCheckable(true);
    insertAction(m_aboutAction, m_fitGapAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The same fit within reach beside the line that says what the cell cuts. The line wraps onto a
    // second line rather than being cut, and takes the mouse so that its tooltip shows.
    auto* fitButton = findControl<QPushButton>(this, kIdFitButton);
    fitButton->setToolTip(QStringLiteral("适配字形: 选择字符高度和偏移, 使表意文字填满字形而不被裁切"));
    connect(fitButton, &QPushButton::clicked, m_fitAction, &QAction::trigger);
    auto* clipLabel = findControl<QLabel>(this, kIdClipLabel);
    clipLabel->setWordWrap(true);
    clipLabel->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Both lie over the free end of the tab row.
    clipLabel->raise();
    fitButton->raise();
    setWindowIcon(m_hIcon);
    // A region that covers the whole window cuts nothing away (the skin bitmap has no key colour), and
    // not every platform can shape a window, so only a region that cuts is applied.
    if (m_windowRgn && regionCutsInto(*m_windowRgn, rect())) {
        setMask(*m_windowRgn);
    }
    if (const QScreen* desktop = screen()) {
        move(desktop->availableGeometry().center() - rect().center());
    }
    setWindowTitle(QStringLiteral("QuilletV" QUILLET_VERSION "..."));
    initTabs();

    for (CHoverButton* button : {m_btnChooseFont, m_btnGenerate}) {
        button->SetStateColor(CHoverButton::NormalFace, skin::kButton.face, true);
        button->SetStateColor(CHoverButton::FocusFace, skin::kButton.focusFace, true);
        button->EnableFlatLook(false, true);
    }
    m_btnChooseFont->SetHoverTip(QStringLiteral("选择其他的windows样式字体!"), true);
    m_btnGenerate->SetHoverTip(QStringLiteral("保存当前样式下的unicode标准字库!"), true);

    m_progress->SetPercentColor(rgb(0, 0, 0));
    m_progress->SetGradient(rgb(208, 99, 238), rgb(248, 99, 238));
    m_progress->SetTrackColor(rgb(206, 217, 181));
    m_progress->SetPosition(0);
    m_progress->ShowPercent(true);

    m_glyphBitmap = GlyphBitmap(m_params.width, m_params.height);

    // Setting a position writes it into the coupled edit, whose change handler then reads it.
    m_spinWidth->SetBuddy(edit(kIdWidthEdit));
    m_spinWidth->SetRange(0, kMaxGlyphDots);
    m_spinWidth->SetPos(m_params.width);
    m_spinHeight->SetBuddy(edit(kIdHeightEdit));
    m_spinHeight->SetRange(0, kMaxGlyphDots);
    m_spinHeight->SetPos(m_params.height);
    // Two typed digits, as before, but room for the sign of an offset down to −64 that the up-down or
    // the glyph fit sets.
    edit(kIdXOffsetEdit)->setMaxLength(3);
    edit(kIdXOffsetEdit)
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")),
                                                       edit(kIdXOffsetEdit)));
    m_spinXOffset->SetBuddy(edit(kIdXOffsetEdit));
    m_spinXOffset->SetRange(kMinGlyphOffset, kMaxGlyphOffset);
    m_spinXOffset->SetPos(m_params.xOffset);
    edit(kIdYOffsetEdit)->setMaxLength(3);
    edit(kIdYOffsetEdit)
        ->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")),
                                                       edit(kIdYOffsetEdit)));
    m_spinYOffset->SetBuddy(edit(kIdYOffsetEdit));
    m_spinYOffset->SetRange(kMinGlyphOffset, kMaxGlyphOffset);
    m_spinYOffset->SetPos(m_params.yOffset);

    m_progress->SetPosition(0);
    findControl<QRadioButton>(this, kIdHorizontalScan)->setChecked(true);
    showFontInfo();
    refreshPreview();
}

void CMainDlg::initTabs() {
    auto* tabs = findControl<QTabBar>(this, kIdTabs);
    {
        // The items are set up before the selection handler may run.
        const QSignalBlocker blocker(tabs);
        tabs->addTab(QStringLiteral(" 提取字库 "));
        tabs->addTab(QStringLiteral(" 字库修改 "));
        tabs->setCurrentIndex(m_curTab);
    }
    // The pages are laid out to fill the area: their smaller font would otherwise leave a band free.
    const QRect area = findControl(this, kIdPageArea)->geometry();
    m_pickUpPage = new CPickUpDlg(m_prompter, this, area.size());
    m_modifyPage = new CModifyDlg(m_prompter, this, area.size());
    m_pageWindows = {m_pickUpPage, m_modifyPage};
    for (QWidget* page : m_pageWindows) {
        page->hide();
        // A page takes the area's rectangle, whatever size its own template has.
        page->setMinimumSize(0, 0);
        page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        page->setGeometry(area);
    }
    m_pageWindows[m_curTab]->show();
}

void CMainDlg::OnTabSelChange(int index) {
    if (index < 0 || index >= static_cast<int>(m_pageWindows.size())) {
        return;
    }
    if (index != m_curTab) {
        // The keyboard goes to the page shown: left in the page being hidden, it would move on to the
        // next field of the window (the glyph height) with its text selected.
        m_pageWindows[index]->show();
        m_pageWindows[index]->setFocus(Qt::TabFocusReason);
        m_pageWindows[m_curTab]->hide();
    }
    m_curTab = index;
}

void CMainDlg::OnOK() {}

void CMainDlg::accept() {
    OnOK();
}

void CMainDlg::reject() {
    // Escape and the close box both come here. A glyph edit not yet saved is asked about first;
    // cancelling (or a failed save) keeps the window open.
    if (m_modifyPage != nullptr && !m_modifyPage->confirmClose()) {
        return;
    }
    OnClose();
}

void CMainDlg::OnClose() {
    // Closing during a run stops it; the file it was writing is only replaced by a complete library.
    m_generationTimer.stop();
    m_run.cancelAndWait();
    QDialog::reject();
}

void CMainDlg::OnSysCommand(int commandId) {
    if ((commandId & 0xFFF0) == res::kAboutCommandId) {
        CAboutDlg about(this);
        about.exec();
    }
}

void CMainDlg::OnHeightChange() {
    QLineEdit* field = edit(kIdHeightEdit);
    int value = readFieldValue(field->text());
    if (value > kMaxGlyphDots) {
        // Runs this handler again, which stores the 64 once more.
        field->setText(QString::number(kMaxGlyphDots));
        value = kMaxGlyphDots;
    }
    m_params.setSize(m_params.width, value);
    leaveFit();
    refreshPreview();
}

void CMainDlg::OnWidthChange() {
    QLineEdit* field = edit(kIdWidthEdit);
    int value = readFieldValue(field->text());
    if (value > kMaxGlyphDots) {
        field->setText(QString::number(kMaxGlyphDots));
        value = kMaxGlyphDots;
    }
    m_params.setSize(value, m_params.height);
    refreshPreview();
}

void CMainDlg::OnYOffsetChange() {
    m_params.yOffset = readFieldValue(edit(kIdYOffsetEdit)->text());
    leaveFit();
    refreshPreview();
}

void CMainDlg::OnXOffsetChange() {
    m_params.xOffset = readFieldValue(edit(kIdXOffsetEdit)->text());
    leaveFit();
    refreshPreview();
}

void CMainDlg::OnChooseFont() {
    const int dpi = fontDpi();
    const QFont opened = fontForDialog(m_params.logFont, dpi, installedFaceFor(m_params.logFont));
    const std::optional<QFont> chosen = m_prompter.getFont(this, opened);
    if (!chosen) {
        return;
    }
    m_params.logFont = applyDialogChoice(m_params.logFont, opened, *chosen, dpi);
    leaveFit();
    showFontInfo();
    showPreview();
    scheduleClipLine();
}

void CMainDlg::OnFitGlyphs() {
    Result<FitResult> fit = [this] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        FitSettings settings{m_fitGapAction->isChecked() ? 1 : 0};
        // The glyphs it draws at the size it chooses are the library's when it is made next.
        settings.keepDrawn = true;
        auto result = fitGlyphs(m_params, settings);
        QGuiApplication::restoreOverrideCursor();
        return result;
    }();
    if (!fit) {
        m_prompter.report(this, fit.error());
        return;
    }
    const GlyphParams fitted = applyFit(m_params, *fit);
    // The fields' handlers store the offsets and refresh the preview; the fitted font (its height and
    // its clipping) is taken after them, as their changes leave any earlier fit.
    m_spinXOffset->SetPos(fitted.xOffset);
    m_spinYOffset->SetPos(fitted.yOffset);
    m_params.logFont = fitted.logFont;
    m_fitDrawn = fit->drawn;
    showFontInfo();
    refreshPreview();
}

void CMainDlg::leaveFit() {
    m_params.logFont.lfClipPrecision = LogFontW().lfClipPrecision;
    m_fitDrawn.reset();
}

void CMainDlg::showFontInfo() {
    auto* faceLabel = findControl<QLabel>(this, kIdFaceLabel);
    auto* sizeLabel = findControl<QLabel>(this, kIdSizeLabel);
    // The caption takes the first line; the face name is fitted into the lines below it, and the
    // tooltip tells the whole of it, with the font file that renders the glyphs.
    const QRect box = faceLabel->contentsRect();
    const int faceLines = std::max(1, box.height() / faceLabel->fontMetrics().lineSpacing() - 1);
    faceLabel->setWordWrap(false);
    faceLabel->setText(QStringLiteral("字体:\n") +
                       fitFaceName(QString::fromStdU16String(m_params.logFont.faceName()), faceLabel->font(),
                                   box.width(), faceLines));
    sizeLabel->setText(sizeLabelText(m_params.logFont, fontDpi()));
    const QString tip = fontToolTip(m_params.logFont, fontDpi());
    for (QLabel* label : {faceLabel, sizeLabel}) {
        label->setToolTip(tip);
        // Labels let the mouse through to the window; these two take it so that their tooltip shows
        // (a click or right-click still reaches the window, as a label does not use it).
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}

QRect CMainDlg::previewFrameRect() const {
    return findControl(this, kIdPreviewFrame)->geometry();
}

void CMainDlg::placePreview() {
    m_previewRect = quillet::placePreview(previewFrameRect(), m_params.width, m_params.height);
}

void CMainDlg::refreshPreview() {
    placePreview();
    showPreview();
    scheduleClipLine();
}

// The line samples some 1,400 glyphs, a good part of the window's start-up: the first one waits for the
// window's first paint, so that it never holds the window back from appearing.
void CMainDlg::scheduleClipLine() {
    if (!m_painted) {
        m_clipLinePending = true;
        return;
    }
    m_clipLineTimer.start();
}

void CMainDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!m_painted) {
        m_painted = true;
        if (m_clipLinePending) {
            m_clipLinePending = false;
            m_clipLineTimer.start();
        }
    }
}

void CMainDlg::updateClipLine() {
    const ClipSample sample = sampleClipping(m_rasteriser, m_params);
    // The fit is made for the ideographs; a Latin descender it still cuts is no reason to point at it.
    const std::string hint = sample.counts.ideographs > 0 ? msg::kClipFitHint : "";
    showClipLine(describeClipSample(sample, TextNames::Counted) + hint, describeClipSample(sample) + hint);
}

// The line counts the cut ASCII and punctuation characters; its tooltip, the whole report, names them.
void CMainDlg::showClipLine(const std::string& line, const std::string& whole) {
    m_clipLineTimer.stop();
    auto* label = findControl<QLabel>(this, kIdClipLabel);
    label->setText(QString::fromStdString(line));
    label->setToolTip(QString::fromStdString(whole));
}

QString CMainDlg::clipLine() const {
    return findControl<QLabel>(this, kIdClipLabel)->text();
}

const GlyphBitmap& CMainDlg::renderGlyph(char16_t code, const GlyphParams& params) {
    if (!m_glyphRendered || m_glyphRendered->first != code || m_glyphRendered->second != params) {
        m_glyphBitmap = m_rasteriser.renderGlyph(code, params);
        m_glyphRendered.emplace(code, params);
    }
    return m_glyphBitmap;
}

void CMainDlg::showPreview() {
    if (m_run.isRunning() && m_runGlyph.width() > 0) {
        // While a library is generated the preview follows it, at the run's own size.
        m_previewPane->setGlyph(m_runGlyph);
        return;
    }
    m_previewPane->setGlyph(renderGlyph(kPreviewCharacter, m_params));
}

void CMainDlg::OnGenerateLibrary() {
    if (m_run.isRunning()) {
        return;
    }
    m_params.scanMode = findControl<QRadioButton>(this, kIdHorizontalScan)->isChecked() ? 0 : 1;
    const QString initialName = QString::fromStdString(displayPath(defaultLibraryName(m_params)));
    const std::optional<QString> target =
        m_prompter.getSaveFileName(this, initialName, QString::fromUtf8(skin::kLibraryFilter));
    if (!target) {
        return;
    }
    const std::filesystem::path path(target->toStdString());
    if (!m_modifyPage->confirmLibraryReplaced(path)) {
        return;
    }
    m_btnGenerate->setEnabled(false);
    m_runGlyph = GlyphBitmap();
    m_run.start(m_params, path, m_fitDrawn);
    m_generationTimer.start();
}

void CMainDlg::OnGenerationTick() {
    const std::uint32_t done = m_run.glyphsDone();
    findControl<QLabel>(this, kIdCounterLabel)->setText(generationCounterText(done));
    m_progress->SetPosition(generationPercent(done));
    if (done > 0 && m_run.isRunning()) {
        m_runGlyph = m_rasteriser.renderGlyph(static_cast<char16_t>(done - 1), m_run.params());
        showPreview();
    }
}

void CMainDlg::OnGenerationFinished() {
    m_generationTimer.stop();
    OnGenerationTick();
    m_runGlyph = GlyphBitmap();
    m_btnGenerate->setEnabled(true);
    showPreview();
    const std::optional<Error>& error = m_run.lastError();
    if (!error) {
        // Exact now: every glyph of the library, as the command line reports it.
        showClipLine(msg::kClipOfLibrary + describeClipping(m_run.clipCounts(), TextNames::Counted),
                     msg::kClipOfLibrary + describeClipping(m_run.clipCounts()));
        m_prompter.showMessage(this, QString::fromUtf8(msg::kGenerationDone), MessageForm::TitleNoIcon);
    } else if (error->kind != ErrorKind::Cancelled) {
        // A failed run leaves no library behind, so the counter does not show glyphs as generated.
        findControl<QLabel>(this, kIdCounterLabel)->setText(generationFailedText());
        m_progress->SetPosition(0);
        m_prompter.report(this, *error);
    }
}

} // namespace quillet

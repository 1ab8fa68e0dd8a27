#include "CModifyDlg.h"

#include "BlockPicture.h"
#include "CColorLabel.h"
#include "CHoverButton.h"
#include "DialogBuilder.h"
#include "DotGridView.h"
#include "EditorMessages.h"
#include "FileIo.h"
#include "GridZoomFrame.h"
#include "Messages.h"
#include "Prompter.h"
#include "ResourceIds.h"
#include "Skin.h"
#include "UpDownControl.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

namespace quillet {

using namespace modify_ids;

namespace {

const char* const kAskToSave = "字形已修改，是否保存?";

} // namespace

CModifyDlg::CModifyDlg(Prompter& prompter, QWidget* parent, QSize fillSize)
    : QWidget(parent), m_prompter(prompter) {
    const res::DialogTemplate& dialog = *res::findDialogTemplate(res::kModifyDialog);
    const BuiltDialog built = buildDialog(
        dialog, this,
        [this](const res::ControlTemplate& c, QWidget*) { return ModifyControls::make(c, this); }, fillSize);
    m_ui = ModifyControls::bind(this);

    // The controller needs the grid's and the swatches' places once the controls stand where they
    // will stay.
    const ModifyControls::GridPlaces places = ModifyControls::gridPlaces(this, dialog, built);
    m_grid.setLayout(places.groupBox, places.greySwatch, places.blackSwatch, places.inset);
    // Under every control, as the page's own background would be.
    m_gridView = new DotGridView(m_grid, DotGridView::Scale::Page, this);
    m_gridView->setGeometry(rect());
    m_gridView->lower();

    // Every handler is bound before initialisation, which runs the code fields' and buddies' handlers
    // as it fills them.
    connect(m_ui.btnOpen, &QPushButton::clicked, this, &CModifyDlg::OnOpenLibrary);
    connect(m_ui.btnSavePicture, &QPushButton::clicked, this, &CModifyDlg::OnSaveBlockPicture);
    connect(m_ui.shiftXBuddy, &QLineEdit::textChanged, this, &CModifyDlg::OnShiftXChange);
    connect(m_ui.shiftYBuddy, &QLineEdit::textChanged, this, &CModifyDlg::OnShiftYChange);
    connect(m_ui.btnSave, &QPushButton::clicked, this, &CModifyDlg::OnSaveGlyph);
    m_addressing = std::make_unique<CodeAddressing>(
        m_ui, CodeAddressing::Page{*this, m_prompter, [this] { return confirmLeaveGlyph(); },
                                   [this](std::uint16_t code) { return loadGlyph(code); }});

    // Beyond the template: the grid takes the keyboard focus when clicked, has its own menu, and can
    // be enlarged inside its frame. Every change of the dots shows in the save button's caption.
    setFocusPolicy(Qt::ClickFocus);
    m_saveCaption = m_ui.btnSave->text();
    m_gridMenu = new GridMenu(m_document, this);
    connect(m_gridMenu, &GridMenu::commandTriggered, this, &CModifyDlg::runCommand);
    m_zoomFrame = new GridZoomFrame(m_grid, *m_gridView, this);
    for (DotGridView* view : {m_gridView, m_zoomFrame->view()}) {
        connect(view, &DotGridView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
        connect(view, &DotGridView::dotsChanged, this, &CModifyDlg::showModifiedMark);
    }
    connect(m_gridView, &DotGridView::refused, this,
            [this](const Error& error) { m_prompter.report(this, error); });
    DotGridView* zoomed = m_zoomFrame->view();
    connect(zoomed, &QWidget::customContextMenuRequested, this,
            [this, zoomed](const QPoint& at) { m_gridMenu->popup(zoomed->mapToGlobal(at)); });

    OnInitDialog();
}

CModifyDlg::~CModifyDlg() = default;

QScrollArea* CModifyDlg::zoomArea() const {
    return m_zoomFrame;
}

void CModifyDlg::OnInitDialog() {
    // The document starts with no library, an empty glyph and the 24 × 24 grid of 10-pixel cells.
    m_ui.shiftXBuddy->setText(QStringLiteral("0"));
    m_ui.shiftYBuddy->setText(QStringLiteral("0"));
    m_ui.shiftX->SetBuddy(m_ui.shiftXBuddy);
    m_ui.shiftX->SetRange(-1, 1);
    m_ui.shiftX->SetPos(0);
    m_ui.shiftY->SetBuddy(m_ui.shiftYBuddy);
    m_ui.shiftY->SetRange(-1, 1);
    m_ui.shiftY->SetPos(0);

    m_addressing->start();
}

void CModifyDlg::OnOpenLibrary() {
    if (!confirmLeaveGlyph()) {
        return;
    }
    const std::optional<QString> chosen =
        m_prompter.getOpenFileName(this, QString::fromUtf8(skin::kLibraryFilter));
    if (!chosen) {
        return;
    }
    const Result<void> opened = m_document.openLibrary(std::filesystem::path(chosen->toStdString()));
    if (!opened) {
        // The document has no library open any more; the label names none.
        m_ui.infoLabel->clear();
        m_prompter.report(this, opened.error());
        return;
    }
    m_grid.fitToGlyph();
    m_zoomFrame->applyZoom();
    showLibraryLabel();
    // The code fields keep their code: its glyph in the new library is what the grid shows, so that a
    // save writes back what was loaded from there. Unread, the grid shows the blank glyph of the open.
    if (!loadGlyph(m_addressing->currentCode())) {
        m_gridView->showGlyph();
    }
}

void CModifyDlg::showLibraryLabel() {
    if (m_document.libraryOpen()) {
        m_ui.infoLabel->setText(QString::fromUtf8(m_document.infoLabel()));
    }
}

void CModifyDlg::OnShiftXChange() {
    shiftBy(editor::ShiftAxis::X, m_ui.shiftXBuddy);
}

void CModifyDlg::OnShiftYChange() {
    shiftBy(editor::ShiftAxis::Y, m_ui.shiftYBuddy);
}

void CModifyDlg::shiftBy(editor::ShiftAxis axis, const QLineEdit* buddy) {
    const editor::ShiftOutcome outcome =
        m_document.shift(axis, editor::stepFromText(buddy->text().toStdU16String()));
    if (outcome.repaint) {
        refreshGlyph();
    }
    if (outcome.resetSteppers) {
        // Each reset that changes a buddy's text runs its handler once more with a step of 0, which
        // only repaints. A refused shift skips this, so its control stays at the end of its range.
        m_ui.shiftX->SetPos(0);
        m_ui.shiftY->SetPos(0);
    }
}

void CModifyDlg::OnSaveGlyph() {
    saveGlyph();
}

bool CModifyDlg::saveGlyph() {
    const Result<std::string> saved = m_document.saveGlyph(m_ui.characterBox->text().toStdU16String());
    if (!saved) {
        // A library changed on disk is read again before the save: the label follows it.
        showLibraryLabel();
        m_prompter.report(this, saved.error());
        return false;
    }
    showModifiedMark();
    m_prompter.showMessage(this, QString::fromUtf8(*saved), MessageForm::TitleInformation);
    return true;
}

bool CModifyDlg::confirmLibraryReplaced(const std::filesystem::path& path) {
    return !m_document.libraryOpen() || !sameFile(m_document.libraryPath(), path) || confirmLeaveGlyph();
}

bool CModifyDlg::confirmLeaveGlyph() {
    if (!hasUnsavedChanges()) {
        return true;
    }
    switch (m_prompter.askToSave(this, QString::fromUtf8(kAskToSave))) {
    case Prompter::SaveChoice::Save:
        return saveGlyph();
    case Prompter::SaveChoice::Discard:
        return true;
    case Prompter::SaveChoice::Cancel:
        break;
    }
    return false;
}

void CModifyDlg::refreshGlyph() {
    m_gridView->showGlyph();
    m_zoomFrame->view()->update();
}

void CModifyDlg::showModifiedMark() {
    m_ui.btnSave->setText(m_document.modified() ? m_saveCaption + QStringLiteral(" *") : m_saveCaption);
}

void CModifyDlg::runCommand(GridMenu::Command command) {
    if (command == GridMenu::Command::Save) {
        saveGlyph();
    } else if (m_commands.run(command, m_addressing->currentCode())) {
        refreshGlyph();
    }
}

bool CModifyDlg::loadGlyph(std::uint16_t code) {
    const Result<editor::LoadedGlyph> loaded = m_document.loadGlyph(code);
    if (!loaded) {
        m_prompter.report(this, loaded.error());
        return false;
    }
    if (loaded->resized) {
        m_grid.fitToGlyph();
        m_zoomFrame->applyZoom();
    }
    if (loaded->loaded) {
        refreshGlyph();
        showModifiedMark();
        showLibraryLabel();
        m_addressing->showLoadedCode(code);
    }
    if (!loaded->notice.empty()) {
        m_prompter.showMessage(this, QString::fromStdString(loaded->notice), MessageForm::TitleWarning);
    }
    return loaded->loaded;
}

void CModifyDlg::resizeEvent(QResizeEvent* event) {
    m_gridView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void CModifyDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_gridView->mapPress(event->position().toPoint())) {
        // Accepting the press makes the page the receiver of every move until the release, inside the
        // grid or not: the capture.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CModifyDlg::mouseMoveEvent(QMouseEvent* event) {
    m_gridView->mapDrag(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CModifyDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_gridView->mapRelease();
    }
    QWidget::mouseReleaseEvent(event);
}

void CModifyDlg::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Keys a focused field does not take come here too: the shortcuts work from anywhere on the page.
    if (const auto command = GridMenu::shortcut(QKeyCombination(modifiers, Qt::Key(event->key())))) {
        runCommand(*command);
        return;
    }
    // The rest only while the grid has the focus.
    if (!hasFocus() || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        return moveCursor(0, -1);
    case Qt::Key_Right:
        return moveCursor(0, 1);
    case Qt::Key_Up:
        return moveCursor(-1, 0);
    case Qt::Key_Down:
        return moveCursor(1, 0);
    case Qt::Key_Space:
        if (const std::optional<editor::DotChange> change = m_grid.toggleAtCursor()) {
            m_gridView->showDotChange(*change);
            m_zoomFrame->view()->update();
        }
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The walk through the text box; past its end, or without text, the next or previous code.
        if (const auto direction = event->key() == Qt::Key_PageDown ? CodeAddressing::Direction::Next
                                                                    : CodeAddressing::Direction::Previous;
            !m_addressing->walk(direction)) {
            m_addressing->step(direction);
        }
        // The walk gives the text box the focus; from the keyboard the grid keeps it.
        setFocus(Qt::OtherFocusReason);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CModifyDlg::moveCursor(int rows, int columns) {
    m_grid.moveCursor(rows, columns);
    m_zoomFrame->showCursor();
}

void CModifyDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Over the grid's frame (and the grid, wherever it reaches); elsewhere the window's own menu.
    const editor::GridPoint p{event->pos().x(), event->pos().y()};
    if (m_grid.grid().interior().containsStrictly(p) || m_grid.grid().gridRect().containsStrictly(p)) {
        m_gridMenu->popup(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

void CModifyDlg::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->modifiers().testFlag(Qt::ControlModifier) &&
        m_grid.grid().interior().containsStrictly({p.x(), p.y()}) && event->angleDelta().y() != 0) {
        m_zoomFrame->zoomBy(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void CModifyDlg::focusInEvent(QFocusEvent* event) {
    m_grid.setCursorShown(true);
    m_zoomFrame->showCursor();
    QWidget::focusInEvent(event);
}

void CModifyDlg::focusOutEvent(QFocusEvent* event) {
    m_grid.setCursorShown(false);
    m_zoomFrame->showCursor();
    QWidget::focusOutEvent(event);
}

void CModifyDlg::hideEvent(QHideEvent* event) {
    // Showing the page again paints it afresh, and only the selected swatch is framed then.
    m_grid.forgetSwatchClicks();
    QWidget::hideEvent(event);
}

// The picture of the current glyph's block (see saveBlockPicture).
void CModifyDlg::OnSaveBlockPicture() {
    if (!m_document.libraryOpen()) {
        m_prompter.showMessage(this, QString::fromUtf8(msg::kChooseLibrary), MessageForm::TitleWarning);
        return;
    }
    const std::uint16_t current = m_addressing->currentCode();
    const std::optional<QString> fileName =
        m_prompter.getSaveFileName(this, QString::fromStdString(editor::blockPictureName(current)),
                                   QStringLiteral("PNG 图片 (*.png)|*.png|所有文件 (*.*)|*.*||"));
    if (!fileName) {
        return;
    }
    const std::filesystem::path target(fileName->toStdString());
    if (auto written = editor::saveBlockPicture(m_document, current, target); !written) {
        m_prompter.report(this, written.error());
        return;
    }
    m_prompter.showMessage(this, QString::fromUtf8(msg::kSaveSucceeded), MessageForm::TitleInformation);
}

} // namespace quillet

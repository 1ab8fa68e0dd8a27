#include "CModifyDlg.h"

#include "CColorLabel.h"
#include "CHoverButton.h"
#include "ContactSheet.h"
#include "DialogBuilder.h"
#include "DotGridView.h"
#include "EtchedGroupBox.h"
#include "LibraryGlyphs.h"
#include "Messages.h"
#include "Prompter.h"
#include "ResourceIds.h"
#include "Skin.h"
#include "UpDownControl.h"

#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

namespace quillet {

using namespace modify_ids;

namespace {

editor::GridRect toGridRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

editor::GridPoint toGridPoint(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

std::u16string toU16(const QString& text) {
    return text.toStdU16String();
}

// The text box as the walk sees it: one unit per cursor position, a line break as '\n'. The raw text
// is used rather than toPlainText() so that characters such as a no-break space keep their own code.
std::u16string walkText(const QPlainTextEdit& box) {
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return toU16(text);
}

} // namespace

CModifyDlg::CModifyDlg(Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter) {
    buildDialog(*res::findDialogTemplate(res::kModifyDialog), this,
                [this](const res::ControlTemplate& c, QWidget*) { return makeControl(c); });
    bindControls();

    // The grid is anchored in the group box and the swatches are hit-tested by the page, so the
    // controller needs their places once the controls stand where they will stay.
    m_grid.setLayout(toGridRect(findControl(this, kIdGridFrame)->geometry()),
                     toGridRect(findControl(this, kIdGreySwatch)->geometry()),
                     toGridRect(findControl(this, kIdBlackSwatch)->geometry()));
    // Under every control, as the page's own background would be.
    m_gridView = new DotGridView(m_grid, this);
    m_gridView->setGeometry(rect());
    m_gridView->lower();

    // Every handler is bound before initialisation, which runs the code fields' and buddies' handlers
    // as it fills them.
    connect(m_btnOpen, &QPushButton::clicked, this, &CModifyDlg::OnOpenLibrary);
    connect(m_btnSavePicture, &QPushButton::clicked, this, &CModifyDlg::OnSaveBlockPicture);
    connect(m_unicodeMode, &QRadioButton::clicked, this, &CModifyDlg::OnUnicodeMode);
    connect(m_gb2312Mode, &QRadioButton::clicked, this, &CModifyDlg::OnGb2312Mode);
    connect(m_unicodeField, &QLineEdit::textChanged, this, &CModifyDlg::OnUnicodeCodeChange);
    connect(m_gb2312Field, &QLineEdit::textChanged, this, &CModifyDlg::OnGb2312CodeChange);
    connect(m_btnPrev, &QPushButton::clicked, this, &CModifyDlg::OnPrevChar);
    connect(m_btnNext, &QPushButton::clicked, this, &CModifyDlg::OnNextChar);
    connect(m_shiftXBuddy, &QLineEdit::textChanged, this, &CModifyDlg::OnShiftXChange);
    connect(m_shiftYBuddy, &QLineEdit::textChanged, this, &CModifyDlg::OnShiftYChange);
    connect(m_btnSave, &QPushButton::clicked, this, &CModifyDlg::OnSaveGlyph);

    OnInitDialog();
}

QWidget* CModifyDlg::makeControl(const res::ControlTemplate& c) {
    if (c.kind == res::ControlKind::GroupBox) {
        return new EtchedGroupBox(this);
    }
    switch (c.id) {
    case kIdOpen:
    case kIdSave:
    case kIdSavePicture:
    case kIdPrev:
    case kIdNext: {
        auto* button = new CHoverButton(this);
        button->setText(QString::fromUtf8(c.text));
        return button;
    }
    case kIdInputPrompt:
    case kIdInfoLabel:
    case kIdShiftXCaption:
    case kIdShiftYCaption1:
    case kIdShiftYCaption2:
    case kIdShiftYCaption3: {
        auto* label = new CColorLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const bool centred = (c.style & res::Style::Centered) != 0;
        label->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        label->setText(QString::fromUtf8(c.text));
        return label;
    }
    default:
        return nullptr;
    }
}

void CModifyDlg::bindControls() {
    m_textBox = findControl<QPlainTextEdit>(this, kIdTextBox);
    m_unicodeField = findControl<QLineEdit>(this, kIdCodeUnicode);
    m_gb2312Field = findControl<QLineEdit>(this, kIdCodeGb2312);
    m_characterBox = findControl<QLineEdit>(this, kIdCharacterBox);
    m_shiftX = findControl<UpDownControl>(this, kIdShiftX);
    m_shiftY = findControl<UpDownControl>(this, kIdShiftY);
    m_btnPrev = findControl<CHoverButton>(this, kIdPrev);
    m_btnNext = findControl<CHoverButton>(this, kIdNext);
    m_btnOpen = findControl<CHoverButton>(this, kIdOpen);
    m_btnSave = findControl<CHoverButton>(this, kIdSave);
    m_btnSavePicture = findControl<CHoverButton>(this, kIdSavePicture);
    m_shiftXBuddy = findControl<QLineEdit>(this, kIdShiftXBuddy);
    m_shiftYBuddy = findControl<QLineEdit>(this, kIdShiftYBuddy);
    m_unicodeMode = findControl<QRadioButton>(this, kIdUnicodeMode);
    m_gb2312Mode = findControl<QRadioButton>(this, kIdGb2312Mode);
    m_inputPrompt = findControl<CColorLabel>(this, kIdInputPrompt);
    m_infoLabel = findControl<CColorLabel>(this, kIdInfoLabel);
}

void CModifyDlg::OnInitDialog() {
    // The document starts with no library, empty dots and the 24 × 24 grid of 10-pixel cells.
    const struct {
        CHoverButton* button;
        skin::ButtonColors colors;
        const char* tip;
    } buttons[] = {
        {m_btnOpen, skin::kOpenLibraryButton, skin::kOpenLibraryTip},
        {m_btnSave, skin::kButton, "保存对该字符点阵信息的修改!"},
        {m_btnPrev, skin::kButton, "取上一个字符!"},
        {m_btnNext, skin::kButton, "取下一个字符!!"},
        {m_btnSavePicture, skin::kButton, "把当前字符所在的256个字符保存为PNG图片!"},
    };
    for (const auto& b : buttons) {
        b.button->SetStateColor(CHoverButton::NormalFace, b.colors.face, true);
        b.button->SetStateColor(CHoverButton::FocusFace, b.colors.focusFace, true);
        b.button->EnableFlatLook(false, true);
        b.button->SetHoverTip(QString::fromUtf8(b.tip), true);
    }

    m_shiftXBuddy->setText(QStringLiteral("0"));
    m_shiftYBuddy->setText(QStringLiteral("0"));
    m_shiftX->SetBuddy(m_shiftXBuddy);
    m_shiftX->SetRange(-1, 1);
    m_shiftX->SetPos(0);
    m_shiftY->SetBuddy(m_shiftYBuddy);
    m_shiftY->SetRange(-1, 1);
    m_shiftY->SetPos(0);

    // Both run their handlers: the character box ends up empty and, with no library, nothing loads.
    m_unicodeField->setText(QStringLiteral("0000"));
    m_gb2312Field->setText(QStringLiteral("0000"));

    // Checking the button does not click it, so both code fields stay enabled until the user picks a
    // mode.
    m_unicodeMode->setChecked(true);

    m_inputPrompt->SetForeColor(skin::kCaptionText);
    m_infoLabel->SetForeColor(skin::kLibraryLabelText);
    for (int id : {kIdShiftYCaption1, kIdShiftYCaption2, kIdShiftYCaption3, kIdShiftXCaption}) {
        findControl<CColorLabel>(this, id)->SetForeColor(skin::kCaptionText);
    }
}

void CModifyDlg::OnOpenLibrary() {
    const std::optional<QString> chosen =
        m_prompter.getOpenFileName(this, QString::fromUtf8(skin::kLibraryFilter));
    if (!chosen) {
        return;
    }
    const Result<void> opened =
        m_document.openLibrary(std::filesystem::path(QFile::encodeName(*chosen).toStdString()));
    if (!opened) {
        m_prompter.report(this, opened.error());
        return;
    }
    m_grid.fitToGlyph();
    m_gridView->showGlyph();
    m_infoLabel->setText(QString::fromUtf8(m_document.infoLabel()));
}

void CModifyDlg::OnUnicodeMode() {
    m_gb2312Field->setEnabled(false);
    m_unicodeField->setEnabled(true);
}

void CModifyDlg::OnGb2312Mode() {
    m_gb2312Field->setEnabled(true);
    m_unicodeField->setEnabled(false);
}

void CModifyDlg::OnUnicodeCodeChange() {
    showCodeField(editor::unicodeCodeChange(toU16(m_unicodeField->text())));
}

void CModifyDlg::OnGb2312CodeChange() {
    showCodeField(editor::gb2312CodeChange(toU16(m_gb2312Field->text())));
}

void CModifyDlg::showCodeField(const Result<editor::CodeField>& field) {
    if (!field) {
        m_prompter.report(this, field.error());
        return;
    }
    m_characterBox->setText(QString::fromStdU16String(field->characterBox));
    loadGlyph(field->code);
}

void CModifyDlg::OnPrevChar() {
    const std::size_t caret = static_cast<std::size_t>(m_textBox->textCursor().position());
    m_textBox->setFocus();
    showWalkStep(editor::previousCharacter(walkText(*m_textBox), caret));
}

void CModifyDlg::OnNextChar() {
    const std::size_t caret = static_cast<std::size_t>(m_textBox->textCursor().position());
    const std::u16string text = walkText(*m_textBox);
    m_textBox->setFocus();
    showWalkStep(editor::nextCharacter(text, caret));
}

void CModifyDlg::showWalkStep(const std::optional<editor::WalkStep>& step) {
    if (!step) {
        return;
    }
    QTextCursor cursor = m_textBox->textCursor();
    cursor.setPosition(static_cast<int>(step->anchor));
    cursor.setPosition(static_cast<int>(step->caret), QTextCursor::KeepAnchor);
    m_textBox->setTextCursor(cursor);
    m_textBox->ensureCursorVisible();

    m_characterBox->setText(QString(QChar(step->character)));
    loadGlyph(step->character);

    // A walk always addresses by Unicode, whichever mode button is checked. Setting the field runs its
    // handler, which loads the same glyph once more.
    m_gb2312Field->setEnabled(false);
    m_unicodeField->setEnabled(true);
    m_unicodeField->setText(QString::fromStdU16String(step->unicodeFieldText));
}

void CModifyDlg::OnShiftXChange() {
    shiftBy(editor::ShiftAxis::X, m_shiftXBuddy);
}

void CModifyDlg::OnShiftYChange() {
    shiftBy(editor::ShiftAxis::Y, m_shiftYBuddy);
}

void CModifyDlg::shiftBy(editor::ShiftAxis axis, const QLineEdit* buddy) {
    const editor::ShiftOutcome outcome = m_document.shift(axis, editor::stepFromText(toU16(buddy->text())));
    if (outcome.repaint) {
        m_gridView->showGlyph();
    }
    if (outcome.resetSteppers) {
        // Each reset that changes a buddy's text runs its handler once more with a step of 0, which
        // only repaints. A refused shift skips this, so its control stays at the end of its range.
        m_shiftX->SetPos(0);
        m_shiftY->SetPos(0);
    }
}

void CModifyDlg::OnSaveGlyph() {
    const Result<std::string> saved = m_document.saveGlyph(toU16(m_characterBox->text()));
    if (!saved) {
        m_prompter.report(this, saved.error());
        return;
    }
    m_prompter.showMessage(this, QString::fromUtf8(*saved), MessageForm::TitleWarning);
}

void CModifyDlg::loadGlyph(std::uint16_t code) {
    const Result<editor::LoadedGlyph> loaded = m_document.loadGlyph(code);
    if (!loaded) {
        m_prompter.report(this, loaded.error());
        return;
    }
    if (loaded->loaded) {
        m_gridView->showGlyph();
    }
}

void CModifyDlg::resizeEvent(QResizeEvent* event) {
    m_gridView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void CModifyDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(event);
    } else {
        QWidget::mousePressEvent(event);
    }
}

void CModifyDlg::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event);
}

void CModifyDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        OnLButtonUp(event);
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

void CModifyDlg::OnLButtonDown(QMouseEvent* event) {
    const editor::PressOutcome outcome = m_grid.press(toGridPoint(event));
    if (!outcome.swatchMarks.empty()) {
        m_gridView->update();
    }
    if (outcome.error) {
        m_prompter.report(this, *outcome.error);
    }
    if (outcome.dot) {
        m_gridView->showDotChange(*outcome.dot);
    }
    if (outcome.captureMouse || !outcome.passOn) {
        // Accepting the press makes the page the receiver of every move until the release, inside the
        // grid or not: the capture.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CModifyDlg::OnMouseMove(QMouseEvent* event) {
    if (const std::optional<editor::DotChange> change = m_grid.drag(toGridPoint(event))) {
        m_gridView->showDotChange(*change);
    }
    QWidget::mouseMoveEvent(event);
}

void CModifyDlg::OnLButtonUp(QMouseEvent* event) {
    m_grid.release();
    QWidget::mouseReleaseEvent(event);
}

void CModifyDlg::hideEvent(QHideEvent* event) {
    // Showing the page again paints it afresh, and only the selected swatch is framed then.
    m_grid.forgetSwatchClicks();
    QWidget::hideEvent(event);
}

// The 256 codes around the current glyph (U+4E00-U+4EFF for 一) as a picture: the library's glyphs four
// times their size, sixteen to a row, each with its code; the current glyph as the grid shows it, saved
// or not.
void CModifyDlg::OnSaveBlockPicture() {
    if (!m_document.libraryOpen()) {
        m_prompter.showMessage(this, QString::fromUtf8(msg::kChooseLibrary), MessageForm::TitleWarning);
        return;
    }
    const QString box = m_characterBox->text();
    const std::uint16_t current = box.isEmpty() ? 0 : box.at(0).unicode();
    const auto first = static_cast<std::uint16_t>(current & 0xFF00);
    const std::optional<QString> fileName = m_prompter.getSaveFileName(
        this, QString::asprintf("%04X-%04X.png", unsigned(first), unsigned(first + 0xFF)),
        QStringLiteral("PNG 图片 (*.png)|*.png|所有文件 (*.*)|*.*||"));
    if (!fileName) {
        return;
    }
    auto library = interchange::LibraryGlyphs::open(m_document.libraryPath());
    if (!library) {
        m_prompter.report(this, library.error());
        return;
    }
    std::vector<std::uint16_t> codes(256);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        codes[i] = static_cast<std::uint16_t>(first + i);
    }
    std::vector<interchange::SheetCell> cells;
    auto read = library->forEach(codes, [&](std::uint16_t code, const GlyphBitmap& glyph) {
        cells.push_back({code, code == current ? GlyphBitmap(m_document.width(), m_document.height(),
                                                             m_document.packDots())
                                               : glyph});
    });
    if (!read) {
        m_prompter.report(this, read.error());
        return;
    }
    const GlyphParams& params = library->params();
    if (auto written =
            interchange::saveSheetPng(std::filesystem::path(QFile::encodeName(*fileName).toStdString()),
                                      cells, params.width, params.height, 4, 16);
        !written) {
        m_prompter.report(this, written.error());
        return;
    }
    m_prompter.showMessage(this, QString::fromUtf8(msg::kSaveSucceeded), MessageForm::TitleWarning);
}

} // namespace quillet

#include "CModifyDlg.h"

#include "CColorLabel.h"
#include "CHoverButton.h"
#include "DialogBuilder.h"
#include "EtchedGroupBox.h"
#include "Prompter.h"
#include "ResourceIds.h"
#include "Skin.h"
#include "UpDownControl.h"

#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

namespace quillet {

using namespace modify_ids;

namespace {

QRect toQRect(const editor::GridRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

editor::GridRect toGridRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QColor toQColor(editor::Rgb colour) {
    return QColor(colour.red, colour.green, colour.blue);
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

MessageForm promptForm(editor::MessageForm form) {
    switch (form) {
    case editor::MessageForm::TitleWarning:
        return MessageForm::TitleWarning;
    case editor::MessageForm::TitlePlain:
        return MessageForm::TitleNoIcon;
    case editor::MessageForm::InfoError:
        return MessageForm::InfoError;
    }
    return MessageForm::TitleWarning;
}

} // namespace

CModifyDlg::CModifyDlg(Prompter& prompter, QWidget* parent) : QWidget(parent), m_prompter(prompter) {
    buildDialog(*res::findDialogTemplate(res::kModifyDialog), this,
                [this](const res::ControlTemplate& c, QWidget*) { return makeControl(c); });
    bindControls();

    // The grid is anchored in the group box and the swatches are hit-tested by the page, so the
    // document needs their places once the controls stand where they will stay.
    m_document.grid().setLayout(toGridRect(findControl(this, kIdGridFrame)->geometry()),
                                toGridRect(findControl(this, kIdGreySwatch)->geometry()),
                                toGridRect(findControl(this, kIdBlackSwatch)->geometry()));

    // Every handler is bound before initialisation, which runs the code fields' and buddies' handlers
    // as it fills them.
    connect(m_btnOpen, &QPushButton::clicked, this, &CModifyDlg::OnOpenLibrary);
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
    const editor::OpenOutcome outcome =
        m_document.openLibrary(std::filesystem::path(QFile::encodeName(*chosen).toStdString()));
    if (!outcome.opened()) {
        showMessage(*outcome.message);
        return;
    }
    update();
    m_infoLabel->setText(QString::fromUtf8(outcome.infoLabel));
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
    const editor::CodeFieldOutcome outcome = editor::unicodeCodeChange(toU16(m_unicodeField->text()));
    if (!outcome.ok()) {
        showMessage(*outcome.message);
        return;
    }
    m_characterBox->setText(QString::fromStdU16String(outcome.characterBox));
    loadGlyph(outcome.code);
}

void CModifyDlg::OnGb2312CodeChange() {
    const editor::CodeFieldOutcome outcome = editor::gb2312CodeChange(toU16(m_gb2312Field->text()));
    if (!outcome.ok()) {
        showMessage(*outcome.message);
        return;
    }
    m_characterBox->setText(QString::fromStdU16String(outcome.characterBox));
    loadGlyph(outcome.code);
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
        update();
    }
    if (outcome.resetSteppers) {
        // Each reset that changes a buddy's text runs its handler once more with a step of 0, which
        // only repaints. A refused shift skips this, so its control stays at the end of its range.
        m_shiftX->SetPos(0);
        m_shiftY->SetPos(0);
    }
}

void CModifyDlg::OnSaveGlyph() {
    const editor::SaveOutcome outcome = m_document.saveGlyph(toU16(m_characterBox->text()));
    showMessage(outcome.message);
}

void CModifyDlg::loadGlyph(std::uint16_t code) {
    const editor::LoadOutcome outcome = m_document.loadGlyph(code);
    if (outcome.message) {
        showMessage(*outcome.message);
        return;
    }
    if (outcome.repaint) {
        update();
    }
}

void CModifyDlg::showMessage(const editor::EditorMessage& message) {
    const QString text = QString::fromUtf8(message.text);
    if (message.fileError) {
        m_prompter.showFileError(this, text);
    } else {
        m_prompter.showMessage(this, text, promptForm(message.form));
    }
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
    const editor::PressOutcome outcome = m_document.press(toGridPoint(event));
    if (!outcome.swatchMarks.empty()) {
        m_clickedSwatchMarks = outcome.swatchMarks;
        update();
    }
    if (outcome.message) {
        showMessage(*outcome.message);
    }
    if (outcome.dot) {
        update(toQRect(outcome.dot->cell));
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
    if (const std::optional<editor::DotChange> change = m_document.drag(toGridPoint(event))) {
        update(toQRect(change->cell));
    }
    QWidget::mouseMoveEvent(event);
}

void CModifyDlg::OnLButtonUp(QMouseEvent* event) {
    m_document.release();
    QWidget::mouseReleaseEvent(event);
}

void CModifyDlg::hideEvent(QHideEvent* event) {
    // Showing the page again paints it afresh, and only the selected swatch is framed then.
    m_clickedSwatchMarks.clear();
    QWidget::hideEvent(event);
}

void CModifyDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const editor::GridPicture picture = m_document.paintPicture();
    paintGrid(painter, picture);
    paintDots(painter, picture);
    for (const editor::SwatchMark& mark : m_clickedSwatchMarks) {
        markSwatch(painter, mark);
    }
    markSwatch(painter, picture.swatchMark);
}

void CModifyDlg::paintGrid(QPainter& painter, const editor::GridPicture& picture) const {
    painter.fillRect(toQRect(picture.interior), toQColor(editor::kInteriorBlue));
    // A black outline one pixel wide around a white inside; the right and bottom edges stay black, the
    // top and left ones are drawn over by the first grid lines.
    const QRect grid = toQRect(picture.grid);
    painter.fillRect(grid, Qt::black);
    painter.fillRect(grid.adjusted(1, 1, -1, -1), Qt::white);
    // The lines run along one axis and stop one pixel short of their end point.
    const QColor green = toQColor(editor::kLineGreen);
    for (const editor::GridLine& line : picture.lines) {
        if (line.from.y == line.to.y) {
            painter.fillRect(QRect(line.from.x, line.from.y, line.to.x - line.from.x, 1), green);
        } else {
            painter.fillRect(QRect(line.from.x, line.from.y, 1, line.to.y - line.from.y), green);
        }
    }
}

void CModifyDlg::paintDots(QPainter& painter, const editor::GridPicture& picture) const {
    for (const editor::GridRect& cell : picture.inkCells) {
        paintCell(painter, cell, editor::kBlack);
    }
}

void CModifyDlg::paintCell(QPainter& painter, const editor::GridRect& cell, editor::Rgb colour) const {
    painter.fillRect(toQRect(cell), toQColor(colour));
}

void CModifyDlg::markSwatch(QPainter& painter, const editor::SwatchMark& mark) const {
    painter.fillRect(toQRect(mark.frame), toQColor(mark.frameColour));
    painter.fillRect(toQRect(mark.fill), toQColor(mark.fillColour));
}

} // namespace quillet

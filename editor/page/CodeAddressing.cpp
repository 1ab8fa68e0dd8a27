#include "CodeAddressing.h"

#include "CHoverButton.h"
#include "Prompter.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextCursor>

namespace quillet {

namespace {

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

CodeAddressing::CodeAddressing(const ModifyControls& ui, Page page) : m_ui(ui), m_page(std::move(page)) {
    QWidget* context = &m_page.widget;
    QObject::connect(m_ui.unicodeMode, &QRadioButton::clicked, context,
                     [this] { enableField(Field::Unicode); });
    QObject::connect(m_ui.gb2312Mode, &QRadioButton::clicked, context,
                     [this] { enableField(Field::Gb2312); });
    QObject::connect(m_ui.unicodeField, &QLineEdit::textChanged, context, [this] { OnUnicodeCodeChange(); });
    QObject::connect(m_ui.gb2312Field, &QLineEdit::textChanged, context, [this] { OnGb2312CodeChange(); });
    QObject::connect(m_ui.btnPrev, &QPushButton::clicked, context, [this] { walk(Direction::Previous); });
    QObject::connect(m_ui.btnNext, &QPushButton::clicked, context, [this] { walk(Direction::Next); });
}

void CodeAddressing::start() {
    m_ui.unicodeField->setText(QStringLiteral("0000"));
    m_ui.gb2312Field->setText(QStringLiteral("0000"));
    m_ui.gb2312Field->setToolTip(
        QStringLiteral("GB2312 编码, 按编码的字节顺序 (高字节在前) 输入: 字 为 D7D6, 啊 为 B0A1, A 为 0041"));

    // Checking the button does not click it, so both code fields stay enabled until the user picks a
    // mode.
    m_ui.unicodeMode->setChecked(true);
}

std::uint16_t CodeAddressing::currentCode() const {
    const QString text = m_ui.characterBox->text();
    return text.isEmpty() ? 0 : text.front().unicode();
}

void CodeAddressing::enableField(Field field) {
    m_ui.gb2312Field->setEnabled(field == Field::Gb2312);
    m_ui.unicodeField->setEnabled(field == Field::Unicode);
}

void CodeAddressing::OnUnicodeCodeChange() {
    showCodeField(editor::unicodeCodeChange(toU16(m_ui.unicodeField->text())));
}

void CodeAddressing::OnGb2312CodeChange() {
    // What the user types there stays as typed.
    m_typingGb2312 = true;
    showCodeField(editor::gb2312CodeChange(toU16(m_ui.gb2312Field->text())));
    m_typingGb2312 = false;
}

void CodeAddressing::showCodeField(const Result<editor::CodeField>& field) {
    if (!field) {
        m_page.prompter.report(&m_page.widget, field.error());
        return;
    }
    if (!m_page.confirmLeave()) {
        return;
    }
    m_ui.characterBox->setText(QString::fromStdU16String(field->characterBox));
    m_page.load(field->code);
}

void CodeAddressing::showLoadedCode(std::uint16_t code) {
    if (!m_typingGb2312) {
        // The glyph's GB2312 code, however it was addressed; setting it loads nothing more.
        const QSignalBlocker blocker(m_ui.gb2312Field);
        m_ui.gb2312Field->setText(QString::fromStdU16String(editor::gb2312FieldText(code)));
    }
}

bool CodeAddressing::walk(Direction direction) {
    const std::size_t caret = static_cast<std::size_t>(m_ui.textBox->textCursor().position());
    const std::u16string text = walkText(*m_ui.textBox);
    m_ui.textBox->setFocus();
    const std::optional<editor::WalkStep> step = direction == Direction::Next
                                                     ? editor::nextCharacter(text, caret)
                                                     : editor::previousCharacter(text, caret);
    if (step) {
        showWalkStep(*step);
    }
    return step.has_value();
}

void CodeAddressing::showWalkStep(const editor::WalkStep& step) {
    if (!m_page.confirmLeave()) {
        return;
    }
    QTextCursor cursor = m_ui.textBox->textCursor();
    cursor.setPosition(static_cast<int>(step.anchor));
    cursor.setPosition(static_cast<int>(step.caret), QTextCursor::KeepAnchor);
    m_ui.textBox->setTextCursor(cursor);
    m_ui.textBox->ensureCursorVisible();

    m_ui.characterBox->setText(QString(QChar(step.character)));
    m_page.load(step.character);

    // A walk always addresses by Unicode, whichever mode button is checked. Setting the field runs its
    // handler, which loads the same glyph once more.
    enableField(Field::Unicode);
    m_ui.unicodeField->setText(QString::fromStdU16String(step.unicodeFieldText));
}

void CodeAddressing::step(Direction direction) {
    const int code = currentCode() + (direction == Direction::Next ? 1 : -1);
    if (code < 0 || code > 0xFFFF || !m_page.confirmLeave()) {
        return;
    }
    m_ui.characterBox->setText(code == 0 ? QString() : QString(QChar(static_cast<char16_t>(code))));
    m_page.load(static_cast<std::uint16_t>(code));
    // Addressed by Unicode, as a walk is; the glyph is loaded already.
    const QSignalBlocker blocker(m_ui.unicodeField);
    enableField(Field::Unicode);
    m_ui.unicodeField->setText(QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')));
}

} // namespace quillet

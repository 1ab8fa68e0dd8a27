/*
 * Edits and shows plain UTF-16 text in a scroll area, laying out just the lines it has to draw or
 * measure, so the cost of a repaint follows the view and not the text. The text sits in m_text,
 * and the cursor and anchor are unit positions in it, with the selection between them. Keys,
 * mouse, clipboard and input method all end in either replaceSelection(), which edits, or a cursor
 * move, and both then scroll the cursor into view and ask for a repaint. The vertical scroll bar
 * counts lines, while m_scrollX counts pixels.
 */
#include "CLargeTextEdit.h"

#include "Utf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace quillet {

namespace {

constexpr int kMargin = 2;                 // pixels between the frame and the text
constexpr qreal kUnwrappedWidth = 1 << 22; // wider than any line we lay out: lines never wrap

// What a line looks like on screen, one unit for each unit held, so that columns on screen and in the
// text are the same numbers. Control characters become their control pictures (U+2400 + code, U+2421
// for DEL); the two separators that would end a laid-out line early show as U+2424; a surrogate half
// without its partner shows as U+FFFD.
QString displayUnits(std::u16string_view line) {
    QString shown(reinterpret_cast<const QChar*>(line.data()), static_cast<qsizetype>(line.size()));
    const qsizetype n = shown.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = shown[i].unicode();
        if (unit < 0x20 && unit != u'\t') {
            shown[i] = QChar(static_cast<char16_t>(0x2400 + unit));
        } else if (unit == 0x7F) {
            shown[i] = QChar(0x2421);
        } else if (unit == 0x2028 || unit == 0x2029) {
            shown[i] = QChar(0x2424);
        } else if (isHighSurrogate(unit)) {
            // A complete pair stays as it is, and stepping over its low half keeps the next round
            // from taking that half for a lone one.
            if (i + 1 < n && isLowSurrogate(shown[i + 1].unicode())) {
                ++i;
            } else {
                shown[i] = QChar::ReplacementCharacter;
            }
        } else if (isLowSurrogate(unit)) {
            shown[i] = QChar::ReplacementCharacter;
        }
    }
    return shown;
}

// Typed text goes in only when it is text: control characters that keys produce (Ctrl+letter, Escape,
// Backspace) are not.
bool isTypedText(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() != 0x7F; });
}

// The view borrows the string's buffer, so the string has to outlive it. A temporary passed in
// lasts until the end of the full expression, which is enough for a direct call argument but not
// for a stored view.
std::u16string_view unitsOf(const QString& text) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                               static_cast<std::size_t>(text.size()));
}

} // namespace

// Input method events reach the widget only with WA_InputMethodEnabled set. The horizontal bar is
// off because m_scrollX follows the cursor instead, and a single step of 1 means one line, as the
// vertical bar's value is a line number.
CLargeTextEdit::CLargeTextEdit(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(1);
    updateScrollRange();
}

CLargeTextEdit::~CLargeTextEdit() = default;

// Cursor and anchor return to 0 because positions in the old text may lie beyond the end of the
// new one. The scroll range is computed after the text is in place, since it depends on the line
// count.
void CLargeTextEdit::setText(std::u16string text) {
    m_text.setText(std::move(text));
    m_cursor = 0;
    m_anchor = 0;
    m_desiredX = -1;
    m_scrollX = 0;
    m_preedit.clear();
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// The scroll bar's value is the top line's index, so no separate copy of it has to be kept in
// step.
std::size_t CLargeTextEdit::firstVisibleLine() const {
    return static_cast<std::size_t>(verticalScrollBar()->value());
}

// With CursorMove::Select the anchor stays put and the selection grows or shrinks. m_desiredX is
// deliberately left alone here: vertical moves need it to survive, so callers that start a new
// horizontal position reset it themselves.
void CLargeTextEdit::setCursorPosition(std::size_t position, CursorMove move) {
    m_cursor = m_text.snapped(position);
    if (move == CursorMove::Move) {
        m_anchor = m_cursor;
    }
    ensureCursorVisible();
    viewport()->update();
}

// The cursor may lie before or after the anchor, so the range runs from the smaller to the larger.
// Returns a copy, empty when the two are equal.
std::u16string CLargeTextEdit::selectedText() const {
    const std::size_t from = std::min(m_cursor, m_anchor);
    return m_text.text().substr(from, std::max(m_cursor, m_anchor) - from);
}

// The cursor goes to the end, not the start, so the view scrolls to the last line.
void CLargeTextEdit::selectAll() {
    m_anchor = 0;
    m_cursor = m_text.size();
    ensureCursorVisible();
    viewport()->update();
}

// Without a selection the clipboard keeps what it had.
void CLargeTextEdit::copy() const {
    if (!hasSelection()) {
        return;
    }
    const std::u16string units = selectedText();
    QGuiApplication::clipboard()->setText(
        QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
}

void CLargeTextEdit::cut() {
    if (!hasSelection()) {
        return;
    }
    copy();
    replaceSelection({});
}

void CLargeTextEdit::paste() {
    const QString pasted = QGuiApplication::clipboard()->text();
    if (!pasted.isEmpty()) {
        replaceSelection(withCrLfBreaks(unitsOf(pasted)));
    }
}

// The one path by which edits from keys, clipboard, menu and input method change the text. An
// empty selection makes it an insertion and an empty argument a deletion. With the cursor at 7,
// the anchor at 3 and two units given, four units go from position 3 and both ends are set from
// position 5. The scroll range must be renewed before the cursor is brought into view, or the bar
// would clamp to the old line count.
void CLargeTextEdit::replaceSelection(std::u16string_view with) {
    const std::size_t from = std::min(m_cursor, m_anchor);
    m_text.replace(from, std::max(m_cursor, m_anchor) - from, with);
    m_cursor = m_anchor = m_text.snapped(from + with.size());
    m_desiredX = -1;
    updateScrollRange();
    ensureCursorVisible();
    viewport()->update();
}

// With no selection, the cursor steps while the anchor stays, which selects exactly the stretch to
// delete. With the cursor at 8 and a word starting at 4, PreviousWord leaves 4 to 8 selected. An
// existing selection is deleted as it is and the step is ignored.
void CLargeTextEdit::deleteStep(Step step) {
    if (!hasSelection()) {
        m_cursor = stepFrom(m_cursor, step);
    }
    replaceSelection({});
}

// Drawing and measuring both go through this layout, so a click lands on the character that was
// painted there. A negative column leaves out the composition text; otherwise that text is
// inserted at the column for display, without entering m_text. The result has one line, which
// callers read as lineAt(0).
void CLargeTextEdit::layOutLine(QTextLayout& layout, std::size_t line, int preeditColumn) const {
    layout.setText(displayUnits(m_text.line(line)));
    if (preeditColumn >= 0 && !m_preedit.isEmpty()) {
        layout.setPreeditArea(preeditColumn, m_preedit);
    }
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLineWidth(kUnwrappedWidth);
    textLine.setPosition(QPointF(0, 0));
    layout.endLayout();
}

// Never below 1, because other methods divide by it.
int CLargeTextEdit::lineHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// Counts whole rows only: a view 105 pixels high with 20-pixel lines gives 5. At least 1, so that
// paging and scrolling still advance in a very low view.
int CLargeTextEdit::rowsInView() const {
    return std::max(1, viewport()->height() / lineHeight());
}

// Measured from the start of the line's text, before the margin and m_scrollX are applied.
qreal CLargeTextEdit::cursorX(std::size_t position) const {
    const std::size_t line = m_text.lineOf(position);
    QTextLayout layout;
    layOutLine(layout, line);
    return layout.lineAt(0).cursorToX(static_cast<int>(position - m_text.lineStart(line)));
}

// The inverse of cursorRect(): with m_scrollX at 100, a click at x = 52 is 52 + 100 - 2 = 150
// pixels into the line. Points above or below the text fall on the nearest line that exists.
std::size_t CLargeTextEdit::positionAt(const QPoint& viewportPoint) const {
    // Integer division rounds toward zero, so y = -5 would give row 0. The explicit -1 picks the
    // line above the view instead.
    const long long row = viewportPoint.y() < 0 ? -1 : viewportPoint.y() / lineHeight();
    const long long lastLine = static_cast<long long>(m_text.lineCount()) - 1;
    const auto line = static_cast<std::size_t>(
        std::clamp<long long>(static_cast<long long>(firstVisibleLine()) + row, 0, lastLine));
    QTextLayout layout;
    layOutLine(layout, line);
    const int column = layout.lineAt(0).xToCursor(viewportPoint.x() + m_scrollX - kMargin);
    return m_text.snapped(m_text.lineStart(line) + static_cast<std::size_t>(std::max(0, column)));
}

// In the widget's own coordinates, hence the shift by the viewport's corner. The row is signed
// because the cursor may have been scrolled out above the view.
QRect CLargeTextEdit::cursorRect() const {
    const std::size_t line = m_text.lineOf(m_cursor);
    const long long row = static_cast<long long>(line) - static_cast<long long>(firstVisibleLine());
    const int x = qRound(cursorX(m_cursor)) + kMargin - m_scrollX;
    const QRect inViewport(x, static_cast<int>(row * lineHeight()), 1, lineHeight());
    return inViewport.translated(viewport()->geometry().topLeft());
}

// Has to run whenever the line count, the font or the view's height changes. With 25 lines and 10
// rows the range is 0 to 15, so the last line can come no higher than the bottom row; a text that
// fits gives 0 to 0.
void CLargeTextEdit::updateScrollRange() {
    const int rows = rowsInView();
    const auto lines = static_cast<long long>(m_text.lineCount());
    verticalScrollBar()->setPageStep(rows);
    verticalScrollBar()->setRange(0, static_cast<int>(std::max(0LL, lines - rows)));
}

void CLargeTextEdit::ensureCursorVisible() {
    const auto line = static_cast<long long>(m_text.lineOf(m_cursor));
    const auto top = static_cast<long long>(firstVisibleLine());
    const int rows = rowsInView();
    if (line < top) {
        verticalScrollBar()->setValue(static_cast<int>(line));
    } else if (line >= top + rows) {
        verticalScrollBar()->setValue(static_cast<int>(line - rows + 1));
    }
    const int x = qRound(cursorX(m_cursor));
    const int width = std::max(1, viewport()->width() - 2 * kMargin);
    // Horizontal scrolling jumps rather than creeps, so typing at an edge does not shift the view
    // on each key. With a width of 300 and m_scrollX at 0, x = 400 sets it to 200, placing the
    // cursor two thirds across; going back left past the edge places it one third across, or less
    // near the line's start.
    if (x < m_scrollX) {
        m_scrollX = std::max(0, x - width / 3);
    } else if (x >= m_scrollX + width) {
        m_scrollX = x - width * 2 / 3;
    }
}

void CLargeTextEdit::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Text));
    const int height = lineHeight();
    const std::size_t selFrom = std::min(m_cursor, m_anchor);
    const std::size_t selTo = std::max(m_cursor, m_anchor);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(group, QPalette::Highlight));
    selected.setForeground(palette().brush(group, QPalette::HighlightedText));

    const std::size_t first = firstVisibleLine();
    // One row beyond the whole ones covers the partly visible line at the bottom.
    const std::size_t last = std::min(m_text.lineCount(), first + static_cast<std::size_t>(rowsInView()) + 1);
    for (std::size_t line = first; line < last; ++line) {
        const std::size_t start = m_text.lineStart(line);
        const std::size_t end = m_text.lineEnd(line);
        const bool cursorLine = m_text.lineOf(m_cursor) == line;
        // Only the cursor's line gets a column, so composition text appears there and nowhere
        // else.
        const int column = cursorLine ? static_cast<int>(m_cursor - start) : -1;
        QTextLayout layout;
        layOutLine(layout, line, column);
        QList<QTextLayout::FormatRange> selections;
        // Positions are compared with the line's ends included, then clipped to the line. The
        // later from < to test drops the empty ranges this leaves when a selection merely touches
        // a line's start or end.
        if (selFrom < selTo && selFrom <= end && selTo >= start) {
            const std::size_t from = std::max(selFrom, start);
            const std::size_t to = std::min(selTo, end);
            if (from < to) {
                selections.append({static_cast<int>(from - start), static_cast<int>(to - from), selected});
            }
        }
        const QPointF origin(kMargin - m_scrollX, static_cast<qreal>((line - first) * height));
        layout.draw(&painter, origin, selections);
        // The selection must reach past the line's end, and the last line has no break to show.
        if (selFrom <= end && selTo > end && line + 1 < m_text.lineCount()) {
            // The selected line break shows as a space-wide block after the line.
            const QTextLine textLine = layout.lineAt(0);
            painter.fillRect(QRectF(origin.x() + textLine.naturalTextWidth(), origin.y(),
                                    fontMetrics().horizontalAdvance(QLatin1Char(' ')), height),
                             selected.background());
        }
        // The layout's positions include the composition text, so m_preeditCursor moves the caret
        // inside it.
        if (cursorLine && hasFocus()) {
            layout.drawCursor(&painter, origin, column + m_preeditCursor, 1);
        }
    }
}

void CLargeTextEdit::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The line height sets how many lines fit, and so the scroll range.
        updateScrollRange();
    }
}

// A new height changes the number of rows in view, and with it the scroll range.
void CLargeTextEdit::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

// Repaints the whole viewport rather than shifting pixels, so the parameters are not needed. It
// runs whenever the scroll bar's value changes.
void CLargeTextEdit::scrollContentsBy(int, int) {
    viewport()->update();
}

// Works within one line and crosses to a neighbouring one only from the line's end or start, by a
// single step. In "foo bar", NextWord from column 0 passes the boundary at 3, where a word merely
// ends, and stops at 4; PreviousWord from 7 also stops at 4.
std::size_t CLargeTextEdit::wordBoundary(std::size_t position, Step step) const {
    const std::size_t line = m_text.lineOf(position);
    const std::size_t start = m_text.lineStart(line);
    const std::u16string_view units = m_text.line(line);
    const auto column = static_cast<qsizetype>(position - start);
    if (step == Step::NextWord && column >= static_cast<qsizetype>(units.size())) {
        return m_text.nextPosition(position);
    }
    if (step == Step::PreviousWord && column == 0) {
        return m_text.previousPosition(position);
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, reinterpret_cast<const QChar*>(units.data()),
                               static_cast<qsizetype>(units.size()));
    finder.setPosition(column);
    // Stop where a word begins (or at the line's ends), as editors do for Ctrl+arrow.
    qsizetype found = column;
    do {
        found = step == Step::NextWord ? finder.toNextBoundary() : finder.toPreviousBoundary();
    } while (found > 0 && found < static_cast<qsizetype>(units.size()) &&
             !finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem));
    // The finder returns -1 when no boundary is left in that direction; the line's end or start
    // takes its place.
    if (found < 0) {
        found = step == Step::NextWord ? static_cast<qsizetype>(units.size()) : 0;
    }
    return start + static_cast<std::size_t>(found);
}

// In "foo bar", a position inside the last word, or after it at column 7, selects 4 to 7.
// Boundaries also surround runs of spaces and punctuation, so these can be selected too.
void CLargeTextEdit::selectWordAt(std::size_t position) {
    const std::size_t line = m_text.lineOf(position);
    const std::size_t start = m_text.lineStart(line);
    const std::u16string_view units = m_text.line(line);
    if (units.empty()) {
        setCursorPosition(position);
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, reinterpret_cast<const QChar*>(units.data()),
                               static_cast<qsizetype>(units.size()));
    // Held to the last unit, since at the line's end there would be no boundary ahead to find.
    const auto column =
        std::min(static_cast<qsizetype>(position - start), static_cast<qsizetype>(units.size()) - 1);
    finder.setPosition(column);
    qsizetype from = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    // toPreviousBoundary() may have moved the finder, so the forward search starts again from the
    // column.
    finder.setPosition(column);
    qsizetype to = finder.toNextBoundary();
    from = std::max<qsizetype>(from, 0);
    to = to < 0 ? static_cast<qsizetype>(units.size()) : to;
    m_anchor = start + static_cast<std::size_t>(from);
    m_cursor = start + static_cast<std::size_t>(to);
    ensureCursorVisible();
    viewport()->update();
}

// Returns the target without moving the cursor, but is not const: vertical steps may set
// m_desiredX, and page steps scroll the view.
std::size_t CLargeTextEdit::stepFrom(std::size_t position, Step step) {
    const std::size_t line = m_text.lineOf(position);
    switch (step) {
    case Step::NextChar:
        return m_text.nextPosition(position);
    case Step::PreviousChar:
        return m_text.previousPosition(position);
    case Step::NextWord:
    case Step::PreviousWord:
        return wordBoundary(position, step);
    case Step::StartOfLine:
        return m_text.lineStart(line);
    case Step::EndOfLine:
        return m_text.lineEnd(line);
    case Step::StartOfText:
        return 0;
    case Step::EndOfText:
        return m_text.size();
    case Step::NextLine:
    case Step::PreviousLine:
    case Step::NextPage:
    case Step::PreviousPage: {
        // The first vertical step records the cursor's x and the following ones reuse it, so
        // moving down through a short line and on to a long one returns to the same place across.
        // A negative value means none is recorded.
        if (m_desiredX < 0) {
            m_desiredX = cursorX(position);
        }
        const long long rows = step == Step::NextLine || step == Step::PreviousLine ? 1 : rowsInView();
        const long long sign = step == Step::NextLine || step == Step::NextPage ? 1 : -1;
        const long long target = std::clamp<long long>(static_cast<long long>(line) + sign * rows, 0,
                                                       static_cast<long long>(m_text.lineCount()) - 1);
        if (step == Step::NextPage || step == Step::PreviousPage) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() + static_cast<int>(sign * rows));
        }
        QTextLayout layout;
        layOutLine(layout, static_cast<std::size_t>(target));
        const int column = layout.lineAt(0).xToCursor(m_desiredX);
        return m_text.snapped(m_text.lineStart(static_cast<std::size_t>(target)) +
                              static_cast<std::size_t>(std::max(0, column)));
    }
    }
    return position;
}

// Returns false when no binding matches, so keyPressEvent() can try the editing keys. The first
// match in the table wins. Lines never wrap, so a block's start and end are the same as the
// line's.
bool CLargeTextEdit::handleMove(QKeyEvent* event) {
    struct Binding {
        QKeySequence::StandardKey key;
        Step step;
        CursorMove move;
    };
    static constexpr std::array kBindings{
        Binding{QKeySequence::MoveToNextChar, Step::NextChar, CursorMove::Move},
        Binding{QKeySequence::MoveToPreviousChar, Step::PreviousChar, CursorMove::Move},
        Binding{QKeySequence::MoveToNextWord, Step::NextWord, CursorMove::Move},
        Binding{QKeySequence::MoveToPreviousWord, Step::PreviousWord, CursorMove::Move},
        Binding{QKeySequence::MoveToStartOfLine, Step::StartOfLine, CursorMove::Move},
        Binding{QKeySequence::MoveToEndOfLine, Step::EndOfLine, CursorMove::Move},
        Binding{QKeySequence::MoveToStartOfBlock, Step::StartOfLine, CursorMove::Move},
        Binding{QKeySequence::MoveToEndOfBlock, Step::EndOfLine, CursorMove::Move},
        Binding{QKeySequence::MoveToNextLine, Step::NextLine, CursorMove::Move},
        Binding{QKeySequence::MoveToPreviousLine, Step::PreviousLine, CursorMove::Move},
        Binding{QKeySequence::MoveToNextPage, Step::NextPage, CursorMove::Move},
        Binding{QKeySequence::MoveToPreviousPage, Step::PreviousPage, CursorMove::Move},
        Binding{QKeySequence::MoveToStartOfDocument, Step::StartOfText, CursorMove::Move},
        Binding{QKeySequence::MoveToEndOfDocument, Step::EndOfText, CursorMove::Move},
        Binding{QKeySequence::SelectNextChar, Step::NextChar, CursorMove::Select},
        Binding{QKeySequence::SelectPreviousChar, Step::PreviousChar, CursorMove::Select},
        Binding{QKeySequence::SelectNextWord, Step::NextWord, CursorMove::Select},
        Binding{QKeySequence::SelectPreviousWord, Step::PreviousWord, CursorMove::Select},
        Binding{QKeySequence::SelectStartOfLine, Step::StartOfLine, CursorMove::Select},
        Binding{QKeySequence::SelectEndOfLine, Step::EndOfLine, CursorMove::Select},
        Binding{QKeySequence::SelectStartOfBlock, Step::StartOfLine, CursorMove::Select},
        Binding{QKeySequence::SelectEndOfBlock, Step::EndOfLine, CursorMove::Select},
        Binding{QKeySequence::SelectNextLine, Step::NextLine, CursorMove::Select},
        Binding{QKeySequence::SelectPreviousLine, Step::PreviousLine, CursorMove::Select},
        Binding{QKeySequence::SelectNextPage, Step::NextPage, CursorMove::Select},
        Binding{QKeySequence::SelectPreviousPage, Step::PreviousPage, CursorMove::Select},
        Binding{QKeySequence::SelectStartOfDocument, Step::StartOfText, CursorMove::Select},
        Binding{QKeySequence::SelectEndOfDocument, Step::EndOfText, CursorMove::Select},
    };
    for (const Binding& binding : kBindings) {
        if (event->matches(binding.key)) {
            const bool vertical = binding.step == Step::NextLine || binding.step == Step::PreviousLine ||
                                  binding.step == Step::NextPage || binding.step == Step::PreviousPage;
            // A horizontal move gives up the recorded x before stepping; vertical ones carry it
            // from key to key.
            if (!vertical) {
                m_desiredX = -1;
            }
            const std::size_t target = stepFrom(m_cursor, binding.step);
            const qreal keptX = m_desiredX;
            setCursorPosition(target, binding.move);
            m_desiredX = keptX;
            return true;
        }
    }
    return false;
}

// Order matters: cursor moves and named shortcuts are tried before plain text, so a key bound to a
// command is not typed. Keys that nothing here takes go to the base class, which decides whether
// they are accepted.
void CLargeTextEdit::keyPressEvent(QKeyEvent* event) {
    if (handleMove(event)) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Delete)) {
        deleteStep(Step::NextChar);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        deleteStep(Step::NextWord);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        deleteStep(Step::PreviousWord);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        deleteStep(Step::PreviousChar);
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        replaceSelection(u"\r\n");
    } else if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
               isTypedText(event->text())) {
        replaceSelection(unitsOf(event->text()));
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Without Shift the press sets both cursor and anchor, and this anchor is what a following drag
// extends from. With Shift the old anchor stays.
void CLargeTextEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const bool extend = event->modifiers().testFlag(Qt::ShiftModifier);
    m_desiredX = -1;
    setCursorPosition(positionAt(event->position().toPoint()),
                      extend ? CursorMove::Select : CursorMove::Move);
}

void CLargeTextEdit::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint point = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls one line per move, so a selection can grow beyond
    // the view.
    if (point.y() < 0) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (point.y() >= viewport()->height()) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    m_desiredX = -1;
    setCursorPosition(positionAt(point), CursorMove::Select);
}

// A left release has nothing to finish, because no drag state is kept: mouseMoveEvent() looks at
// the buttons held each time.
void CLargeTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
    }
}

void CLargeTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        selectWordAt(positionAt(event->position().toPoint()));
    }
}

// The menu can live on the stack because exec() returns only once it has closed, with the chosen
// action already run. What is enabled reflects the selection and clipboard at the moment of
// opening.
void CLargeTextEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* cutAction = menu.addAction(QStringLiteral("剪切(&T)"), this, &CLargeTextEdit::cut);
    QAction* copyAction = menu.addAction(QStringLiteral("复制(&C)"), this, &CLargeTextEdit::copy);
    QAction* pasteAction = menu.addAction(QStringLiteral("粘贴(&P)"), this, &CLargeTextEdit::paste);
    QAction* deleteAction =
        menu.addAction(QStringLiteral("删除(&D)"), this, [this] { replaceSelection({}); });
    menu.addSeparator();
    QAction* allAction = menu.addAction(QStringLiteral("全选(&A)"), this, &CLargeTextEdit::selectAll);
    cutAction->setEnabled(hasSelection());
    copyAction->setEnabled(hasSelection());
    deleteAction->setEnabled(hasSelection());
    pasteAction->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    allAction->setEnabled(m_text.size() > 0);
    menu.exec(event->globalPos());
}

// The caret is painted only with focus, so gaining or losing it needs a repaint.
void CLargeTextEdit::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CLargeTextEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Committed text enters m_text; the text still being composed stays in m_preedit and is merely
// painted at the cursor. The commit goes first, so that the new composition appears after it. An
// event with neither, such as a cancelled composition, leaves text and selection alone and just
// clears m_preedit.
void CLargeTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty() || !event->preeditString().isEmpty()) {
        // Composition starts by replacing the selection, as typing does.
        replaceSelection(withCrLfBreaks(unitsOf(commit)));
    }
    m_preedit = event->preeditString();
    // The caret goes to the end of the composition unless the input method names a place.
    m_preeditCursor = static_cast<int>(m_preedit.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
        }
    }
    viewport()->update();
    event->accept();
}

// The input method sees the cursor's line as the whole surrounding text, so positions are counted
// from that line's start and the units are the stored ones, not the display pictures.
QVariant CLargeTextEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    const std::size_t line = m_text.lineOf(m_cursor);
    const std::size_t start = m_text.lineStart(line);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(m_cursor - start);
    case Qt::ImAnchorPosition:
        // An anchor on another line has no place in that text, so it is reported at the cursor,
        // meaning no selection. ImCurrentSelection answers with an empty string in the same case,
        // which keeps the two consistent.
        return m_text.lineOf(m_anchor) == line ? static_cast<int>(m_anchor - start)
                                               : static_cast<int>(m_cursor - start);
    case Qt::ImSurroundingText: {
        const std::u16string_view units = m_text.line(line);
        return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
    }
    case Qt::ImCurrentSelection: {
        if (m_text.lineOf(m_anchor) != line) {
            return QString();
        }
        const std::u16string units = selectedText();
        return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
    }
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace quillet

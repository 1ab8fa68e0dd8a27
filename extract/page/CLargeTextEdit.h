#pragma once

// A multi-line edit box for texts of any size. It keeps its text as a LineText and lays out only the
// lines in view, so that the array text of a whole library (27 million units for 24 × 24 glyphs) shows
// and scrolls at once where a document-based editor would lay out every line first. Lines break at CR LF
// only and are not wrapped; the view follows the cursor sideways. Every other unit, control characters
// included, is one cursor position and is drawn as something visible (a control character as its
// control picture), so the text on screen is the text held, unit for unit.
//
// The user can select with mouse and keyboard, copy, cut, paste (line breaks arrive as CR LF), type,
// compose with an input method, and insert a line break with Enter.

#include "LineText.h"

#include <QAbstractScrollArea>

#include <cstddef>
#include <string>

class QTextLayout;

namespace quillet {

class CLargeTextEdit : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Whether a cursor move drags the selection along or drops it.
    enum class CursorMove { Move, Select };

    explicit CLargeTextEdit(QWidget* parent = nullptr);
    ~CLargeTextEdit() override;

    // Text put in by the program: the cursor goes to the start and the view to the first line.
    void setText(std::u16string text);
    void clear() { setText({}); }
    const std::u16string& text() const { return m_text.text(); }
    std::size_t lineCount() const { return m_text.lineCount(); }
    std::size_t firstVisibleLine() const;

    std::size_t cursorPosition() const { return m_cursor; }
    void setCursorPosition(std::size_t position, CursorMove move = CursorMove::Move);
    bool hasSelection() const { return m_cursor != m_anchor; }
    std::u16string selectedText() const;
    void selectAll();

    void copy() const;
    void cut();
    void paste();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

public:
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    enum class Step {
        NextChar,
        PreviousChar,
        NextWord,
        PreviousWord,
        StartOfLine,
        EndOfLine,
        NextLine,
        PreviousLine,
        NextPage,
        PreviousPage,
        StartOfText,
        EndOfText,
    };

    // Lays the line out unwrapped; with a column, the text being composed shows there.
    void layOutLine(QTextLayout& layout, std::size_t line, int preeditColumn = -1) const;
    int lineHeight() const;
    int rowsInView() const;
    qreal cursorX(std::size_t position) const;
    std::size_t positionAt(const QPoint& viewportPoint) const;
    QRect cursorRect() const;

    bool handleMove(QKeyEvent* event);
    std::size_t stepFrom(std::size_t position, Step step);
    std::size_t wordBoundary(std::size_t position, Step step) const;
    void selectWordAt(std::size_t position);

    // Replaces the selection (or inserts at the cursor) with units typed or pasted by the user.
    void replaceSelection(std::u16string_view with);
    void deleteStep(Step step);

    void updateScrollRange();
    void ensureCursorVisible();

    LineText m_text;
    std::size_t m_cursor = 0;
    std::size_t m_anchor = 0;
    qreal m_desiredX = -1; // where up and down moves aim, kept across lines of different length
    int m_scrollX = 0;     // pixels scrolled sideways to keep the cursor in view
    QString m_preedit;     // text an input method is composing at the cursor
    int m_preeditCursor = 0;
};

} // namespace quillet

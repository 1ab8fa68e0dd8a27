/*
 * Wraps text by letting QTextLayout choose the breaks, one paragraph at a time, then joins the
 * resulting lines with newlines.
 */
#include "TipText.h"

#include <QFont>
#include <QStringList>
#include <QTextLayout>

namespace quillet {

QString wrapTipText(const QString& text, const QFont& font, int maxWidth) {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            // Keeps a blank line in the text as a blank line in the result.
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how many characters this line takes, so it must be set before
            // textLength() is read and the next line created.
            line.setLineWidth(maxWidth);
            // The break falls after the space that ended the line; the space itself is not shown.
            QString shown = paragraph.mid(line.textStart(), line.textLength());
            while (!shown.isEmpty() && shown.back().isSpace()) {
                shown.chop(1);
            }
            lines << shown;
        }
        layout.endLayout();
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quillet

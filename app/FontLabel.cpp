/*
 * Builds the text shown for a font. fitFaceName lets a QTextLayout choose the line breaks and
 * QFontMetrics shorten the last line. fontToolTip joins the face name, the result of
 * fontStyleText, the size from labelPointSize and the outcome of mapFont, whose error message
 * stands in when no font is mapped. No state is kept between calls.
 */
#include "FontLabel.h"

#include "FontDialogMapping.h"
#include "FontMapper.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>

#include <cstdlib>

namespace quillet {

namespace {

// The weight a LOGFONTW asks for when it names none.
constexpr int kNormalWeight = 400;
// From this weight on a face counts as bold, as the font dialogs count it.
constexpr int kBoldWeight = 600;

} // namespace

QString fitFaceName(const QString& face, const QFont& font, int width, int maxLines) {
    if (face.isEmpty() || width <= 0 || maxLines <= 0) {
        return QString();
    }
    const QFontMetrics metrics(font);
    QTextLayout layout(face, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before textLength is
        // read or the next line is created.
        line.setLineWidth(width);
        // With maxLines 2, the first line is stored whole; the second finds one line stored and
        // takes everything from its start. With maxLines 1 this happens at once.
        if (static_cast<int>(lines.size()) == maxLines - 1) {
            // The last line takes the rest, cut with an ellipsis if it is still too long.
            lines.append(metrics.elidedText(face.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(face.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

QString fontStyleText(const LogFontW& logFont) {
    // A weight of 0 or less counts as 400, so it reads "常规 (400)" when not italic.
    const int weight = logFont.lfWeight > 0 ? logFont.lfWeight : kNormalWeight;
    const bool bold = weight >= kBoldWeight;
    const bool italic = logFont.lfItalic != 0;
    QString name = bold && italic ? QStringLiteral("粗斜体")
                   : bold         ? QStringLiteral("粗体")
                   : italic       ? QStringLiteral("斜体")
                                  : QStringLiteral("常规");
    return QStringLiteral("%1 (%2)").arg(name).arg(weight);
}

QString fontToolTip(const LogFontW& logFont, int dpi) {
    QStringList lines;
    lines.append(QStringLiteral("字体: ") + QString::fromStdU16String(logFont.faceName()));
    lines.append(QStringLiteral("样式: ") + fontStyleText(logFont));
    // lfHeight may be negative; widening it before abs keeps even the lowest 32-bit value
    // representable.
    lines.append(QStringLiteral("大小: %1 磅 (%2 像素)")
                     .arg(labelPointSize(logFont, dpi))
                     .arg(std::abs(static_cast<long long>(logFont.lfHeight))));
    const Result<FontChoice> choice = mapFont(logFont);
    lines.append(QStringLiteral("字体文件: ") +
                 QString::fromStdString(choice ? describeFontChoice(*choice) : choice.error().message));
    return lines.join(QLatin1Char('\n'));
}

} // namespace quillet

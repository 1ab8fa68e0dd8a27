#include "FontDialogMapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quillet {

QFont fontForDialog(const LogFontW& logFont, int dpi) {
    QFont font;
    const std::u16string face = logFont.faceName();
    font.setFamily(QString::fromStdU16String(face));
    const double pixels = std::abs(static_cast<double>(logFont.lfHeight));
    if (pixels > 0) {
        font.setPointSizeF(pixels * kPointsPerInch / usableDpi(dpi));
    }
    font.setWeight(logFont.lfWeight > 0 ? static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000))
                                        : QFont::Normal);
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

LogFontW logFontFromDialog(const QFont& font, int dpi) {
    LogFontW logFont;
    logFont.setFaceName(font.family().toStdU16String());
    double points = font.pointSizeF();
    if (points <= 0) {
        // A font sized in pixels has no point size; the pixel size is the character height already.
        logFont.lfHeight = -std::max(0, font.pixelSize());
    } else {
        logFont.lfHeight = -static_cast<std::int32_t>(std::lround(points * usableDpi(dpi) / kPointsPerInch));
    }
    logFont.lfWeight = font.weight();
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    return logFont;
}

int labelPointSize(const LogFontW& logFont, int dpi) {
    const long long pixels = std::llabs(static_cast<long long>(logFont.lfHeight));
    return static_cast<int>(pixels * kPointsPerInch / usableDpi(dpi) + 1);
}

QString faceLabelText(const LogFontW& logFont) {
    return QStringLiteral("字体:\n") + QString::fromStdU16String(logFont.faceName());
}

QString sizeLabelText(const LogFontW& logFont, int dpi) {
    return QStringLiteral("大小:\n%1").arg(labelPointSize(logFont, dpi));
}

} // namespace quillet

/*
 * Carries a LogFontW through the font dialog and back. The face found by installedFaceFor goes
 * into fontForDialog, and the resulting QFont serves twice: the dialog opens on it, and
 * applyDialogChoice later compares the answer with it to tell which properties changed. Both calls
 * therefore need the same opened font and the same dpi. The functions keep no state between calls.
 */
#include "FontDialogMapping.h"

#include "FontMapper.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quillet {

DialogFace installedFaceFor(const LogFontW& logFont) {
    const Result<FontChoice> choice = mapFont(logFont);
    if (!choice) {
        return {};
    }
    const FaceNames names = listedFaceNames(*choice);
    // With no listed names, the mapper's own family still serves, with an empty style.
    if (names.family.empty()) {
        return {QString::fromStdString(choice->family), {}};
    }
    return {QString::fromStdString(names.family), QString::fromStdString(names.style)};
}

QFont fontForDialog(const LogFontW& logFont, int dpi, const DialogFace& face) {
    QFont font;
    const double pixels = std::abs(static_cast<double>(logFont.lfHeight));
    const double points = pixels * kPointsPerInch / usableDpi(dpi);
    if (!face.family.isEmpty() && QFontDatabase::styles(face.family).contains(face.style)) {
        // What the dialog makes of this face: it builds its answer the same way.
        const int wholePoints = pixels > 0 ? labelPointSize(logFont, dpi) : font.pointSize();
        font = QFontDatabase::font(face.family, face.style, wholePoints);
        font.setStyleName(face.style);
    } else {
        font.setFamily(face.family.isEmpty() ? QString::fromStdU16String(logFont.faceName()) : face.family);
        font.setWeight(logFont.lfWeight > 0
                           ? static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000))
                           : QFont::Normal);
        font.setItalic(logFont.lfItalic != 0);
    }
    // A height of 0 keeps QFont's default size. Otherwise the exact size replaces the whole points
    // used for the lookup: 22 pixels at 96 dpi are 16.5 points.
    if (pixels > 0) {
        font.setPointSizeF(points);
    }
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

LogFontW applyDialogChoice(const LogFontW& logFont, const QFont& opened, const QFont& chosen, int dpi) {
    const LogFontW converted = logFontFromDialog(chosen, dpi);
    // Starting from a copy keeps the fields the dialog knows nothing about, such as the clipping
    // precision a glyph fit sets.
    LogFontW result = logFont;
    if (chosen.family().compare(opened.family(), Qt::CaseInsensitive) != 0) {
        result.setFaceName(converted.faceName());
    }
    // A font sized in pixels reports −1 points, so both sizes must be positive before they can
    // count as equal. Without the rounding, an untouched height could drift: −22 at 96 dpi opens
    // as 16.5 points, the dialog answers 17, and converting that would give −23.
    const bool sameSize = chosen.pointSizeF() > 0 && opened.pointSizeF() > 0 &&
                          std::lround(chosen.pointSizeF()) == std::lround(opened.pointSizeF());
    if (!sameSize) {
        result.lfHeight = converted.lfHeight;
    }
    if (chosen.weight() != opened.weight()) {
        result.lfWeight = converted.lfWeight;
    }
    if (chosen.italic() != opened.italic()) {
        result.lfItalic = converted.lfItalic;
    }
    if (chosen.underline() != opened.underline()) {
        result.lfUnderline = converted.lfUnderline;
    }
    if (chosen.strikeOut() != opened.strikeOut()) {
        result.lfStrikeOut = converted.lfStrikeOut;
    }
    return result;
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
    // Widened to 64 bits before the sign is dropped, because the lowest 32-bit height has no
    // positive 32-bit counterpart.
    const long long pixels = std::llabs(static_cast<long long>(logFont.lfHeight));
    return static_cast<int>(std::max<std::int64_t>(1, pointsForPixels(pixels, dpi)));
}

QString faceLabelText(const LogFontW& logFont) {
    return QStringLiteral("字体:\n") + QString::fromStdU16String(logFont.faceName());
}

QString sizeLabelText(const LogFontW& logFont, int dpi) {
    return QStringLiteral("大小:\n%1").arg(labelPointSize(logFont, dpi));
}

} // namespace quillet

/*
 * Reads a number from field text with saturation and formats the counter label's texts.
 */
#include "ParamFields.h"

#include <climits>

namespace quillet {

int readFieldValue(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // The white space atoi skips: space, \t, \n, \v, \f, \r.
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Clamping after each digit to 2147483648, the magnitude of INT_MIN, keeps the next
        // multiplication by 10 in range however long the text is. "-2147483649" thus gives
        // INT_MIN, and the same digits without the sign give INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        return static_cast<int>(-value);
    }
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

QString generationCounterText(unsigned glyphsDone) {
    return QStringLiteral("矢量字库生成(%1)").arg(glyphsDone);
}

QString generationFailedText() {
    return QStringLiteral("矢量字库生成失败");
}

} // namespace quillet

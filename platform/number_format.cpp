/*
 * Formats numbers as fixed-width text with the locale's decimal separator, and reads numbers a
 * user typed in either the locale's form or the C form.
 */
#include "platform/number_format.h"

#include <cmath>

QString FormatFixed(double value, int decimals, int width, const QLocale& locale)
{
    // The text comes out with a '.' point, swapped next for the locale's, e.g. 3.14159 with 2
    // decimals reads "3,14" where the point is a comma.
    QString s = QString::asprintf("%.*f", decimals, value);
    const QString point = locale.decimalPoint();
    if (point != QLatin1String(".")) s.replace(QLatin1Char('.'), point);
    // Padding only right-aligns; text longer than width is not cut.
    if (s.size() < width) s = QString(width - s.size(), QLatin1Char(' ')) + s;
    return s;
}

QString FormatInt(long long value, int width)
{
    return QString::asprintf("%*lld", width, value);
}

bool ParseUserNumber(const QString& text, double& value, const QLocale& locale)
{
    const QString t = text.trimmed();
    bool ok = false;
    const double v = locale.toDouble(t, &ok);
    if (ok && std::isfinite(v)) {
        value = v;
        return true;
    }
    // A fallback, so "2.5" still reads in a comma locale; on failure `value` is left untouched.
    const double c = QLocale::c().toDouble(t, &ok);
    if (ok && std::isfinite(c)) {
        value = c;
        return true;
    }
    return false;
}

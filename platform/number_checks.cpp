/*
 * Builds the text of number refusals from a range and fills array indices into field names;
 * CheckNumber is the one-value form of the header's range test.
 */
#include "platform/number_checks.h"

QString RangeText(NumberRange range)
{
    const QString span = QStringLiteral("a finite value from %1 to %2").arg(range.min).arg(range.max);
    // With zeroAllowed the span gets the prefix, e.g. {1, 1e8, true} reads "0 or a finite value
    // from 1 to 1e+08".
    return range.zeroAllowed ? QStringLiteral("0 or ") + span : span;
}

Status CheckNumber(const QString& where, const QString& field, double value, NumberRange range)
{
    if (InRange(value, range)) return {};
    return NumberRefusal(where, field, value, range);
}

Status NumberRefusal(const QString& where, const QString& field, double value, NumberRange range)
{
    return Failure(QStringLiteral("%1: %2 is %3, %4 expected").arg(where, field).arg(value).arg(RangeText(range)));
}

QString FieldName::toString() const
{
    QString out = QString::fromLatin1(text);
    // Each arg fills the lowest-numbered marker still in the text, so {"a[%1][%2]", 3, 4} reads
    // "a[3][4]".
    if (i >= 0) out = out.arg(i);
    if (j >= 0) out = out.arg(j);
    return out;
}

#pragma once
// The one meaning of "finite and within range" for numbers read from files or typed by
// a user, and how a refusal reads:
//   "<where>: <field> is <value>, a finite value from <min> to <max> expected"
// A range may also allow exactly 0 (a size that was never set) while refusing the tiny
// values between 0 and its minimum, which would turn a division into an overflow.

#include "platform/result.h"

#include <QString>

#include <cmath>

struct NumberRange {
    double min;
    double max;
    bool zeroAllowed = false;
};

inline bool InRange(double value, NumberRange range)
{
    return std::isfinite(value) && ((range.zeroAllowed && value == 0) || (value >= range.min && value <= range.max));
}
// A Single field is compared in Single precision: 0.01 stored as a Single (0.0099999998)
// is the 0.01 its writer meant.
inline bool InRange(float value, NumberRange range)
{
    return std::isfinite(value) && ((range.zeroAllowed && value == 0) ||
                                    (value >= static_cast<float>(range.min) && value <= static_cast<float>(range.max)));
}
inline bool InRange(int value, NumberRange range)
{
    return InRange(static_cast<double>(value), range);
}

// "a finite value from 0.01 to 100" or "0 or a finite value from 1 to 1e+08".
QString RangeText(NumberRange range);

// Success when InRange, else the refusal above.
Status CheckNumber(const QString& where, const QString& field, double value, NumberRange range);
// The refusal above, unconditionally.
Status NumberRefusal(const QString& where, const QString& field, double value, NumberRange range);

// The name of a field, with up to two array indices filled into %1 and %2 only when a
// message needs it: {"ci64[%1].Lab.X", 17} reads "ci64[17].Lab.X".
struct FieldName {
    const char* text;
    int i = -1;
    int j = -1;
    QString toString() const;
};

// Finds the first field out of range among those `visit` reports. `visit(f)` calls
// f(FieldName, value, NumberRange) for each field; the fast pass builds no text.
template <typename Visit> Status CheckNumbers(const QString& where, const QString& prefix, Visit visit)
{
    bool ok = true;
    visit([&](const FieldName&, auto value, NumberRange range) { ok = ok && InRange(value, range); });
    if (ok) return {};
    Status first;
    visit([&](const FieldName& field, auto value, NumberRange range) {
        if (first.ok() && !InRange(value, range))
            first = NumberRefusal(where, prefix + field.toString(), double(value), range);
    });
    return first;
}

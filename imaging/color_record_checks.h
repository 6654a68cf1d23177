#pragma once
// The numbers of a colour description that readers of files check before trusting them:
// the Lab values of every sample (the reserved HSL values are never read).

#include "imaging/color_records.h"
#include "platform/number_checks.h"

// L* is 0..100 and a*, b* stay within about +-128; a wide margin keeps files written
// elsewhere loading while refusing what would overflow a difference.
inline constexpr NumberRange kLabRange{-1000, 1000};

template <typename Info, typename F> void VisitColorInfoNumbers(Info& info, F&& f)
{
    const auto lab = [&](auto& v, const char* x, const char* y, const char* z, const char* w, int i) {
        f(FieldName{x, i}, v.X, kLabRange);
        f(FieldName{y, i}, v.Y, kLabRange);
        f(FieldName{z, i}, v.Z, kLabRange);
        f(FieldName{w, i}, v.W, kLabRange);
    };
    lab(info.ci1.Lab, "ci1.Lab.X", "ci1.Lab.Y", "ci1.Lab.Z", "ci1.Lab.W", -1);
    for (int i = 0; i < 4; ++i)
        lab(info.ci4[i].Lab, "ci4[%1].Lab.X", "ci4[%1].Lab.Y", "ci4[%1].Lab.Z", "ci4[%1].Lab.W", i);
    for (int i = 0; i < 64; ++i)
        lab(info.ci64[i].Lab, "ci64[%1].Lab.X", "ci64[%1].Lab.Y", "ci64[%1].Lab.Z", "ci64[%1].Lab.W", i);
}

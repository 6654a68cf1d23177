/*
 * Runs the record visitors through CheckNumbers to build a message naming the failing field, and
 * through a quiet pass that only answers whether a cell is in range.
 */
#include "engine/project_checks.h"

#include "imaging/color_record_checks.h"

Status CheckPatternNumbers(const QString& where, const TpatternCfg& pattern, const QString& prefix)
{
    return CheckNumbers(where, prefix, [&](auto&& f) { VisitPatternNumbers(pattern, f); });
}

bool CellNumbersInRange(const TCell& cell)
{
    bool ok = true;
    // Once a field fails, && skips InRange for the rest, though the visitors still walk every
    // field.
    const auto f = [&](const FieldName&, auto value, NumberRange range) { ok = ok && InRange(value, range); };
    VisitCellNumbers(cell, f);
    VisitColorInfoNumbers(cell.ICinfo, f);
    return ok;
}

Status CheckCellNumbers(const QString& where, const QString& cellName, const TCell& cell)
{
    if (Status st = CheckNumbers(where, cellName + QLatin1Char(' '), [&](auto&& f) { VisitCellNumbers(cell, f); }); !st)
        return st;
    return CheckNumbers(where, cellName + QStringLiteral(" ICinfo."),
                        [&](auto&& f) { VisitColorInfoNumbers(cell.ICinfo, f); });
}

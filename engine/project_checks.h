#pragma once
// The numbers of the project and pattern records that readers check before trusting a
// file: every floating-point field that drawing, sizing or search uses must be finite
// and within the range given here (SECURITY.md lists them). The visitors are the list:
// they call f(FieldName, field, NumberRange) for each checked field (the field by
// reference, const or not as the record passed), and the fuzzer uses them too to aim its
// mutations.

#include "engine/pattern_records.h"
#include "engine/project_records.h"
#include "platform/number_checks.h"

// Positions in layout or canvas units: far beyond any mosaic of 100 x 100 cells of the
// largest size, close enough that products of two stay finite.
inline constexpr NumberRange kCoordinateRange{-1e8, 1e8};
inline constexpr NumberRange kAngleRange{-1e4, 1e4}; // radians
// Sizes that divide: 0 (never set) or large enough that a quotient stays finite.
inline constexpr NumberRange kRealSizeRange{1e-3, 1e7, true};
inline constexpr NumberRange kCellPixelRange{1e-3, 1e6, true};
inline constexpr NumberRange kMosaicPixelRange{1, 1e8, true};
inline constexpr NumberRange kGapRange{0, 1e7};
inline constexpr NumberRange kScaleRange{1e-6, 1e6, true};
inline constexpr NumberRange kPpiRange{1, 1e5, true};
inline constexpr NumberRange kPatternScaleRange{0.01, 100};
inline constexpr NumberRange kPatternOffsetRange{-100, 100};
inline constexpr NumberRange kFractionRange{0, 1};

template <typename Cfg, typename F> void VisitProjectCfgNumbers(Cfg& c, F&& f)
{
    f(FieldName{"Rstart"}, c.Rstart, kCoordinateRange);
    f(FieldName{"Rinc"}, c.Rinc, kCoordinateRange);
    f(FieldName{"CellSpace"}, c.CellSpace, kCoordinateRange);
    f(FieldName{"RotateStart"}, c.RotateStart, kAngleRange);
    f(FieldName{"RotateStep"}, c.RotateStep, kAngleRange);
    f(FieldName{"SrcColorEnhance"}, c.SrcColorEnhance, NumberRange{0, 100});
    f(FieldName{"CellWdf"}, c.CellWdf, kRealSizeRange);
    f(FieldName{"CellHtf"}, c.CellHtf, kRealSizeRange);
    f(FieldName{"CellgapwdF"}, c.CellgapwdF, kGapRange);
    f(FieldName{"CellgaphtF"}, c.CellgaphtF, kGapRange);
    f(FieldName{"MaxCellgapwd"}, c.MaxCellgapwd, kGapRange);
    f(FieldName{"MaxCellgapht"}, c.MaxCellgapht, kGapRange);
    f(FieldName{"FullWidthF"}, c.FullWidthF, kRealSizeRange);
    f(FieldName{"FullHeightF"}, c.FullHeightF, kRealSizeRange);
    f(FieldName{"CanvasPPI"}, c.CanvasPPI, kPpiRange);
    f(FieldName{"CellWdPx"}, c.CellWdPx, kCellPixelRange);
    f(FieldName{"CellHtPx"}, c.CellHtPx, kCellPixelRange);
    f(FieldName{"CellgapwdPX"}, c.CellgapwdPX, kGapRange);
    f(FieldName{"cellgapHtpx"}, c.cellgapHtpx, kGapRange);
    f(FieldName{"FullWidthPX"}, c.FullWidthPX, kMosaicPixelRange);
    f(FieldName{"FullHeightpx"}, c.FullHeightpx, kMosaicPixelRange);
    f(FieldName{"PreviewScale"}, c.PreviewScale, kScaleRange);
    f(FieldName{"CellPlanScale"}, c.CellPlanScale, kScaleRange);
    f(FieldName{"WidthPx"}, c.WidthPx, kMosaicPixelRange);
    f(FieldName{"HeightPx"}, c.HeightPx, kMosaicPixelRange);
    f(FieldName{"CanvasScale"}, c.CanvasScale, kScaleRange);
}

template <typename Options, typename F> void VisitOptionsNumbers(Options& o, F&& f)
{
    f(FieldName{"WeightL"}, o.WeightL, NumberRange{0, 100});
    f(FieldName{"WeightC"}, o.WeightC, NumberRange{0, 100});
    f(FieldName{"DitherLevel"}, o.DitherLevel, kFractionRange);
    f(FieldName{"AlphaBlend"}, o.AlphaBlend, kFractionRange);
    f(FieldName{"ColorAdjust"}, o.ColorAdjust, kFractionRange);
}

// The pattern's own pitch factors and the elements of its first rows x columns group
// (the counts clamped to 1..8; the pattern reader refuses others before this).
template <typename Pattern, typename F> void VisitPatternNumbers(Pattern& p, F&& f)
{
    f(FieldName{"Hscale"}, p.Hscale, kPatternScaleRange);
    f(FieldName{"Vscale"}, p.Vscale, kPatternScaleRange);
    const int rows = p.VertGroupCount < 1                  ? 1
                     : p.VertGroupCount > kPatternGroupMax ? kPatternGroupMax
                                                           : p.VertGroupCount;
    const int cols = p.HorzGroupCount < 1                  ? 1
                     : p.HorzGroupCount > kPatternGroupMax ? kPatternGroupMax
                                                           : p.HorzGroupCount;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto& e = p.CellGroup[r][c];
            f(FieldName{"CellGroup[%1][%2].Rotate", r, c}, e.Rotate, kAngleRange);
            f(FieldName{"CellGroup[%1][%2].Hscale", r, c}, e.Hscale, kPatternScaleRange);
            f(FieldName{"CellGroup[%1][%2].Vscale", r, c}, e.Vscale, kPatternScaleRange);
            f(FieldName{"CellGroup[%1][%2].Hoffset", r, c}, e.Hoffset, kPatternOffsetRange);
            f(FieldName{"CellGroup[%1][%2].Voffset", r, c}, e.Voffset, kPatternOffsetRange);
        }
}

template <typename Cell, typename F> void VisitCellNumbers(Cell& c, F&& f)
{
    const auto rect = [&](auto& r, const char* l, const char* t, const char* rr, const char* b) {
        f(FieldName{l}, r.Left, kCoordinateRange);
        f(FieldName{t}, r.Top, kCoordinateRange);
        f(FieldName{rr}, r.Right, kCoordinateRange);
        f(FieldName{b}, r.Bottom, kCoordinateRange);
    };
    rect(c.CellRectReal, "CellRectReal.Left", "CellRectReal.Top", "CellRectReal.Right", "CellRectReal.Bottom");
    rect(c.CellRect, "CellRect.Left", "CellRect.Top", "CellRect.Right", "CellRect.Bottom");
    f(FieldName{"CellCenterReal.X"}, c.CellCenterReal.X, kCoordinateRange);
    f(FieldName{"CellCenterReal.Y"}, c.CellCenterReal.Y, kCoordinateRange);
    for (int i = 0; i < 11; ++i) {
        f(FieldName{"CellPolyReal.pt[%1].X", i}, c.CellPolyReal.pt[i].X, kCoordinateRange);
        f(FieldName{"CellPolyReal.pt[%1].Y", i}, c.CellPolyReal.pt[i].Y, kCoordinateRange);
    }
    f(FieldName{"Rotate"}, c.Rotate, kAngleRange);
}

// All numbers of a project file's records, the laid-out grid cells (rows 0..Vcc-1,
// columns 0..Hcc-1, counts already checked) and the add-on cells 0..AddonTilesCount-1;
// `cellAt(y, x)` and `addonAt(i)` give the cells as stored in the file. The spare row
// Vcc is stored back unread and not checked. `where` names the file.
template <typename CellAt, typename AddonAt>
Status CheckProjectNumbers(const QString& where, const TprojectCFG& cfg, const TpatternCfg& pattern,
                           const TmosaicOptions& options, CellAt cellAt, AddonAt addonAt);

// The numbers of one pattern (a ".pat" file, or a project's pattern with the prefix
// "patterncfg.").
Status CheckPatternNumbers(const QString& where, const TpatternCfg& pattern, const QString& prefix = {});

// The numbers of one cell, its colour description included; `cellName` is
// "cell (row 2, column 5)" or "add-on cell 7".
Status CheckCellNumbers(const QString& where, const QString& cellName, const TCell& cell);
bool CellNumbersInRange(const TCell& cell);

template <typename CellAt, typename AddonAt>
Status CheckProjectNumbers(const QString& where, const TprojectCFG& cfg, const TpatternCfg& pattern,
                           const TmosaicOptions& options, CellAt cellAt, AddonAt addonAt)
{
    if (Status st = CheckNumbers(where, {}, [&](auto&& f) { VisitProjectCfgNumbers(cfg, f); }); !st) return st;
    if (Status st = CheckPatternNumbers(where, pattern, QStringLiteral("patterncfg.")); !st) return st;
    if (Status st = CheckNumbers(where, {}, [&](auto&& f) { VisitOptionsNumbers(options, f); }); !st) return st;
    for (int y = 0; y < cfg.Vcc; ++y)
        for (int x = 0; x < cfg.Hcc; ++x)
            if (const TCell cell = cellAt(y, x); !CellNumbersInRange(cell))
                return CheckCellNumbers(where, QStringLiteral("cell (row %1, column %2)").arg(y).arg(x), cell);
    for (int i = 0; i < cfg.AddonTilesCount; ++i)
        if (const TCell cell = addonAt(i); !CellNumbersInRange(cell))
            return CheckCellNumbers(where, QStringLiteral("add-on cell %1").arg(i), cell);
    return {};
}

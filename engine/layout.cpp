// Cell layout (the patterned grid and the concentric rings) and hit-testing.

#include "engine/project.h"

#include "engine/grid_bounds.h"
#include "engine/patterns.h"
#include "engine/workspace.h"
#include "imaging/shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

TPointF rectCentre(const TRectF& r)
{
    return TPointF{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Half-open: a point on the right or bottom edge falls outside, so a point on an edge shared by
// two cells hits only one of them.
bool containsPoint(const TRectF& r, float px, float py)
{
    return px >= r.Left && px < r.Right && py >= r.Top && py < r.Bottom;
}

double distance(float px, float py, TPointF c)
{
    const double dx = static_cast<double>(px) - c.X, dy = static_cast<double>(py) - c.Y;
    return std::sqrt(dx * dx + dy * dy);
}

// Clears the cell's tile (-1 means none) and enables it; shape and geometry are set by the caller.
void markLaidOut(TCell& c)
{
    c.NewTypeCell = 1;
    c.TileID = -1;
    c.enable = 1;
    c.SplitLevel = 0;
    c.PriLevel = kPriorityNormal;
}

// Starting best distance; any real hit nearer than this replaces it.
constexpr double kNoHit = 100000000.0;

} // namespace

// Scales every edge by the same factor: {1, 2, 3, 4} times 2 gives {2, 4, 6, 8}.
TRectF ScaleRect(const TRectF& rect, double factor)
{
    return TRectF{static_cast<float>(rect.Left * factor), static_cast<float>(rect.Top * factor),
                  static_cast<float>(rect.Right * factor), static_cast<float>(rect.Bottom * factor)};
}

// Empties and disables every stored add-on cell first, then lays out either the patterned grid or
// the rings, depending on the pattern type. Any other type, or circles with no ring, leaves only
// the cleared add-on cells.
void TMosaicProject::Cell_Reset()
{
    cfg.AddonTilesCount = 0;
    for (TCell& c : AddonTiles) {
        c.NewTypeCell = 0;
        c.TileID = -1;
        c.enable = 0;
        c.SplitLevel = 0;
        c.PriLevel = kPriorityNormal;
    }

    if (cfg.ProjectPatternType == kPatternGrid) {
        const float w = static_cast<float>(cfg.CellWdf), h = static_cast<float>(cfg.CellHtf);
        const float gw = static_cast<float>(cfg.CellgapwdF), gh = static_cast<float>(cfg.CellgaphtF);
        // The loops use the clamped counts, so an out-of-range Hcc or Vcc from a project file
        // cannot index past Cells.
        for (int y = 0; y < gridRowCount(cfg); ++y)
            for (int x = 0; x < gridColumnCount(cfg); ++x) {
                TCell& c = Cells[y][x];
                c.CellShape = PatternCellShape(patterncfg, x, y);
                c.Rotate = PatternCellRotate(patterncfg, x, y);
                c.CellRectReal = PatternCellRect(x, y, w, h, gw, gh, patterncfg);
                c.CellCenterReal = rectCentre(c.CellRectReal);
                c.CellRect = ScaleRect(c.CellRectReal, cfg.CanvasScale);
                // The polygon takes the configured cell width and height and the cell's rotation,
                // centred on the laid-out rectangle.
                c.CellPolyReal = ShapePolygon(c.CellShape, cfg.CellWdf, cfg.CellHtf, c.Rotate, c.CellCenterReal);
                markLaidOut(c);
                c.CellX = x;
                c.CellY = y;
            }
        return;
    }

    if (cfg.ProjectPatternType != kPatternCircles || cfg.CircleCount < 1) return;
    const double cx = cfg.FullWidthF / 2, cy = cfg.FullHeightF / 2;
    const float halfW = static_cast<float>(cfg.CellWdf / 2), halfH = static_cast<float>(cfg.CellHtf / 2);
    for (int i = 0; i < cfg.CircleCount; ++i) {
        // n may be 0, hence the zero step below.
        const int n = RingCellCount(i);
        // One draw per ring, also for a ring without cells, so the draws follow the rings.
        const double phase = ws().random().Random(180) * std::numbers::pi / 180;
        const double step = n > 0 ? 2 * std::numbers::pi / n : 0;
        // Ring i has radius Rstart + i * Rinc, around the middle of the full picture: Rstart 50
        // and Rinc 30 put ring 2 at 110.
        const double r = i * cfg.Rinc + cfg.Rstart;
        for (int k = 0; k < n; ++k) {
            const double a = k * step + phase;
            const TPointF p{static_cast<float>(r * std::cos(a) + cx), static_cast<float>(r * std::sin(a) + cy)};
            // Ring cells are appended after those of earlier rings, so CellAID equals the cell's
            // place in the add-on list.
            const int index = cfg.AddonTilesCount;
            TCell& c = AddonTiles[index];
            c.CellShape = cfg.BaseTileShape;
            c.CellCenterReal = p;
            c.CellRectReal = TRectF{p.X - halfW, p.Y - halfH, p.X + halfW, p.Y + halfH};
            c.CellRect = ScaleRect(c.CellRectReal, cfg.CanvasScale);
            // Tangent to the ring, plus the configured extra rotation.
            c.Rotate = a + cfg.RotateStart + k * cfg.RotateStep + std::numbers::pi / 2;
            c.CellPolyReal = ShapePolygon(c.CellShape, cfg.CellWdf, cfg.CellHtf, c.Rotate, p);
            markLaidOut(c);
            c.CellAID = index;
            cfg.AddonTilesCount = index + 1;
            // Returning here leaves every later ring without cells.
            if (cfg.AddonTilesCount >= kAddonCapacity) return; // the add-on list is full
        }
    }
}

// Divides by scale to get model coordinates; a zero, negative or NaN scale returns {-1, -1}. Among
// enabled grid cells whose rectangle holds the point, the one with the nearest centre wins. Every
// add-on cell then competes on centre distance alone, so a point outside all grid cells still
// returns the nearest add-on cell, reported as {index, -1}.
TPoint TMosaicProject::Cell_GetIdByMouse(float mx, float my, float scale) const
{
    TPoint result{-1, -1};
    if (!(scale > 0)) return result;
    const float px = mx / scale, py = my / scale;
    double best = kNoHit;
    for (int y = 0; y < gridRowCount(cfg); ++y)
        for (int x = 0; x < gridColumnCount(cfg); ++x) {
            const TCell& c = Cells[y][x];
            if (!c.enable || !containsPoint(c.CellRectReal, px, py)) continue;
            const double d = distance(px, py, rectCentre(c.CellRectReal));
            if (d < best) {
                best = d;
                result = TPoint{x, y};
            }
        }
    // Ring cells are found by the nearest centre alone, enabled or not.
    for (int i = 0; i < addonCellCount(cfg); ++i) {
        const double d = distance(px, py, AddonTiles[i].CellCenterReal);
        if (d < best) {
            best = d;
            result = TPoint{i, -1};
        }
    }
    return result;
}

// Unlike Cell_GetIdByMouse, an add-on cell counts only when its unrotated rectangle holds the
// point; -1 means no cell was hit.
int TMosaicProject::Cell_GetAddonIdByMouse(float mx, float my, float scale) const
{
    if (cfg.AddonTilesCount <= 0 || !(scale > 0)) return -1;
    const float px = mx / scale, py = my / scale;
    double best = kNoHit;
    int result = -1;
    for (int i = 0; i < addonCellCount(cfg); ++i) {
        const TRectF& r = AddonTiles[i].CellRectReal;
        if (!containsPoint(r, px, py)) continue;
        const double d = distance(px, py, rectCentre(r));
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

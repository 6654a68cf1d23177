#include "render/final_mosaic.h"

#include "engine/grid_bounds.h"
#include "engine/project.h"
#include "engine/workspace.h"
#include "imaging/bitmap_ops.h"
#include "imaging/picture_io.h"
#include "imaging/shapes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// Both adjustments are off at this value and below, so the slider's lowest steps
// (0.01 to 0.05) switch them off.
constexpr double kAdjustThreshold = 0.05;
// Grid cells turned by less than this (negative angles included) are drawn unrotated.
constexpr double kGridRotateThreshold = 0.01;
// Tile bitmaps are held at four times the cell's pixel size.
constexpr int kTileOversampling = 4;
// A side beyond this cannot be allocated anyway; it also keeps Trunc of a corrupt
// size from overflowing.
constexpr double kMaxBitmapSide = 32768;

int truncSide(double v)
{
    if (!(v > 0)) return 0; // also NaN
    return static_cast<int>(std::min(v, kMaxBitmapSide));
}

// Shrinks a tile bitmap size to kMaxTileBitmapPixels, keeping its proportions. Ready
// tiles are at most 800 pixels a side, so a larger bitmap adds no detail, only memory: a
// damaged project's cell size would otherwise ask for gigabytes per tile.
QSize withinTileBitmapLimit(QSize size)
{
    const double pixels = double(size.width()) * size.height();
    if (pixels <= double(kMaxTileBitmapPixels)) return size;
    const double f = std::sqrt(double(kMaxTileBitmapPixels) / pixels);
    return QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f)));
}

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

int groupCount(std::int32_t n)
{
    return std::clamp(n, 1, kPatternGroupMax);
}

bool placed(const TCell& c, int tileIndex)
{
    return c.enable && c.TileID == tileIndex;
}

// Adds the time since construction to a counter, when there is one.
class Stopwatch {
public:
    explicit Stopwatch(std::int64_t* sink) : m_sink(sink)
    {
        if (m_sink) m_start = std::chrono::steady_clock::now();
    }
    ~Stopwatch()
    {
        if (m_sink)
            *m_sink += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start)
                           .count();
    }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

private:
    std::int64_t* m_sink;
    std::chrono::steady_clock::time_point m_start;
};

std::int64_t* field(FinalMosaicCounters* c, std::int64_t FinalMosaicCounters::*member)
{
    return c ? &(c->*member) : nullptr;
}

// Prepares, places and draws one cell, with the time split into preparation and drawing.
void paintCell(const RenderInputs& in, Canvas& canvas, const QImage& tileBitmap, int tileIndex, const TCell& cell,
               const QImage& mask, CellPlacementKind kind, double scale, QPointF offset, FinalMosaicCounters* counters)
{
    CellPlacement placement;
    {
        Stopwatch sw(field(counters, &FinalMosaicCounters::prepareNanos));
        const QImage picture = PrepareCellPicture(in, tileBitmap, tileIndex, cell, mask);
        placement = MakeCellPlacement(picture, cell, kind, in.mproject.cfg.CellWdf, scale, offset);
    }
    Stopwatch sw(field(counters, &FinalMosaicCounters::drawNanos));
    DrawCellPlacement(canvas, placement);
    if (counters) ++counters->cellsDrawn;
}

// The cells that use each tile, in drawing order (grid row by row, add-on cells by
// index), so that a tile's pass does not scan the whole project again.
struct CellsByTile {
    std::vector<std::vector<const TCell*>> grid;
    std::vector<std::vector<const TCell*>> addons;
};

CellsByTile cellsByTile(const TMosaicProject& prj, int count)
{
    CellsByTile out;
    out.grid.resize(static_cast<size_t>(count));
    out.addons.resize(static_cast<size_t>(count));
    const auto wanted = [count](const TCell& c) { return c.enable && c.TileID >= 0 && c.TileID < count; };
    for (int y = 0; y < gridRowCount(prj.cfg); ++y)
        for (int x = 0; x < gridColumnCount(prj.cfg); ++x)
            if (const TCell& c = prj.Cells[y][x]; wanted(c)) out.grid[static_cast<size_t>(c.TileID)].push_back(&c);
    for (int j = 0; j < addonCellCount(prj.cfg); ++j)
        if (const TCell& c = prj.AddonTiles[j]; wanted(c)) out.addons[static_cast<size_t>(c.TileID)].push_back(&c);
    return out;
}

} // namespace

QSize FinalTileSize(const RenderInputs& in)
{
    const TprojectCFG& cfg = in.mproject.cfg;
    return withinTileBitmapLimit(
        QSize(truncSide(cfg.CellWdPx) * kTileOversampling, truncSide(cfg.CellHtPx) * kTileOversampling));
}

QSize WithinDrawnSize(QSize size, const RenderInputs& in, double devicePerLayoutUnit)
{
    const TprojectCFG& cfg = in.mproject.cfg;
    if (size.isEmpty() || !(devicePerLayoutUnit > 0) || !std::isfinite(devicePerLayoutUnit)) return size;
    // What the cell covers on the device, and the oversampling the full-size render has.
    const double drawnW = std::ceil(std::max(cfg.CellWdf, 0.0) * devicePerLayoutUnit) * kTileOversampling;
    const double drawnH = std::ceil(std::max(cfg.CellHtf, 0.0) * devicePerLayoutUnit) * kTileOversampling;
    if (!std::isfinite(drawnW) || !std::isfinite(drawnH) || drawnW <= 0 || drawnH <= 0) return size;
    const double f = std::min({1.0, drawnW / size.width(), drawnH / size.height()});
    if (f >= 1.0) return size;
    return QSize(std::max(1, int(std::lround(size.width() * f))), std::max(1, int(std::lround(size.height() * f))));
}

QSize FinalTileSize(const RenderInputs& in, double devicePerLayoutUnit)
{
    return WithinDrawnSize(FinalTileSize(in), in, devicePerLayoutUnit);
}

double DevicePerLayoutUnit(Canvas& canvas, double scale)
{
    const double dpr = canvas.image().isNull() ? 1.0 : canvas.image().devicePixelRatio();
    return scale * dpr;
}

Result<QImage> PrepareTileBitmap(const RenderInputs& in, int tileIndex, QSize size)
{
    PictureLoadOptions options;
    options.minSize = size; // a large photo is decoded at a reduced size that still oversamples T
    Result<QImage> photo = LoadPicture(in.mtilelib.GetFullName(tileIndex), options);
    if (!photo) return photo;
    QImage tile = ResizeFill(*photo, size.width(), size.height());
    if (in.moptions.Grayscale) GrayscaleBitmap(tile);
    return tile;
}

QImage PrepareCellPicture(const RenderInputs& in, const QImage& tileBitmap, int tileIndex, const TCell& cell,
                          const QImage& mask)
{
    QImage w = AdjustCellPicture(in, tileBitmap, tileIndex, cell);
    if (w.isNull()) return w;
    ApplyAlphaMask(w, mask);
    return w;
}

QImage AdjustCellPicture(const RenderInputs& in, const QImage& tileBitmap, int tileIndex, const TCell& cell)
{
    QImage w = tileBitmap.copy();
    if (w.isNull()) return w;
    AdjustCellPictureInPlace(in, w, tileIndex, cell);
    return w;
}

void AdjustCellPictureInPlace(const RenderInputs& in, QImage& w, int tileIndex, const TCell& cell)
{
    if (w.isNull()) return;
    ShiftCellPicture(in, w, tileIndex, cell);
    BlendPhotoOverlay(w, CellPhotoOverlay(in, cell));
}

void ShiftCellPicture(const RenderInputs& in, QImage& w, int tileIndex, const TCell& cell)
{
    if (w.isNull()) return;
    if (const ChannelShift shift = CellChannelShift(in, tileIndex, cell); shift.on)
        ShiftRGB(w, shift.red, shift.green, shift.blue);
}

ChannelShift CellChannelShift(const RenderInputs& in, int tileIndex, const TCell& cell)
{
    ChannelShift shift;
    const TmosaicOptions& o = in.moptions;
    if (o.ColorAdjust > kAdjustThreshold) {
        const std::array<int, 3> d = ShiftTowardColorOffsets(in.mtilelib.items[tileIndex].ColorInfo, cell.ICinfo,
                                                             static_cast<float>(o.ColorAdjust));
        shift = ChannelShift{true, d[0], d[1], d[2]};
    }
    return shift;
}

PhotoOverlay CellPhotoOverlay(const RenderInputs& in, const TCell& cell)
{
    PhotoOverlay overlay;
    const TmosaicOptions& o = in.moptions;
    if (o.AlphaBlend > kAdjustThreshold && !in.fullSizeImage.isNull()) {
        overlay.photo = &in.fullSizeImage;
        overlay.part = ScaleRect(cell.CellRect, in.mainImageScale);
        overlay.opacity = static_cast<float>(o.AlphaBlend);
    }
    return overlay;
}

std::optional<QRectF> UnturnedPlacementTarget(QSize picture, const TCell& cell, CellPlacementKind kind,
                                              double cellWdf, double scale, QPointF offset)
{
    if (picture.isEmpty()) return std::nullopt;
    const bool intoRect = (kind == CellPlacementKind::GridCell && cell.Rotate < kGridRotateThreshold) ||
                          (kind == CellPlacementKind::GridAddon && degrees(cell.Rotate) == 0.0);
    if (intoRect) return toQRectF(ScaleRect(cell.CellRectReal, scale)).translated(offset);
    if (kind == CellPlacementKind::FreeCell && cell.Rotate == 0) {
        // k uses the width of the unrotated picture: the cell's width on the canvas per pixel.
        const double k = cellWdf * scale / picture.width();
        const QSizeF size(picture.width() * k, picture.height() * k);
        const QPointF centre(cell.CellCenterReal.X * scale, cell.CellCenterReal.Y * scale);
        return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).translated(offset);
    }
    return std::nullopt;
}

CellPlacement MakeCellPlacement(const QImage& cellPicture, const TCell& cell, CellPlacementKind kind, double cellWdf,
                                double scale, QPointF offset)
{
    CellPlacement out;
    if (cellPicture.isNull()) return out;
    // The picture placed as it is: the same rectangle the fast render reduces it for.
    if (const std::optional<QRectF> target =
            UnturnedPlacementTarget(cellPicture.size(), cell, kind, cellWdf, scale, offset)) {
        out.picture = cellPicture;
        out.target = *target;
        return out;
    }
    const double angle = degrees(cell.Rotate);

    const auto intoRect = [&](QImage picture) {
        out.picture = std::move(picture);
        out.target = toQRectF(ScaleRect(cell.CellRectReal, scale)).translated(offset);
    };
    // k uses the width of the unrotated picture: the cell's width on the canvas per pixel.
    const auto centred = [&](QImage picture) {
        const double k = cellWdf * scale / cellPicture.width();
        const QSizeF size(picture.width() * k, picture.height() * k);
        const QPointF centre(cell.CellCenterReal.X * scale, cell.CellCenterReal.Y * scale);
        out.target = QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).translated(offset);
        out.picture = std::move(picture);
    };

    switch (kind) {
    case CellPlacementKind::GridCell:
        if (cell.Rotate < kGridRotateThreshold)
            intoRect(cellPicture);
        else
            centred(RotatedBitmapGrown(cellPicture, angle));
        break;
    case CellPlacementKind::GridAddon: {
        QImage turned = cellPicture;
        RotateBitmapTransparent(turned, angle);
        intoRect(std::move(turned));
        break;
    }
    case CellPlacementKind::FreeCell:
        centred(cell.Rotate != 0 ? RotatedBitmapGrown(cellPicture, angle) : cellPicture);
        break;
    case CellPlacementKind::OneCell:
        centred(RotatedBitmapGrown(cellPicture, angle));
        break;
    }
    return out;
}

void DrawCellPlacement(Canvas& canvas, const CellPlacement& placement)
{
    if (placement.picture.isNull()) return;
    DrawScaled(canvas, placement.target, placement.picture);
}

void PaintMosaicBackground(const RenderInputs& in, Canvas& canvas)
{
    PaintMosaicBackground(in, canvas, QRectF(QPointF(0, 0), canvas.logicalSize()));
}

void PaintMosaicBackground(const RenderInputs& in, Canvas& canvas, const QRectF& whole)
{
    Canvas::Scene scene(canvas);
    if (in.moptions.BgMainImage)
        DrawScaled(scene.painter(), whole, in.fullSizeImage);
    else
        canvas.Clear(in.moptions.BgColor);
}

Status Draw_FinalMosaic(const RenderInputs& in, Canvas& canvas, int /*drawMode*/, double scale, Progress* pbar,
                        FinalMosaicCounters* counters)
{
    if (in.renderPath == RenderPath::Plain) return DrawFinalMosaicPlain(in, canvas, scale, pbar, counters);
    return DrawFinalMosaicParallel(in, canvas, scale, pbar, counters);
}

Status DrawFinalMosaicPlain(const RenderInputs& in, Canvas& canvas, double scale, Progress* pbar,
                            FinalMosaicCounters* counters)
{
    const TMosaicProject& prj = in.mproject;
    const TprojectCFG& cfg = prj.cfg;
    const int count = tileRecordCount(in.mtilelib);
    const QSize tileSize = FinalTileSize(in, DevicePerLayoutUnit(canvas, scale));
    const CellsByTile cells = cellsByTile(prj, count);
    QImage freeMask;
    if (cfg.ProjectPatternType == kPatternCircles) MakeShapeMask(cfg.BaseTileShape, freeMask);

    for (int i = 0; i < count; ++i) {
        SetProgress(pbar, i * 100 / count);
        PumpEvents(in.platform);

        // Every tile of the library is loaded, used or not, as the render always has.
        QImage tile;
        {
            Stopwatch sw(field(counters, &FinalMosaicCounters::loadNanos));
            Result<QImage> loaded = PrepareTileBitmap(in, i, tileSize);
            if (!loaded) return Failure(loaded.error());
            tile = std::move(*loaded);
            if (counters) ++counters->tilesLoaded;
        }

        if (cfg.ProjectPatternType == kPatternGrid) {
            // A shape that occurs in several group elements is drawn once per element, at
            // the same place with the same result.
            for (int gy = 0; gy < groupCount(prj.patterncfg.VertGroupCount); ++gy)
                for (int gx = 0; gx < groupCount(prj.patterncfg.HorzGroupCount); ++gx) {
                    const std::int32_t shape = prj.patterncfg.CellGroup[gy][gx].Shape;
                    const QImage& mask = in.shapeMasks[gy][gx];
                    for (const TCell* c : cells.grid[static_cast<size_t>(i)])
                        if (placed(*c, i) && c->CellShape == shape)
                            paintCell(in, canvas, tile, i, *c, mask, CellPlacementKind::GridCell, scale, {}, counters);
                    for (const TCell* c : cells.addons[static_cast<size_t>(i)])
                        if (placed(*c, i) && c->CellShape == shape)
                            paintCell(in, canvas, tile, i, *c, mask, CellPlacementKind::GridAddon, scale, {}, counters);
                }
        } else if (cfg.ProjectPatternType == kPatternCircles) {
            // Every cell of a free pattern takes the base shape, whatever its own shape says.
            for (const TCell* c : cells.addons[static_cast<size_t>(i)])
                if (placed(*c, i))
                    paintCell(in, canvas, tile, i, *c, freeMask, CellPlacementKind::FreeCell, scale, {}, counters);
        }
    }
    SetProgress(pbar, 0);
    return {};
}

Status Draw_FinalMosaic_OneCell(const RenderInputs& in, Canvas& canvas, const TCell& cell, double scale,
                                QPointF offsetPX)
{
    if (cell.TileID < 0 || cell.TileID >= tileRecordCount(in.mtilelib)) return {};
    const TprojectCFG& cfg = in.mproject.cfg;
    // Here the multiplication comes before the truncation, unlike the whole render.
    const QSize size = WithinDrawnSize(withinTileBitmapLimit(QSize(truncSide(kTileOversampling * cfg.CellWdPx),
                                                                   truncSide(kTileOversampling * cfg.CellHtPx))),
                                       in, DevicePerLayoutUnit(canvas, scale));
    Result<QImage> tile = PrepareTileBitmap(in, cell.TileID, size);
    if (!tile) return Failure(tile.error());
    QImage mask;
    MakeShapeMask(cell.CellShape, mask);
    paintCell(in, canvas, *tile, cell.TileID, cell, mask, CellPlacementKind::OneCell, scale, offsetPX, nullptr);
    return {};
}

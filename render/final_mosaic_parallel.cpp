// The final mosaic with the preparation spread over threads. The plain loop
// (DrawFinalMosaicPlain) is the definition: the same placements are drawn onto the
// canvas in the same order with the same pictures, so the result is the same bitmap.
//
// Work is cut into one unit per tile: load and prepare the tile bitmap (with
// RenderPath::ParallelUsedTiles only for a tile some cell uses; an unused tile's file is
// only checked), then for each of its cells the adjusted, masked, rotated picture,
// already area-averaged to the size it is drawn at (the filtering DrawScaled would do
// while drawing). Worker threads take units in tile order, at most a window ahead of
// the drawing (the ordered pipeline); the calling thread takes each unit in turn and
// only places its pictures.

#include "render/final_mosaic.h"

#include "engine/grid_bounds.h"
#include "engine/project.h"
#include "engine/workspace.h"
#include "imaging/area_resample.h"
#include "imaging/bitmap_ops.h"
#include "imaging/cell_reduce.h"
#include "imaging/picture_io.h"
#include "imaging/shapes.h"
#include "platform/ordered_pipeline.h"

#include <QColorSpace>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

// Grid cells turned by less than this are drawn into their rectangle (MakeCellPlacement).
constexpr double kGridRotateThreshold = 0.01;

// Units prepared ahead of the drawing, per worker: enough to keep the workers busy
// while a tile with many cells is drawn, few enough to keep the memory small.
constexpr int kUnitsAheadPerWorker = 3;

std::int64_t nanosSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

int groupCount(std::int32_t n)
{
    return std::clamp(n, 1, kPatternGroupMax);
}

// One placement of the plain loop: the cell, the mask it is cut to and how it is placed.
struct Job {
    const TCell* cell;
    const QImage* mask;
    CellPlacementKind kind;
};

// Every placement, per tile, in the plain loop's order: per group element, the grid
// cells row by row, then the add-on cells; for a free pattern the add-on cells.
std::vector<std::vector<Job>> jobsByTile(const RenderInputs& in, const QImage& freeMask)
{
    const TMosaicProject& prj = in.mproject;
    const TprojectCFG& cfg = prj.cfg;
    const int count = tileRecordCount(in.mtilelib);
    std::vector<std::vector<const TCell*>> grid(static_cast<std::size_t>(count)),
        addons(static_cast<std::size_t>(count));
    const auto wanted = [count](const TCell& c) { return c.enable && c.TileID >= 0 && c.TileID < count; };
    const int rows = gridRowCount(cfg), cols = gridColumnCount(cfg);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            if (const TCell& c = prj.Cells[y][x]; wanted(c)) grid[std::size_t(c.TileID)].push_back(&c);
    for (int j = 0; j < addonCellCount(cfg); ++j)
        if (const TCell& c = prj.AddonTiles[j]; wanted(c)) addons[std::size_t(c.TileID)].push_back(&c);

    std::vector<std::vector<Job>> jobs(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::vector<Job>& out = jobs[std::size_t(i)];
        if (cfg.ProjectPatternType == kPatternGrid) {
            for (int gy = 0; gy < groupCount(prj.patterncfg.VertGroupCount); ++gy)
                for (int gx = 0; gx < groupCount(prj.patterncfg.HorzGroupCount); ++gx) {
                    const std::int32_t shape = prj.patterncfg.CellGroup[gy][gx].Shape;
                    const QImage* mask = &in.shapeMasks[gy][gx];
                    for (const TCell* c : grid[std::size_t(i)])
                        if (c->CellShape == shape) out.push_back(Job{c, mask, CellPlacementKind::GridCell});
                    for (const TCell* c : addons[std::size_t(i)])
                        if (c->CellShape == shape) out.push_back(Job{c, mask, CellPlacementKind::GridAddon});
                }
        } else if (cfg.ProjectPatternType == kPatternCircles) {
            for (const TCell* c : addons[std::size_t(i)])
                out.push_back(Job{c, &freeMask, CellPlacementKind::FreeCell});
        }
    }
    return jobs;
}

// A rectangle (canvas units at `scale`) that holds the cell's placement: its own
// rectangle for the kinds drawn into it (an unturned grid cell, an add-on cell), else
// also the circle through the corners of its picture turned about its centre; with a
// margin for the smooth scaling's reach.
QRectF placementBound(const TCell& c, CellPlacementKind kind, double cellWdf, QSize tileSize, double scale)
{
    QRectF r = toQRectF(ScaleRect(c.CellRectReal, scale)).normalized();
    if (kind == CellPlacementKind::GridAddon || (kind == CellPlacementKind::GridCell && c.Rotate < kGridRotateThreshold))
        return r.adjusted(-2, -2, 2, 2);
    const double w = std::abs(cellWdf * scale);
    const double h = tileSize.width() > 0 ? w * tileSize.height() / tileSize.width() : w;
    const double radius = std::hypot(w, h) / 2;
    const QPointF centre(c.CellCenterReal.X * scale, c.CellCenterReal.Y * scale);
    r |= QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    return r.adjusted(-2, -2, 2, 2);
}

// Keeps the jobs whose placement can touch `area`.
void keepJobsTouching(std::vector<std::vector<Job>>& jobs, const QRectF& area, double cellWdf, QSize tileSize,
                      double scale)
{
    for (std::vector<Job>& tileJobs : jobs)
        std::erase_if(tileJobs, [&](const Job& job) {
            return !placementBound(*job.cell, job.kind, cellWdf, tileSize, scale).intersects(area);
        });
}

struct Unit {
    Status status;
    bool loaded = false;
    std::vector<PreparedScaledDraw> draws;
    std::int64_t loadNanos = 0;
    std::int64_t prepareNanos = 0;
    std::int64_t inOnePass = 0;
};

// What every unit reads; nothing in it changes while workers run.
struct UnitInputs {
    const RenderInputs& in;
    double scale;
    QSize tileSize;
    double deviceScaleX, deviceScaleY;
    const std::vector<std::vector<Job>>& jobs;
    const std::map<const QImage*, QImage>& stretchedMasks;
    const std::map<const QImage*, CutRows>& cutRows; // of each stretched mask
    QPointF offset;                     // added to every placement
    bool skipUnusedTiles;               // a part loads only the tiles it draws
    bool checkUnusedTiles;              // the whole picture only checks the unused tiles' files
    bool alignToPixels;                 // see FinalMosaicPart
    const TileBitmapSource& tileSource; // empty: PrepareTileBitmap
};

// Rounds halves up whatever the sign, so that rounding commutes with a shift by whole
// pixels (qRound rounds -2.5 to -3 but 7.5 to 8).
int roundHalfUp(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// The tile bitmap copied into `scratch`, reused from cell to cell: a fresh 4x-size
// bitmap per cell costs an allocation and a page fault per 4 KB.
void copyInto(QImage& scratch, const QImage& tile)
{
    if (scratch.size() != tile.size() || scratch.format() != tile.format() || !scratch.isDetached() ||
        scratch.bytesPerLine() != tile.bytesPerLine()) {
        scratch = QImage(tile.size(), tile.format());
        scratch.setDevicePixelRatio(tile.devicePixelRatio());
        scratch.setColorSpace(tile.colorSpace());
    }
    std::memcpy(scratch.bits(), tile.constBits(), static_cast<std::size_t>(tile.sizeInBytes()));
}

// The tile bitmap, or nothing with the unit's status set.
std::optional<QImage> loadTile(const UnitInputs& u, int i, Unit& unit)
{
    const auto loadStart = std::chrono::steady_clock::now();
    Result<QImage> tile = u.tileSource ? u.tileSource(i, u.tileSize) : PrepareTileBitmap(u.in, i, u.tileSize);
    unit.loadNanos = nanosSince(loadStart);
    if (!tile) {
        unit.status = Failure(tile.error());
        return std::nullopt;
    }
    unit.loaded = true;
    return std::move(*tile);
}

// The picture PrepareScaledDraw would make of the tile shifted, blended and cut, and
// placed unturned, made by BlendCutReduce4 when it is a 4:1 reduction; false when the
// steps must be taken.
bool reduceInOnePass(const UnitInputs& u, const QImage& tile, ChannelShift shift, const PhotoOverlay& overlay,
                     const QImage& stretchedMask, const CutRows& cutRows, const TCell& cell, CellPlacementKind kind,
                     PreparedScaledDraw& draw)
{
    const std::optional<QRectF> target =
        UnturnedPlacementTarget(tile.size(), cell, kind, u.in.mproject.cfg.CellWdf, u.scale, u.offset);
    if (!target) return false;
    const QSize reduced = ScaledDrawFilterSize(QRectF(tile.rect()), *target, u.deviceScaleX, u.deviceScaleY);
    if (reduced.isEmpty() || reduced * 4 != tile.size()) return false;
    draw.image = BlendCutReduce4(tile, overlay, stretchedMask, shift, &cutRows);
    if (draw.image.isNull()) return false;
    draw.sourceRect = QRectF(QPointF(0, 0), QSizeF(reduced));
    draw.target = *target;
    draw.opacity = 1.0;
    return true;
}

void prepareUnit(const UnitInputs& u, int i, Unit& unit, QImage& scratch)
{
    const std::vector<Job>& jobs = u.jobs[std::size_t(i)];
    if (jobs.empty()) {
        // A tile no cell uses adds nothing to the picture. A part skips it; the whole
        // picture loads it, as the plain loop does, or with checkUnusedTiles only checks
        // its file, so that a missing or unreadable one still stops the render here.
        if (u.skipUnusedTiles) return;
        if (!u.checkUnusedTiles) {
            loadTile(u, i, unit);
            return;
        }
        const auto checkStart = std::chrono::steady_clock::now();
        if (Status st = CheckPictureHeader(u.in.mtilelib.GetFullName(i)); !st) unit.status = st;
        unit.loadNanos = nanosSince(checkStart);
        return;
    }
    const std::optional<QImage> tile = loadTile(u, i, unit);
    if (!tile) return;
    const auto prepareStart = std::chrono::steady_clock::now();
    unit.draws.reserve(jobs.size());
    for (const Job& job : jobs) {
        if (tile->isNull()) {
            unit.draws.emplace_back();
            continue;
        }
        const PhotoOverlay overlay = CellPhotoOverlay(u.in, *job.cell);
        const QImage& stretchedMask = u.stretchedMasks.at(job.mask);
        if (!u.alignToPixels) {
            // An unturned cell whose picture is drawn at a quarter of its size: shifted,
            // blended, cut and reduced in one pass from the tile's own pixels, the same
            // bytes as the steps below.
            PreparedScaledDraw draw;
            if (reduceInOnePass(u, *tile, CellChannelShift(u.in, i, *job.cell), overlay, stretchedMask,
                                u.cutRows.at(job.mask), *job.cell, job.kind, draw)) {
                unit.draws.push_back(std::move(draw));
                ++unit.inOnePass;
                continue;
            }
        }
        copyInto(scratch, *tile);
        ShiftCellPicture(u.in, scratch, i, *job.cell);
        BlendPhotoOverlay(scratch, overlay);
        ApplyStretchedAlphaMask(scratch, stretchedMask);
        // Aligned placements are rounded where the cell lies in the whole picture and only
        // then moved by the part's origin (whole pixels), so that every part puts a cell
        // on the same pixels with the same picture and the parts join exactly.
        const CellPlacement placement = MakeCellPlacement(scratch, *job.cell, job.kind, u.in.mproject.cfg.CellWdf,
                                                          u.scale, u.alignToPixels ? QPointF() : u.offset);
        if (placement.picture.isNull()) {
            unit.draws.emplace_back();
            continue;
        }
        if (u.alignToPixels) {
            const QRectF& t = placement.target;
            const QRect aligned =
                QRect(QPoint(roundHalfUp(t.left()), roundHalfUp(t.top())),
                      QPoint(roundHalfUp(t.right()) - 1, roundHalfUp(t.bottom()) - 1))
                    .translated(u.offset.toPoint());
            const QImage& picture = placement.picture;
            if (aligned.isEmpty()) {
                unit.draws.emplace_back();
                continue;
            }
            PreparedScaledDraw draw;
            const QSize sizeDiff = aligned.size() - picture.size();
            if (std::abs(sizeDiff.width()) <= 1 && std::abs(sizeDiff.height()) <= 1 &&
                picture.format() == QImage::Format_ARGB32_Premultiplied) {
                // The picture is already its place's size but for the rounding: it is placed
                // as it is, centred where the cell is (its edges move by at most a pixel),
                // instead of being area-averaged onto a size one pixel smaller.
                const QPointF centre = t.center();
                draw.image = picture;
                draw.target = QRectF(QPoint(roundHalfUp(centre.x() - picture.width() / 2.0),
                                            roundHalfUp(centre.y() - picture.height() / 2.0)) +
                                         u.offset.toPoint(),
                                     QSizeF(picture.size()));
                draw.sourceRect = QRectF(picture.rect());
                unit.draws.push_back(std::move(draw));
                continue;
            } else if (aligned.width() <= picture.width() && aligned.height() <= picture.height()) {
                draw.image = AreaResampleVectorised(picture, QRectF(picture.rect()), aligned.width(), aligned.height());
            } else {
                // A turned picture can be a pixel short of its rounded place. Enlarged here
                // rather than by the painter, whose sampling of a fractional place depends
                // on where the part starts.
                draw.image = picture.scaled(aligned.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            }
            draw.sourceRect = QRectF(draw.image.rect());
            draw.target = QRectF(aligned);
            unit.draws.push_back(std::move(draw));
            continue;
        }
        unit.draws.push_back(PrepareScaledDraw(placement.picture, placement.target, QRectF(placement.picture.rect()),
                                               u.deviceScaleX, u.deviceScaleY));
    }
    unit.prepareNanos = nanosSince(prepareStart);
}

} // namespace

namespace {

// The whole picture (part null) or one part of it.
Status drawPipelined(const RenderInputs& in, Canvas& canvas, double scale, Progress* pbar,
                     FinalMosaicCounters* counters, int threads, const FinalMosaicPart* part)
{
    const TprojectCFG& cfg = in.mproject.cfg;
    const int count = tileRecordCount(in.mtilelib);
    QImage freeMask;
    if (cfg.ProjectPatternType == kPatternCircles) MakeShapeMask(cfg.BaseTileShape, freeMask);
    std::vector<std::vector<Job>> jobs = jobsByTile(in, freeMask);
    const QSize tileSize = part ? part->tileSize : FinalTileSize(in, DevicePerLayoutUnit(canvas, scale));
    if (part) keepJobsTouching(jobs, part->area, cfg.CellWdf, tileSize, scale);
    static const TileBitmapSource kNoSource;

    // Every mask is cut at the tile size (the cell pictures are copies of the tile
    // bitmap), so each is stretched once here instead of once per cell.
    std::map<const QImage*, QImage> stretchedMasks;
    std::map<const QImage*, CutRows> cutRows;
    for (const std::vector<Job>& tileJobs : jobs)
        for (const Job& job : tileJobs)
            if (!stretchedMasks.count(job.mask)) {
                stretchedMasks[job.mask] = StretchAlphaMask(*job.mask, tileSize.width(), tileSize.height());
                cutRows.emplace(job.mask, CutRows(stretchedMasks[job.mask]));
            }

    // The device scale of the canvas's scenes, which DrawScaled would read from each.
    double deviceScaleX = 1, deviceScaleY = 1;
    {
        Canvas::Scene scene(canvas);
        const QTransform t = scene.painter().combinedTransform();
        deviceScaleX = std::hypot(t.m11(), t.m12());
        deviceScaleY = std::hypot(t.m21(), t.m22());
    }
    const UnitInputs inputs{in,
                            scale,
                            tileSize,
                            deviceScaleX,
                            deviceScaleY,
                            jobs,
                            stretchedMasks,
                            cutRows,
                            part ? -part->area.topLeft() : QPointF(),
                            /*skipUnusedTiles=*/part != nullptr,
                            /*checkUnusedTiles=*/in.renderPath == RenderPath::ParallelUsedTiles,
                            /*alignToPixels=*/part && part->alignToPixels,
                            part ? part->tileSource : kNoSource};

    if (threads <= 0) threads = std::max(1, QThread::idealThreadCount());
    std::vector<QImage> scratch(static_cast<std::size_t>(threads)); // one cell bitmap per worker
    Status result;
    OrderedPipelineOptions options;
    options.threads = threads;
    options.aheadPerThread = kUnitsAheadPerWorker;
    RunOrderedPipeline<Unit>(
        count, options,
        [&](int i, int worker) {
            Unit unit;
            prepareUnit(inputs, i, unit, scratch[std::size_t(worker)]);
            return unit;
        },
        [&](int i, Unit&& unit) {
            SetProgress(pbar, i * 100 / count);
            PumpEvents(in.platform);
            if (counters) {
                counters->loadNanos += unit.loadNanos;
                counters->prepareNanos += unit.prepareNanos;
                counters->cellsInOnePass += unit.inOnePass;
            }
            if (!unit.status) {
                result = unit.status;
                return PipelineFlow::Stop;
            }
            if (counters && unit.loaded) ++counters->tilesLoaded;

            const auto drawStart = std::chrono::steady_clock::now();
            if (!unit.draws.empty() && part && part->alignToPixels && part->drawAligned) {
                // Aligned pictures are at their place's size on whole pixels: a plain blend.
                for (const PreparedScaledDraw& draw : unit.draws) {
                    if (!draw.image.isNull() && draw.target == QRectF(draw.target.toRect()) &&
                        draw.target.size() == QSizeF(draw.image.size()))
                        part->drawAligned(canvas.image(), draw.image, draw.target.topLeft().toPoint());
                    else if (!draw.image.isNull())
                        DrawPreparedScaled(canvas, draw);
                    if (counters) ++counters->cellsDrawn;
                }
            } else if (!unit.draws.empty()) {
                // One scene for the tile's cells: each placement restores the painter's
                // state, so a fresh painter per cell would draw the same pixels, slower.
                Canvas::Scene scene(canvas);
                for (const PreparedScaledDraw& draw : unit.draws) {
                    DrawPreparedScaled(scene.painter(), draw);
                    if (counters) ++counters->cellsDrawn;
                }
            }
            if (counters) counters->drawNanos += nanosSince(drawStart);
            return PipelineFlow::Continue;
        });
    if (!result) return result;
    SetProgress(pbar, 0);
    return {};
}

} // namespace

Status DrawFinalMosaicParallel(const RenderInputs& in, Canvas& canvas, double scale, Progress* pbar,
                               FinalMosaicCounters* counters, int threads)
{
    return drawPipelined(in, canvas, scale, pbar, counters, threads, nullptr);
}

Status DrawFinalMosaicPart(const RenderInputs& in, Canvas& canvas, double scale, const FinalMosaicPart& part,
                           FinalMosaicCounters* counters, int threads)
{
    return drawPipelined(in, canvas, scale, nullptr, counters, threads, &part);
}

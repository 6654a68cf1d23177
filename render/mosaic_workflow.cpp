/*
 * Runs the new-project workflow as plain functions over a Workspace. SizeUpdate copies the
 * settings into the project's configuration and computes its sizes. PreviewPipeline adds the cell
 * reset, the full-size image and the colour reading, then draws a source-colour view. renderMosaic
 * resets use counts and tile IDs and runs the search, and drawFinalMosaic draws the result into
 * the main view. CreateMosaicCommand chains these steps and reuses the colours PreviewPipeline
 * read when the size changed, so the photo is read once; RenderMosaicAgain searches again on the
 * project's existing full-size image.
 */
#include "render/mosaic_workflow.h"

#include "engine/patterns.h"
#include "engine/workspace.h"
#include "platform/file_io.h"
#include "platform/number_format.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"
#include "tilelib/tile_fingerprints.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Truncates toward zero like a cast but maps NaN, infinities and magnitudes of 2e9 or more to 0,
// so out-of-range control values never reach the int conversion; 48.9 gives 48, -3.7 gives -3.
int truncToInt(double v)
{
    return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int>(std::trunc(v)) : 0;
}

QString ms(const QElapsedTimer& t)
{
    return QString::number(t.elapsed());
}

double seconds(const QElapsedTimer& t)
{
    // Nanoseconds over 1e9, so fractions of a millisecond survive when phases are summed into
    // MosaicPhaseTimes.
    return double(t.nsecsElapsed()) / 1e9;
}

// (BaseTileRotateCount, BaseTileRotateAngle) of a tile shape.
void rotationsOf(std::int32_t shape, std::int32_t& count, std::int32_t& angle)
{
    // Shapes 10 and 40 give four 90-degree rotations, 20 gives twelve of 30 degrees and 30 gives
    // three of 120, each covering 360 degrees; any other code has one orientation at angle 0.
    switch (shape) {
    case 10:
    case 40:
        count = 4;
        angle = 90;
        break;
    case 20:
        count = 12;
        angle = 30;
        break;
    case 30:
        count = 3;
        angle = 120;
        break;
    default:
        count = 1;
        angle = 0;
        break;
    }
}

} // namespace

QString SizeUnitText(int unitIndex)
{
    switch (unitIndex) {
    case 0:
        return QStringLiteral("inch");
    case 1:
        return QStringLiteral("mm");
    case 2:
        return QStringLiteral("pixel");
    default:
        return QString();
    }
}

SizeTexts SizeUpdate(Workspace& ws, const NewProjectSettings& s, QSize cellPreviewSize)
{
    TMosaicProject& p = ws.mproject;
    TprojectCFG& c = p.cfg;
    c.CellWdPx = c.CellWdf = s.tileWidth;
    c.CellHtPx = c.CellHtf = s.tileHeight;
    c.CellgapwdF = s.horizontalGap;
    c.CellgaphtF = s.verticalGap;
    // Only page 1 selects circles; any other page value is treated as the grid.
    c.ProjectPatternType = s.patternPage == 1 ? kPatternCircles : kPatternGrid;
    if (c.ProjectPatternType == kPatternGrid) {
        // A non-finite or huge count becomes 0 through truncToInt, and a count above kGridCountMax
        // is capped at it.
        c.Hcc = std::clamp(truncToInt(s.horizontalCount), 0, kGridCountMax);
        c.Vcc = std::clamp(truncToInt(s.verticalCount), 0, kGridCountMax);
    } else {
        c.BaseTileShape = s.selectedShape;
        rotationsOf(s.selectedShape, c.BaseTileRotateCount, c.BaseTileRotateAngle);
        // The circle layout gets no grid counts, so values from an earlier grid setting are not
        // kept.
        c.Hcc = 0;
        c.Vcc = 0;
        c.CircleCount = truncToInt(s.circleCount);
        c.Rstart = s.radiusStart;
        c.Rinc = s.radiusInc;
        c.CellSpace = s.tangentSpace;
        // Degrees become radians here: 90 gives kPi / 2, about 1.5708.
        c.RotateStart = s.tangentRotateDegrees * kPi / 180;
        c.RotateStep = s.rotateStepDegrees * kPi / 180;
        c.Commondivisor = truncToInt(s.stepDivisor);
    }
    c.SrcColorEnhance = s.enhance;
    // Computed only after the layout fields above are filled in; its result becomes the layout
    // size FullWidthF x FullHeightF.
    const TPointF size = p.GetProjectSize();
    c.FullWidthF = size.X;
    c.FullHeightF = size.Y;
    c.CanvasUnit = s.unitIndex;
    c.CanvasPPI = s.ppi;
    p.SizeUnitStr.set(SizeUnitText(s.unitIndex));
    // drawFinalMosaic sets the same 8000 again before its own MainSize_Update.
    c.PreviewBMPsize = 8000;
    // The cell preview bitmap is sized in physical pixels: a 400 x 300 logical control at
    // screenScale 2 gives 800 x 600.
    c.CellPlanBMPsizeWD = truncToInt(cellPreviewSize.width() * double(ws.screenScale));
    c.CellPlanBMPsizeHT = truncToInt(cellPreviewSize.height() * double(ws.screenScale));
    p.MainSize_Update();

    const QString unit = p.SizeUnitStr.get();
    auto f = [](double v) { return FormatFixed(v, 2, 4); };
    SizeTexts t;
    // WidthPx x HeightPx, truncated, with the unit text appended directly, as in "Mosaic Size 8000
    // x 8000pixel".
    t.mosaicSize = QStringLiteral("Mosaic Size %1 x %2").arg(truncToInt(c.WidthPx)).arg(truncToInt(c.HeightPx)) + unit;
    t.sizeInfo << QStringLiteral("Tile Size ") + f(c.CellWdf) + QStringLiteral(" x ") + f(c.CellHtf) + unit
               << QStringLiteral("Gap Size ") + f(c.CellgapwdF) + QStringLiteral(" x ") + f(c.CellgaphtF) + unit
               << QStringLiteral("Tile Count %1").arg(p.GetProjectCellCount())
               << QStringLiteral("Mosaic Size ") + f(c.FullWidthF) + QStringLiteral(" x ") + f(c.FullHeightF) + unit
               << QStringLiteral("-------")
               << QStringLiteral("Full Image Size %1 x %2Pixels")
                      .arg(truncToInt(c.FullWidthPX))
                      .arg(truncToInt(c.FullHeightpx))
               << QStringLiteral("Max Pixel Size is limited to 8192; // According DirectX 10 specification. ");
    // PreviewPipeline clears this flag, and CreateMosaicCommand reads it to decide whether to lay
    // out and read colours again.
    p.SizeChanged = true;
    return t;
}

TmosaicOptions ReadRenderOptions(const NewProjectSettings& s, const TmosaicOptions& current)
{
    // Starts from `current`, so fields the controls do not cover, such as Grayscale, keep their
    // values.
    TmosaicOptions o = current;
    o.UseAll = s.useAll;
    o.RepeatMinOn = s.repeatMinOn;
    o.RepeatMaxOn = s.repeatMaxOn;
    o.RepeatRadiusOn = s.repeatRadiusOn;
    o.RepeatMin = truncToInt(s.repeatMin);
    o.RepeatMax = truncToInt(s.repeatMax);
    o.RepeatRadius = truncToInt(s.repeatRadius);
    o.RandomLevel = truncToInt(s.randomLevel);
    o.WeightL = static_cast<float>(s.weightL);
    o.WeightC = static_cast<float>(s.weightC);
    o.DitherOn = s.ditherOn;
    // The 0..100 slider becomes 0..1: 100 gives 1.0, 25 gives 0.25.
    o.DitherLevel = static_cast<float>(s.dither / 100);
    o.ScanlineSearch = s.scanlineSearch;
    o.RGBMatch = s.rgbMatch;
    o.BgMainImage = s.bgMainImage;
    o.BgColor = s.bgColor;
    // An unchecked enable box zeroes the value instead of keeping the slider's.
    o.AlphaBlend = s.alphaBlendOn ? s.alphaBlend : 0.0;
    o.ColorAdjust = s.colorEnhanceOn ? s.colorAdjust : 0.0;
    return o;
}

// Times two phases into the label: the size update with Cell_Reset, then the full-size image and
// the grid and add-on colour reading. The label is published after the colour step as well, so the
// first two times show even when nothing is drawn. With PreviewTarget::None or a null target image
// nothing is drawn and a default Status is returned.
Status PreviewPipeline(Workspace& ws, const NewProjectSettings& s, const CropState& crop, QSize cellPreviewSize,
                       PreviewTarget target, const PreviewViews& views, QString* timeLabel)
{
    QString label;
    QElapsedTimer watch;
    watch.start();
    SizeUpdate(ws, s, cellPreviewSize);
    TMosaicProject& p = ws.mproject;
    p.Cell_Reset();
    label = QStringLiteral("Cell") + ms(watch);

    watch.restart();
    MakeFullSize(ws, crop.cropRect);
    p.Cell_ReadColorFromMI_2017(views.progress);
    p.AddonCell_ReadColorFromMI_2017(views.progress);
    label += QStringLiteral(" ReadC2-") + ms(watch);
    if (timeLabel) *timeLabel = label;

    watch.restart();
    Status drawn;
    // Only the requested target is drawn, each at its own scale: CellPlanScale for the cell
    // preview, PreviewScale for the main view.
    if (target == PreviewTarget::CellPreview && views.cellPreview)
        drawn = Draw_MosaicToView(ws, kDrawSourceColor, *views.cellPreview, p.cfg.CellPlanScale, views.progress);
    else if (target == PreviewTarget::MainView && views.mainView)
        drawn = Draw_MosaicToView(ws, kDrawSourceColor, *views.mainView, p.cfg.PreviewScale, views.progress);
    label += QStringLiteral("  Draw") + ms(watch);
    if (timeLabel) *timeLabel = label;
    // Cleared whatever the drawing returned, because the layout and colours were already read.
    p.SizeChanged = false;
    return drawn;
}

void PrepareSimilarTiles(Workspace& ws)
{
    // With the option off nothing is loaded, and groups set earlier are left untouched.
    if (!ws.similarTiles.asOne) return;
    ws.similarTiles.setGroups(SimilarGroups(LoadTileFingerprints(ws.mtilelib)));
}

namespace {
// `coloursRead`: the cells' colours were just read from this crop at this size (the size
// step before a create does it), so the photo is not cropped and read a second time.
Status renderMosaic(Workspace& ws, const NewProjectSettings& s, const CropState& crop, QString* timeLabel,
                    MosaicPhaseTimes* phases, bool coloursRead = false)
{
    TMosaicProject& p = ws.mproject;
    QElapsedTimer watch;
    watch.start();
    // The options and the similar-tiles flag are taken from the settings on every run, before
    // PrepareSimilarTiles checks that flag.
    ws.moptions = ReadRenderOptions(s, ws.moptions);
    ws.similarTiles.asOne = s.similarAsOne;
    BuildPatternShapeMasks(ws.shapeMasks, p.patterncfg);
    // Use counts and each cell's tile ID are reset, so the use limits count only this search.
    ws.mtilelib.ZeroUsecount();
    p.cell_ClearTileID();
    // Skipped when CreateMosaicCommand's PreviewPipeline has just read the colours from this crop
    // at this size.
    if (!coloursRead) {
        MakeFullSize(ws, crop.cropRect);
        p.Cell_ReadColorFromMI_2017(nullptr);
    }
    if (timeLabel) *timeLabel += QStringLiteral("ReadColor") + ms(watch);
    // Phase times accumulate with +=, so the layout time CreateMosaicCommand measured beforehand
    // stays in the colour phase.
    if (phases) phases->colours += seconds(watch);
    watch.restart();
    PrepareSimilarTiles(ws);
    p.Search_withoptions(nullptr);
    p.Rendered = true;
    if (timeLabel) *timeLabel += QStringLiteral("  Render") + ms(watch);
    if (phases) phases->search += seconds(watch);
    // Always succeeds; the Status return keeps it in step with the other stages.
    return {};
}
} // namespace

Status RenderMosaic(Workspace& ws, const NewProjectSettings& s, const CropState& crop, QString* timeLabel)
{
    // This public form records no phase times and never skips the colour reading.
    return renderMosaic(ws, s, crop, timeLabel, nullptr);
}

namespace {
Status drawFinalMosaic(Workspace& ws, QImage& mainView, Progress* progress)
{
    // PreviewBMPsize is reset to 8000 and the sizes are recomputed, so PreviewScale comes from
    // that setting whatever was set since.
    ws.mproject.cfg.PreviewBMPsize = 8000;
    ws.mproject.MainSize_Update();
    return Draw_MosaicToView(ws, kDrawFinal, mainView, ws.mproject.cfg.PreviewScale, progress);
}
} // namespace

Status CreateMosaic(Workspace& ws, const NewProjectSettings& s, const CropState& crop, QSize cellPreviewSize,
                    QImage& mainView, Progress* progress, QString* timeLabel)
{
    SizeUpdate(ws, s, cellPreviewSize);
    // A failed render returns before anything is drawn.
    if (Status st = RenderMosaic(ws, s, crop, timeLabel); !st) return st;
    return drawFinalMosaic(ws, mainView, progress);
}

int CellsLeftEmptyByUseLimit(const NewProjectSettings& s, int tiles)
{
    // Only a grid (page 0) with the use limit on can leave cells empty this way.
    if (s.patternPage != 0 || !s.repeatMaxOn) return 0;
    // 64-bit products keep large counts from overflowing: 48 x 48 gives 2304 cells, 9 tiles x 50
    // uses gives 450 fillable, so 1854 stay empty.
    const std::int64_t cells = std::int64_t(truncToInt(s.horizontalCount)) * truncToInt(s.verticalCount);
    // Negative tile counts or limits count as 0, so fillable is never negative.
    const std::int64_t fillable = std::int64_t(std::max(tiles, 0)) * std::max(truncToInt(s.repeatMax), 0);
    return cells > fillable ? int(cells - fillable) : 0;
}

QString EmptyCellsWarning(const NewProjectSettings& s, int tiles)
{
    const int empty = CellsLeftEmptyByUseLimit(s, tiles);
    if (empty <= 0) return {};
    // Recomputed only for the message; a positive `empty` already implies the grid case.
    const std::int64_t cells = std::int64_t(truncToInt(s.horizontalCount)) * truncToInt(s.verticalCount);
    return QStringLiteral("With %1 tiles used at most %2 times each, %3 of %4 cells will stay empty.")
        .arg(tiles)
        .arg(truncToInt(s.repeatMax))
        .arg(empty)
        .arg(cells);
}

Status CreateMosaicCommand(Workspace& ws, const NewProjectSettings& s, const CropState& crop, QSize cellPreviewSize,
                           QImage& mainView, Progress* progress, QString* timeLabel, MosaicPhaseTimes* phases,
                           const std::function<void()>& searched)
{
    // Both preconditions are checked before any state changes.
    if (ws.mainImage.isNull()) return Failure(QStringLiteral("Please pick a main image first."));
    if (ws.mtilelib.Count <= 0)
        return Failure(QStringLiteral("The tile library holds no tiles. Please choose a tile library with photos."));
    if (timeLabel) timeLabel->clear();
    QElapsedTimer watch;
    watch.start();
    // Every tile up to kTileCountMax is enabled again on each create; RenderMosaicAgain leaves the
    // flags alone.
    const int count = std::min(ws.mtilelib.Count, kTileCountMax);
    for (int i = 0; i < count; ++i)
        ws.mtilelib.ItemEnable[i] = 1;
    // Read before PreviewPipeline clears it; it then tells renderMosaic that the colours were just
    // read.
    const bool sized = ws.mproject.SizeChanged;
    if (sized) {
        // No target and no views: layout, full-size image and colours only, with no drawing and no
        // time label.
        if (Status st = PreviewPipeline(ws, s, crop, cellPreviewSize, PreviewTarget::None, {}, nullptr); !st) return st;
    }
    // When the size did not change, this phase covers only the checks and enabling above.
    if (phases) phases->colours += seconds(watch);
    // The same settings give the same sizes, so colours read just above still hold.
    SizeUpdate(ws, s, cellPreviewSize);
    if (Status st = renderMosaic(ws, s, crop, timeLabel, phases, sized); !st) return st;
    // Called only after the search has succeeded and before the drawing.
    if (searched) searched();
    // The drawing is timed on its own, so each figure follows its own step.
    watch.restart();
    Status drawn = drawFinalMosaic(ws, mainView, progress);
    if (timeLabel) *timeLabel += QStringLiteral("  Draw") + ms(watch);
    if (phases) phases->render += seconds(watch);
    // The beep sounds even when the drawing failed; the drawing's Status is returned after it.
    Beep(ws.platform);
    return drawn;
}

Status RenderMosaicAgain(Workspace& ws, QImage& mainView, Progress* progress)
{
    TMosaicProject& p = ws.mproject;
    // An opened project has both of these set by LoadMosaicProjectFolder.
    if (ws.fullSizeImage.isNull() || ws.mainImageScale <= 0)
        return Failure(QStringLiteral("The mosaic has no main picture to match; create or open a mosaic first."));
    BuildPatternShapeMasks(ws.shapeMasks, p.patterncfg);
    ws.mtilelib.ZeroUsecount();
    p.cell_ClearTileID();
    // Colours are read from the existing full-size image without cropping again, so the layout
    // stays as it is; the search then honours the current enable flags.
    p.Cell_ReadColorFromMI_2017(nullptr);
    p.AddonCell_ReadColorFromMI_2017(nullptr);
    PrepareSimilarTiles(ws);
    p.Search_withoptions(nullptr);
    p.Rendered = true;
    return Draw_MosaicToView(ws, kDrawFinal, mainView, p.cfg.PreviewScale, progress);
}

bool SetPriorityAt(Workspace& ws, float x, float y, int level)
{
    TMosaicProject& p = ws.mproject;
    // The hit test uses CellPlanScale, the scale at which the priority view is drawn.
    const float scale = static_cast<float>(p.cfg.CellPlanScale);
    const TPoint hit = p.Cell_GetIdByMouse(x, y, scale);
    // Both coordinates non-negative is a grid cell, indexed as [row Y][column X].
    if (hit.X >= 0 && hit.Y >= 0) {
        p.Cells[hit.Y][hit.X].PriLevel = level;
        return true;
    }
    // A non-negative X with a negative Y is taken as the add-on index directly; otherwise the
    // add-on hit test runs. The index must be below both AddonTilesCount and kAddonCapacity.
    const int addon = hit.X >= 0 ? hit.X : p.Cell_GetAddonIdByMouse(x, y, scale);
    if (addon >= 0 && addon < std::min(p.cfg.AddonTilesCount, kAddonCapacity)) {
        p.AddonTiles[addon].PriLevel = level;
        return true;
    }
    return false;
}

QString QuickSaveFile(const Workspace& ws)
{
    // A fixed name under DataRoot, so every quick save uses the same path.
    return joinPath(ws.folders.DataRoot, QStringLiteral("TempMosaic.Prj"));
}

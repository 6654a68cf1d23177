/*
 * Measures how a mosaic reads from a distance and advises a cell count. ProjectPrintWidthMm and
 * ProjectCellWidthMm turn the project's size into millimetres, PrepareViewingPair brings photo and
 * mosaic to one size, and MeasureViewingCurve scores them per distance. AdviseCellCount drives the
 * workspace through SizeUpdate, AutoCropRect, PreviewPipeline and RenderMosaic for each column
 * count, then redraws and scores once per enhance level. The text and side-by-side helpers format
 * the results for display.
 */
#include "render/viewing_advice.h"

#include "engine/workspace.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

double ProjectPrintWidthMm(const TprojectCFG& cfg)
{
    // CanvasUnit 0 is inches and 1 is millimetres; any other unit is pixels at CanvasPPI, so 3000
    // px at 300 PPI gives 10 in, or 254 mm.
    switch (cfg.CanvasUnit) {
    case 0:
        return cfg.FullWidthF * 25.4;
    case 1:
        return cfg.FullWidthF;
    default:
        return cfg.CanvasPPI > 0 ? cfg.FullWidthPX / cfg.CanvasPPI * 25.4 : 0;
    }
}

double ProjectCellWidthMm(const TprojectCFG& cfg, double printWidthMm)
{
    // The cell's share of the full width, scaled to the print: CellWdf 2 of FullWidthF 40 at 1000
    // mm gives 50 mm.
    return cfg.FullWidthF > 0 ? printWidthMm * cfg.CellWdf / cfg.FullWidthF : 0;
}

ViewingPair PrepareViewingPair(const QImage& photo, const QImage& mosaic, int maxSide)
{
    // The size follows the mosaic alone, so the photo is stretched to it and both pictures' pixels
    // line up for scoring.
    const QSize size = ViewingPictureSize(mosaic.size(), maxSide);
    return {PrepareViewingPicture(photo, size), PrepareViewingPicture(mosaic, size)};
}

ViewingCurve MeasureViewingCurve(const ViewingPair& pair, double printWidthMm, double cellWidthMm,
                                 const std::vector<double>& distancesM)
{
    ViewingCurve curve;
    for (double d : distancesM)
        curve.points.push_back({d, ViewingScore(pair.photo, pair.mosaic, printWidthMm, d)});
    curve.appearsFromM = PhotoAppearsFrom(pair.photo, pair.mosaic, printWidthMm);
    curve.tilesRecognisableToM = TilesRecognisableUpTo(cellWidthMm);
    return curve;
}

QString DistanceText(double metres, bool imperial)
{
    // One foot is 0.3048 m, so 2 m reads as "6.6 ft".
    const double v = imperial ? metres / 0.3048 : metres;
    const QString unit = imperial ? QStringLiteral(" ft") : QStringLiteral(" m");
    // Two significant figures: the model gives a distance "about" so far.
    const int decimals = v < 10 ? 1 : 0;
    return QString::number(v, 'f', decimals) + unit;
}

QString ViewingSummaryText(const ViewingCurve& curve, bool imperial)
{
    const QString appears =
        curve.appearsFromM
            ? QStringLiteral("the photo appears from about %1").arg(DistanceText(*curve.appearsFromM, imperial))
            : QStringLiteral("the photo does not appear within %1").arg(DistanceText(100, imperial));
    return appears + QStringLiteral("; single tiles are recognisable up to about %1")
                         .arg(DistanceText(curve.tilesRecognisableToM, imperial));
}

QImage SideBySide(const QImage& photo, const QImage& mosaic, QSize each)
{
    // Photo left, mosaic right, each fitted and centred in its `each` box; a null picture leaves
    // its box white. A 400x300 picture in a 400x400 box is drawn at y 50.
    const int gap = 8;
    QImage out(each.width() * 2 + gap, each.height(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    int x = 0;
    for (const QImage* img : {&photo, &mosaic}) {
        if (!img->isNull()) {
            const QSize fitted = img->size().scaled(each, Qt::KeepAspectRatio);
            p.drawImage(
                QRect(QPoint(x + (each.width() - fitted.width()) / 2, (each.height() - fitted.height()) / 2), fitted),
                *img);
        }
        x += each.width() + gap;
    }
    return out;
}

namespace {

// The picture side at which the eye's finest resolution from `distanceM` is reached.
int sideForDistance(double printWidthMm, double distanceM)
{
    // The angle the print width fills at the distance: 1000 mm at 2 m gives 2·atan(0.25), about
    // 28.1 degrees, times kMaxSamplesPerDegree, then clamped to 256..kViewingPictureMaxSide.
    const double degrees = 2.0 * std::atan(printWidthMm / 2.0 / (distanceM * 1000.0)) * 180.0 / 3.14159265358979;
    return std::clamp(int(std::ceil(degrees * kMaxSamplesPerDegree)), 256, kViewingPictureMaxSide);
}

} // namespace

Result<Advice> AdviseCellCount(Workspace& ws, const NewProjectSettings& base, const AdviceRequest& request,
                               Progress* progress)
{
    // Both checks fail before anything in the workspace is changed.
    if (ws.mainImage.isNull()) return Result<Advice>::failure(QStringLiteral("Please pick a main image first."));
    if (ws.mtilelib.Count <= 0)
        return Result<Advice>::failure(
            QStringLiteral("The tile library holds no tiles. Please choose a tile library with photos."));
    const QSize cellPreview(400, 400);
    // Rows are columns times height over width: a 3:2 landscape photo (0.667) at 24 columns gives
    // 16 rows.
    const double aspect = double(ws.mainImage.height()) / ws.mainImage.width();
    const int side = sideForDistance(request.printWidthMm, request.distanceM);
    Advice advice;
    const int total = int(request.columnCounts.size() * request.enhanceLevels.size());
    if (progress) progress->setMaximum(total);
    for (int columns : request.columnCounts) {
        NewProjectSettings s = base;
        s.patternPage = 0;
        s.horizontalCount = std::clamp(columns, 5, 100);
        s.verticalCount = std::clamp(int(std::lround(columns * aspect)), 5, 100);
        s.tileHeight = s.tileWidth;
        SizeUpdate(ws, s, cellPreview);
        CropState crop;
        AutoCropRect(ws, crop);
        QImage unused;
        // Every tile up to kTileCountMax is enabled, so each trial searches the whole library
        // whatever was disabled before.
        const int count = std::min(ws.mtilelib.Count, kTileCountMax);
        for (int i = 0; i < count; ++i)
            ws.mtilelib.ItemEnable[i] = 1;
        if (Status st = PreviewPipeline(ws, s, crop, cellPreview, PreviewTarget::None, {}, nullptr); !st)
            return Result<Advice>::failure(st.error());
        if (Status st = RenderMosaic(ws, s, crop, nullptr); !st) return Result<Advice>::failure(st.error());
        const TprojectCFG& cfg = ws.mproject.cfg;
        // Scales the larger of the project's full width and height to `side` pixels.
        const double scale = side / std::max(cfg.FullWidthF, cfg.FullHeightF);
        const double cellMm = ProjectCellWidthMm(cfg, request.printWidthMm);
        OpponentPicture photo;
        for (double enhance : request.enhanceLevels) {
            // Colour enhance acts only in the drawing; the search stays.
            ws.moptions.ColorAdjust = enhance;
            QImage mosaic;
            if (Status st = Draw_MosaicToView(ws, kDrawFinal, mosaic, scale, nullptr); !st)
                return Result<Advice>::failure(st.error());
            mosaic.setDevicePixelRatio(1.0);
            // The photo is prepared once per column count, at the first drawing's size; later
            // enhance levels draw the same layout and so the same size.
            if (photo.isNull()) photo = PrepareViewingPicture(ws.fullSizeImage, mosaic.size());
            const OpponentPicture test = PrepareViewingPicture(mosaic, mosaic.size());
            AdviceTrial t;
            t.columns = cfg.Hcc;
            t.rows = cfg.Vcc;
            t.colorAdjust = enhance;
            t.score = ViewingScore(photo, test, request.printWidthMm, request.distanceM);
            t.cellWidthMm = cellMm;
            t.tilesRecognisableToM = TilesRecognisableUpTo(cellMm);
            advice.trials.push_back(t);
            if (progress) progress->setValue(int(advice.trials.size()));
        }
    }
    if (progress) progress->setValue(0);
    // The workspace's layout is the last trial's, not the settings' the caller keeps.
    ws.mproject.SizeChanged = true;
    ws.moptions.ColorAdjust = base.colorAdjust;
    // Trials run from few cells to many and from little enhance to much: the first that
    // reads as the photo is the proposal.
    for (std::size_t i = 0; i < advice.trials.size(); ++i)
        if (advice.trials[i].score < kPhotoAppearsScore) {
            advice.proposed = int(i);
            advice.reachesGoodScore = true;
            return advice;
        }
    // No trial reached the threshold: the lowest score is proposed, an earlier trial winning a
    // tie; with no trials proposed stays -1.
    for (std::size_t i = 0; i < advice.trials.size(); ++i)
        if (advice.proposed < 0 || advice.trials[i].score < advice.trials[advice.proposed].score)
            advice.proposed = int(i);
    return advice;
}

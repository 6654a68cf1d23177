#pragma once
// How a mosaic will look on the wall: its recognisability score over viewing distances
// (the S-CIELAB score of imaging/viewing_distance.h between the photo and the mosaic),
// the distance from which the photo appears, how far single tiles stay recognisable,
// and advice on the cell count and colour enhance for a distance.

#include "engine/main_image.h"
#include "imaging/viewing_distance.h"
#include "platform/result.h"
#include "render/mosaic_workflow.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class Progress;
class Workspace;
struct TprojectCFG;

// The project's printed width in millimetres: its real-unit width (FullWidthF) in inch
// or mm, or for the pixel unit the output pixels at CanvasPPI. 0 without a size.
double ProjectPrintWidthMm(const TprojectCFG& cfg);
// The printed width of one cell (CellWdf) when the whole project is `printWidthMm` wide.
double ProjectCellWidthMm(const TprojectCFG& cfg, double printWidthMm);

struct ViewingPoint {
    double distanceM = 0;
    double score = 0;
};

struct ViewingCurve {
    std::vector<ViewingPoint> points;
    std::optional<double> appearsFromM; // PhotoAppearsFrom over 0.3..100 m
    double tilesRecognisableToM = 0;    // TilesRecognisableUpTo the cell width
};

// Both pictures prepared once at the mosaic's size reduced to kViewingPictureMaxSide
// (the photo is stretched to it: a cropped photo has the mosaic's proportions).
struct ViewingPair {
    OpponentPicture photo;
    OpponentPicture mosaic;
};
ViewingPair PrepareViewingPair(const QImage& photo, const QImage& mosaic, int maxSide = kViewingPictureMaxSide);

// The score at each distance, the distance from which the photo appears and how far
// tiles stay recognisable.
ViewingCurve MeasureViewingCurve(const ViewingPair& pair, double printWidthMm, double cellWidthMm,
                                 const std::vector<double>& distancesM);

// "the photo appears from about X m; single tiles are recognisable up to about Y m",
// or "...does not appear within 100 m..." when the score never falls below the
// threshold. `imperial` gives feet.
QString ViewingSummaryText(const ViewingCurve& curve, bool imperial);
// A distance for texts: "0.8 m", "12 m"; in feet "2.5 ft", "40 ft".
QString DistanceText(double metres, bool imperial);

// `photo` and `mosaic` each scaled smoothly to fit `each`, side by side on white with a
// gap of 8 pixels: how the pictures are shown for a distance.
QImage SideBySide(const QImage& photo, const QImage& mosaic, QSize each);

// What the advice tries.
struct AdviceRequest {
    double printWidthMm = 1000;
    double distanceM = 2;
    std::vector<int> columnCounts{16, 24, 32, 40, 48, 64, 80, 100};
    std::vector<double> enhanceLevels{0.1, 0.25, 0.4};
};

struct AdviceTrial {
    int columns = 0;
    int rows = 0;
    double colorAdjust = 0;
    double score = 0;
    double cellWidthMm = 0;
    double tilesRecognisableToM = 0;
};

struct Advice {
    std::vector<AdviceTrial> trials; // in the order tried
    int proposed = -1;               // index into trials; -1 when nothing was tried
    bool reachesGoodScore = false;   // the proposal scores below kPhotoAppearsScore
};

// For each column count (rows follow the photo's proportions, square tiles, within
// 5..100) runs the search (the fast one) once on the new-project settings `base`, then
// draws the mosaic at the resolution the eye resolves from the distance (at most
// kViewingPictureMaxSide) once per colour enhance level and scores it against the
// cropped photo. Proposes the fewest cells that score below kPhotoAppearsScore, with the
// least enhance that does; when none does, the best score. Leaves the workspace holding
// the last trial. Fails like CreateMosaicCommand without a photo or tiles.
Result<Advice> AdviseCellCount(Workspace& ws, const NewProjectSettings& base, const AdviceRequest& request,
                               Progress* progress);

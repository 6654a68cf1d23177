// mosaic score and mosaic advise: how a mosaic will look from the distances people will
// stand at, and which cell count and colour enhance to choose for one.

#include "cli/cli_common.h"
#include "cli/cli_project.h"

#include "engine/data_folders.h"
#include "engine/workspace.h"
#include "imaging/picture_io.h"
#include "packages/sample_content.h"
#include "platform/file_io.h"
#include "render/project_folder.h"
#include "render/viewing_advice.h"
#include "tilelib/tilelib.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// "1000mm", "100cm", "1.5m", "40in", "3ft" or a bare number in `bareUnit`, in metres.
double lengthValue(const QString& option, const QString& text, const QString& bareUnit)
{
    // Accepts digits with an optional fraction and one of five units; without a unit the number is
    // read in bareUnit. Worked values: "6ft" gives 1.8288 m, "40in" gives 1.016 m, and with
    // bareUnit "mm" a bare "1000" gives 1 m.
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(mm|cm|m|in|ft)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        throw UsageError{
            QStringLiteral("%1 expects a length such as 1000mm, 2m, 40in or 6ft, got \"%2\"").arg(option, text)};
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2).isEmpty() ? bareUnit : m.captured(2);
    const double metres = unit == QLatin1String("mm")   ? v / 1000
                          : unit == QLatin1String("cm") ? v / 100
                          : unit == QLatin1String("in") ? v * 0.0254
                          : unit == QLatin1String("ft") ? v * 0.3048
                                                        : v;
    // "0m" matches the pattern but is refused here.
    if (!(metres > 0)) throw UsageError{QStringLiteral("%1 must be above 0, got \"%2\"").arg(option, text)};
    return metres;
}

// Fixed-point text with the given number of decimals, e.g. number(0.5, 2) is "0.50".
QString number(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

int cmdMosaicScore(const QStringList& args)
{
    CliArgs a(args, {"--print-width", "--distance", "--save-views"}, {"--json"});
    const QString folder = projectFolderOf(a.positional(0, "PROJECT"));
    std::vector<double> distances;
    // Empty pieces are dropped, so "1m,,2m" gives two distances; each piece without a unit is read
    // in metres.
    for (const QString& d : a.value("--distance", "0.5m,1m,2m,4m").split(QLatin1Char(','), Qt::SkipEmptyParts))
        distances.push_back(lengthValue(QStringLiteral("--distance"), d, QStringLiteral("m")));
    // Reached only when the list has nothing in it, e.g. "--distance ,".
    if (distances.empty())
        throw UsageError{QStringLiteral("--distance expects one or more lengths separated by commas")};
    const bool printWidthGiven = a.has("--print-width");
    const double givenWidthMm =
        printWidthGiven ? 1000 * lengthValue(QStringLiteral("--print-width"), a.value("--print-width"), "mm") : 0;

    auto ws = makeProjectWorkspace(0);
    QImage mosaic;
    if (Status st = OpenMosaicProject(*ws, joinPath(folder, QStringLiteral("Mosaic.Prj")), mosaic, nullptr); !st)
        return failWith(st.error());
    mosaic.setDevicePixelRatio(1.0);
    const TprojectCFG& cfg = ws->mproject.cfg;
    // Without --print-width the project's own printed width is used; if that is not above 0 the
    // command fails.
    const double printWidthMm = printWidthGiven ? givenWidthMm : ProjectPrintWidthMm(cfg);
    if (!(printWidthMm > 0))
        return failWith(QStringLiteral("%1: the project has no printed size; give --print-width").arg(folder));

    const ViewingPair pair = PrepareViewingPair(ws->fullSizeImage, mosaic);
    const ViewingCurve curve =
        MeasureViewingCurve(pair, printWidthMm, ProjectCellWidthMm(cfg, printWidthMm), distances);
    if (a.has("--save-views")) {
        // The photo and the mosaic as seen from each distance, side by side.
        const QString dir = a.value("--save-views");
        // mkpath makes any missing parent folders; its result is not checked, so a folder that
        // cannot be made shows up as a failed save.
        QDir().mkpath(dir);
        for (double d : distances) {
            const QImage photo = SeenPictureToImage(SeenFromDistance(pair.photo, printWidthMm, d));
            const QImage mosaicSeen = SeenPictureToImage(SeenFromDistance(pair.mosaic, printWidthMm, d));
            // The distance gets two decimals in the name: 0.5 m becomes "seen_0.50m.png".
            const QString file = joinPath(dir, QStringLiteral("seen_%1m.png").arg(number(d, 2)));
            if (Status st = SavePicture(SideBySide(photo, mosaicSeen, QSize(600, 600)), file); !st)
                return failWith(st.error());
        }
    }

    // The JSON is built by hand; appears_from_m is null when the curve has no such distance, and
    // distance_m uses arg's default number format rather than two decimals.
    if (a.flag("--json")) {
        QStringList items;
        for (const ViewingPoint& p : curve.points)
            items << QStringLiteral("{\"distance_m\": %1, \"score\": %2}").arg(p.distanceM).arg(number(p.score, 1));
        const QString appears = curve.appearsFromM ? number(*curve.appearsFromM, 2) : QStringLiteral("null");
        printLine(QStringLiteral("{\"distances\": [%1], \"appears_from_m\": %2, \"tiles_recognisable_to_m\": %3}")
                      .arg(items.join(QStringLiteral(", ")), appears, number(curve.tilesRecognisableToM, 2)));
        return kExitOk;
    }
    printLine(QStringLiteral("print width %1 mm, %2 x %3 cells of %4 mm")
                  .arg(number(printWidthMm, 0))
                  .arg(cfg.Hcc)
                  .arg(cfg.Vcc)
                  .arg(number(ProjectCellWidthMm(cfg, printWidthMm), 1)));
    printLine(QStringLiteral("distance   score  (mean S-CIELAB Delta E*ab, lower is closer to the photo)"));
    // Each row pads the distance to 7 and the score to 6 characters, then adds its band text.
    for (const ViewingPoint& p : curve.points)
        printLine(QStringLiteral("%1 m  %2  %3")
                      .arg(number(p.distanceM, 2), 7)
                      .arg(number(p.score, 1), 6)
                      .arg(ViewingScoreBand(p.score)));
    // The summary uses metric units.
    printLine(ViewingSummaryText(curve, /*imperial=*/false));
    return kExitOk;
}

int cmdMosaicAdvise(const QStringList& args)
{
    CliArgs a(
        args,
        {"--photo", "--library", "--print-width", "--distance", "--seed", "--cols", "--color-adjust", "--random-level"},
        {"--no-repeat-max", "--no-repeat-radius"});
    const QString photo = a.value("--photo");
    const QString library = a.value("--library");
    if (photo.isEmpty() || library.isEmpty()) throw UsageError{QStringLiteral("--photo and --library are required")};
    AdviceRequest request;
    // Defaults are a 1000 mm print width seen from 2 m; a bare --print-width is in millimetres, a
    // bare --distance in metres.
    request.printWidthMm =
        1000 * lengthValue(QStringLiteral("--print-width"), a.value("--print-width", "1000mm"), "mm");
    request.distanceM = lengthValue(QStringLiteral("--distance"), a.value("--distance", "2m"), "m");
    // Given counts replace the request's own list; empty pieces are not dropped here, so "20,,40"
    // is a usage error. The list is sorted ascending and duplicates stay.
    if (a.has("--cols")) {
        request.columnCounts.clear();
        for (const QString& c : a.value("--cols").split(QLatin1Char(','))) {
            bool ok = false;
            const int n = c.toInt(&ok);
            if (!ok || n < 5 || n > 100)
                throw UsageError{QStringLiteral("--cols expects column counts of 5..100, got \"%1\"").arg(c)};
            request.columnCounts.push_back(n);
        }
        std::sort(request.columnCounts.begin(), request.columnCounts.end());
    }
    // Levels must lie in 0..01 to 0.5, the same range as mosaic create's --color-adjust; the list
    // is then sorted ascending.
    if (a.has("--color-adjust")) {
        request.enhanceLevels.clear();
        for (const QString& c : a.value("--color-adjust").split(QLatin1Char(','))) {
            bool ok = false;
            const double v = c.toDouble(&ok);
            if (!ok || v < 0.01 || v > 0.5)
                throw UsageError{QStringLiteral("--color-adjust expects levels of 0.01..0.5, got \"%1\"").arg(c)};
            request.enhanceLevels.push_back(v);
        }
        std::sort(request.enhanceLevels.begin(), request.enhanceLevels.end());
    }

    // The seed defaults to 1, so runs without --seed try the same mosaics.
    auto ws = makeProjectWorkspace(static_cast<std::uint32_t>(a.intValue("--seed", 1)));
    // As in mosaic create, the data folders are computed from the program's folder and the
    // documents folder.
    ws->folders = ComputeDataFolders(QCoreApplication::applicationDirPath(), DocumentsFolder());
    if (Status st = ws->mtilelib.LoadTilelib(GetTilelibFileName(library)); !st) return failWith(st.error());
    auto picture =
        photo.startsWith(QLatin1String("embedded:"))
            ? LoadPictureFromBytes(
                  ReadEmbeddedContent(EmbeddedContentRoot(), QStringLiteral("pngimage_") + photo.mid(9)), photo)
            : LoadPicture(photo);
    if (!picture) return failWith(picture.error());
    ws->mainImage = *picture;
    ws->zoomedImage = *picture;
    ws->screenScale = 1.0f;

    // The lambda runs at once, so the progress display lives only while the trials run and ends
    // before the table is printed.
    Result<Advice> advice = [&] {
        TerminalProgress progress(QStringLiteral("Trying"));
        NewProjectSettings settings;
        settings.repeatMaxOn = !a.flag("--no-repeat-max");
        settings.repeatRadiusOn = !a.flag("--no-repeat-radius");
        // Only these three settings come from the command line; the others keep
        // NewProjectSettings' defaults.
        settings.randomLevel = rangedInt(a, QStringLiteral("--random-level"), 15, 1, 100);
        return AdviseCellCount(*ws, settings, request, &progress);
    }();
    if (!advice) return failWith(advice.error());
    printLine(QStringLiteral("print width %1 mm, seen from %2 m; tried (fast search, reduced render):")
                  .arg(number(request.printWidthMm, 0), number(request.distanceM, 2)));
    printLine(QStringLiteral("   cells  enhance  cell mm  score  tiles recognisable to"));
    for (const AdviceTrial& t : advice->trials)
        printLine(QStringLiteral("%1  %2  %3  %4  %5 m")
                      .arg(QStringLiteral("%1 x %2").arg(t.columns).arg(t.rows), 9)
                      .arg(number(t.colorAdjust, 2), 7)
                      .arg(number(t.cellWidthMm, 1), 7)
                      .arg(number(t.score, 1), 5)
                      .arg(number(t.tilesRecognisableToM, 1), 6));
    // proposed indexes the chosen trial; reachesGoodScore picks the wording of the closing line.
    const AdviceTrial& best = advice->trials[advice->proposed];
    printLine(
        QStringLiteral("%1: %2 x %3 cells (--cols %2 --rows %3), colour enhance %4 (--color-adjust %4): score %5, "
                       "%6; single tiles recognisable up to about %7")
            .arg(advice->reachesGoodScore ? QStringLiteral("proposal")
                                          : QStringLiteral("no trial reads as the photo from there; closest"))
            .arg(best.columns)
            .arg(best.rows)
            .arg(number(best.colorAdjust, 2))
            .arg(number(best.score, 1))
            .arg(ViewingScoreBand(best.score))
            .arg(DistanceText(best.tilesRecognisableToM, false)));
    return kExitOk;
}

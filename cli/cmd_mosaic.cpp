// mosaic create / export / info, and chart: the new-project workflow, the main window's
// views and the colour range charts without windows.

#include "cli/cli_common.h"

#include "engine/builtin_patterns.h"
#include "engine/data_folders.h"
#include "engine/patterns.h"
#include "engine/project_info.h"
#include "engine/workspace.h"
#include "imaging/picture_io.h"
#include "output/print_export.h"
#include "packages/sample_content.h"
#include "platform/file_io.h"
#include "platform/memory_pages.h"
#include "render/color_charts.h"
#include "render/mosaic_views.h"
#include "render/mosaic_workflow.h"
#include "render/project_folder.h"
#include "render/working_views.h"
#include "tilelib/parked_measurements.h"
#include "tilelib/tilelib.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <memory>

namespace {

// The cell preview of the new-project window; only its size matters without a window.
const QSize kCellPreviewSize(400, 400);
// Pictures from this size on (4000 x 4000 pixels) are drawn with the library's
// measurements parked in its catalogue.
constexpr qint64 kParkBesidePictureBytes = qint64(64) * 1000 * 1000;

// The options of mosaic create that are followed by a value, as opposed to kCreateFlags, which
// stand alone; both lists go to the CliArgs parser at the start of cmdMosaicCreate.
const QStringList kCreateValued = {"--photo",    "--library",      "--out",          "--pattern",       "--cols",
                                   "--rows",     "--tile-width",   "--tile-height",  "--gap-x",         "--gap-y",
                                   "--unit",     "--ppi",          "--enhance",      "--crop",          "--seed",
                                   "--dither",   "--random-level", "--repeat-max",   "--repeat-radius", "--repeat-min",
                                   "--weight-l", "--weight-c",     "--color-adjust", "--alpha-blend",   "--grout",
                                   "--picture"};
// Most flags turn a setting on or off; --overwrite and --timings steer the run itself rather than
// the mosaic.
const QStringList kCreateFlags = {"--scanline",  "--no-dither",     "--no-repeat-max", "--no-repeat-radius", "--use-all",
                                  "--rgb-match", "--bg-main-image", "--overwrite",     "--similar-as-one",   "--timings"};

// An empty value counts the same as a missing option, so both "--photo" left out and "--photo="
// given empty throw the usage error naming the option.
QString need(const CliArgs& a, const char* name)
{
    const QString v = a.value(QString::fromLatin1(name));
    if (v.isEmpty()) throw UsageError{QStringLiteral("%1 is required").arg(QLatin1String(name))};
    return v;
}

// A pattern given as a ".pat" file, or by name among the installed patterns, or by name
// of a built-in pattern.
Result<TpatternCfg> findPattern(const Workspace& ws, const QString& spec)
{
    // Starting from the default pattern means an empty spec, that is no --pattern at all, returns
    // the default pattern unchanged.
    TpatternCfg pattern = DefaultPattern();
    if (spec.isEmpty()) return pattern;
    // An existing file wins over a name, so a file in the current folder is loaded even if an
    // installed or built-in pattern has the same name.
    if (QFileInfo(spec).isFile()) {
        if (Status st = LoadPattern(pattern, spec); !st) return Result<TpatternCfg>::failure(st.error());
        return pattern;
    }
    // Names are compared with their ".pat" ending, so "brick" and "brick.pat" both look for
    // "brick.pat".
    const QString wanted = spec.endsWith(QLatin1String(".pat")) ? spec : spec + QStringLiteral(".pat");
    QStringList names, paths;
    // ListPatterns fills two parallel lists, a name and its path at the same index; indexOf takes
    // the first match, so a name found in both folders resolves to whichever entry ListPatterns
    // put first.
    ListPatterns(names, paths, ws.folders.programPatternFolder, ws.folders.userPatternFolder);
    const int i = names.indexOf(wanted);
    if (i >= 0) {
        if (Status st = LoadPattern(pattern, paths[i]); !st) return Result<TpatternCfg>::failure(st.error());
        return pattern;
    }
    // Built-in patterns are only searched after the installed ones, so an installed file of the
    // same name takes their place.
    for (const BuiltinPattern& b : BuiltinPatterns())
        if (b.fileName == wanted) return b.pattern;
    return Result<TpatternCfg>::failure(QStringLiteral("%1: no such pattern file or pattern name").arg(spec));
}

// Maps --unit to the settings' unit index: inch 0, mm 1, pixel 2. The comparison is
// case-sensitive, so "MM" is a usage error.
int unitIndexOf(const QString& unit)
{
    if (unit == QLatin1String("inch")) return 0;
    if (unit == QLatin1String("mm")) return 1;
    if (unit == QLatin1String("pixel")) return 2;
    throw UsageError{QStringLiteral("--unit expects pixel, inch or mm, got \"%1\"").arg(unit)};
}

// The text must parse as hexadecimal and be exactly six characters; the alpha byte is then forced
// opaque, so "FF8800" gives 0xFFFF8800.
TAlphaColor parseColour(const QString& text)
{
    bool ok = false;
    const uint rgb = text.toUInt(&ok, 16);
    if (!ok || text.size() != 6) throw UsageError{QStringLiteral("--grout expects RRGGBB, got \"%1\"").arg(text)};
    return 0xFF000000u | rgb;
}

// A missing folder counts as empty; an existing plain file does not, so --out naming a file is
// refused without --overwrite. Hidden and system entries count too, so a folder holding only a
// hidden file is not empty.
bool folderIsEmptyOrMissing(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) return true;
    return info.isDir() && QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// The workspace of one CLI run: folders computed (not created) so installed patterns and
// libraries are found.
std::unique_ptr<Workspace> makeWorkspace(std::uint32_t seed)
{
    auto ws = std::make_unique<Workspace>(Platform{}, seed);
    ws->folders = ComputeDataFolders(QCoreApplication::applicationDirPath(), DocumentsFolder());
    return ws;
}

// Converts the timer's nanoseconds to seconds, e.g. 1,500,000,000 ns gives 1.5.
double seconds(const QElapsedTimer& watch)
{
    return double(watch.nsecsElapsed()) / 1e9;
}

// Prints the message and returns the error exit code, so callers can report and leave with one
// "return fail(...)".
int fail(const QString& message)
{
    printError(message);
    return kExitError;
}

} // namespace

int cmdMosaicCreate(const QStringList& args)
{
    CliArgs a(args, kCreateValued, kCreateFlags);
    const QString photo = need(a, "--photo");
    const QString library = need(a, "--library");
    // Without --out only the picture is made: no project folder is written.
    const QString out = a.value("--out");
    const QString pictureFile = a.value("--picture");
    // At least one output is needed; with both, the project folder and a separate picture file are
    // written.
    if (out.isEmpty() && pictureFile.isEmpty()) throw UsageError{QStringLiteral("--out or --picture is required")};
    const bool showTimings = a.flag("--timings");
    QElapsedTimer watch;

    // The ranges of the new-project window's controls, refused before any work.
    NewProjectSettings s;
    // Each intValue and doubleValue call gives a default and the allowed range; 48 x 48 cells is
    // the default grid and each side must lie in 5..100.
    s.horizontalCount = a.intValue("--cols", 48, 5, 100);
    s.verticalCount = a.intValue("--rows", 48, 5, 100);
    s.tileWidth = a.doubleValue("--tile-width", 60, {0.1, 200});
    s.tileHeight = a.doubleValue("--tile-height", 60, {0.1, 200});
    s.horizontalGap = a.doubleValue("--gap-x", 2, {0, 100});
    s.verticalGap = a.doubleValue("--gap-y", 2, {0, 100});
    // Without --unit the sizes are in pixels, index 2.
    s.unitIndex = unitIndexOf(a.value("--unit", "pixel"));
    s.ppi = a.doubleValue("--ppi", 100, {50, 300});
    s.enhance = a.doubleValue("--enhance", 1.0, {1.0, 2.0});
    s.scanlineSearch = a.flag("--scanline");
    s.ditherOn = !a.flag("--no-dither");
    s.dither = a.doubleValue("--dither", 100, {0, 100});
    s.randomLevel = a.intValue("--random-level", 15, 1, 100);
    s.repeatMaxOn = !a.flag("--no-repeat-max");
    s.repeatMax = a.intValue("--repeat-max", 50, 1, 100000);
    s.repeatRadiusOn = !a.flag("--no-repeat-radius");
    s.repeatRadius = a.intValue("--repeat-radius", 1, 0, 100);
    // Unlike the other switches, which are on unless a --no-... flag is given, the minimum repeat
    // is on only when --repeat-min is present; its default of 1 matters only then.
    s.repeatMinOn = a.has("--repeat-min");
    s.repeatMin = a.intValue("--repeat-min", 1, 1, 100000);
    s.useAll = a.flag("--use-all");
    s.rgbMatch = a.flag("--rgb-match");
    s.similarAsOne = a.flag("--similar-as-one");
    // The defaults of the two weights are whatever NewProjectSettings starts with.
    s.weightL = a.doubleValue("--weight-l", s.weightL, {0.5, 5});
    s.weightC = a.doubleValue("--weight-c", s.weightC, {0.5, 5});
    s.colorAdjust = a.doubleValue("--color-adjust", 0.4, {0.01, 0.5});
    s.alphaBlend = a.doubleValue("--alpha-blend", 0.25, {0.01, 0.3});
    s.bgMainImage = a.flag("--bg-main-image");
    const bool groutGiven = a.has("--grout");
    if (groutGiven) s.bgColor = parseColour(a.value("--grout"));
    // A given seed repeats a run; otherwise the current time in milliseconds, cut to 32 bits,
    // makes each run differ. A negative seed wraps around, e.g. -1 becomes 4294967295.
    const std::uint32_t seed = a.has("--seed") ? static_cast<std::uint32_t>(a.intValue("--seed", 0))
                                               : static_cast<std::uint32_t>(QDateTime::currentMSecsSinceEpoch());
    const bool cropGiven = a.has("--crop");
    // --crop takes four numbers, read as left, top, right and bottom in photo pixels.
    const QList<double> cropValues = cropGiven ? a.numberList("--crop", 4) : QList<double>{};

    // Checked before any loading, so a refused folder costs no work; --overwrite lets the project
    // be saved into a folder that already holds files.
    if (!out.isEmpty() && !folderIsEmptyOrMissing(out) && !a.flag("--overwrite"))
        return fail(QStringLiteral("%1: the folder is not empty (use --overwrite to save into it anyway)").arg(out));

    // The library time counts from here, so it includes setting up the workspace.
    watch.start();
    auto ws = makeWorkspace(seed);
    // Opened before the library is read from it, so that the measurements parked while
    // the mosaic is drawn come back from the bytes that were read.
    ParkedTileMeasurements parked(ws->mtilelib, GetTilelibFileName(library));
    // The add-on cells parked after the search; they are restored only when a project folder is
    // written.
    SparseParkedPages unusedAddons;
    // One picture from a library of any size: tiles no cell uses are not decoded.
    ws->renderPath = RenderPath::ParallelUsedTiles;
    if (Status st = ws->mtilelib.LoadTilelib(GetTilelibFileName(library)); !st) return fail(st.error());
    const double libraryTime = seconds(watch);
    watch.restart();
    // With no --pattern the value is empty and findPattern returns the default pattern.
    auto pattern = findPattern(*ws, a.value("--pattern"));
    if (!pattern) return fail(pattern.error());
    ws->mproject.patterncfg = *pattern;

    // The crop view is the photo itself: crop units are photo pixels. "embedded:N" names
    // one of the sample photos inside the program.
    auto picture =
        photo.startsWith(QLatin1String("embedded:"))
            ? LoadPictureFromBytes(
                  ReadEmbeddedContent(EmbeddedContentRoot(), QStringLiteral("pngimage_") + photo.mid(9)), photo)
            : LoadPicture(photo);
    if (!picture) return fail(picture.error());
    ws->mainImage = std::move(*picture);
    ws->zoomedImage = ws->mainImage;
    ws->screenScale = 1.0f;

    SizeUpdate(*ws, s, kCellPreviewSize);
    CropState crop;
    // The automatic crop is always computed: it may give the photo's average colour, which is
    // still used for the grout when --crop replaces the rectangle.
    const std::optional<TAlphaColor> average = AutoCropRect(*ws, crop);
    if (cropGiven) {
        crop.cropRect = TRectF{float(cropValues[0]), float(cropValues[1]), float(cropValues[2]), float(cropValues[3])};
        // Width and height must both be positive: 0,0,100,50 passes, 100,0,100,50 is refused. The
        // negated comparison also refuses NaN values.
        if (!(crop.cropRect.Right > crop.cropRect.Left && crop.cropRect.Bottom > crop.cropRect.Top))
            throw UsageError{QStringLiteral("--crop must be L,T,R,B with R > L and B > T")};
        // Called only when the rectangle was replaced by --crop.
        SetCropCorners(crop);
    }
    // As in the window, the grout colour defaults to the photo's average colour.
    if (!groutGiven && average) s.bgColor = *average;
    const double photoTime = seconds(watch);

    // The warning is only printed; the mosaic is still made.
    if (const QString warning = EmptyCellsWarning(s, ws->mtilelib.Count); !warning.isEmpty())
        printError(QStringLiteral("warning: ") + warning);

    QImage view;
    QString timings;
    MosaicPhaseTimes phases;
    {
        // The block makes the progress display end before the timings line is printed.
        TerminalProgress progress(QStringLiteral("Drawing"));
        // Once the search is done, only the project folder is left to make: the photo is
        // no longer read (the cells have their colours and the cropped photo its own
        // picture) and, beside a large picture, the library's measurements wait in its
        // catalogue until it is saved (reading them back costs about 0.1 s, more than a
        // small picture's memory is worth). The add-on cells past AddonTilesCount (all
        // 5001 for a grid, 13 MB) are only reset, so their pages hold a few words each.
        const auto searched = [&] {
            ws->mainImage = QImage();
            ws->zoomedImage = QImage();
            const QSize drawn = MosaicViewSize(*ws, ws->mproject.cfg.PreviewScale);
            // Example: a 4000 x 4000 picture takes 4000 * 4000 * 4 = 64,000,000 bytes, which
            // reaches kParkBesidePictureBytes and parks; 3999 x 4000 does not. Without --out no
            // project is saved, so nothing is parked.
            if (!out.isEmpty() && qint64(drawn.width()) * drawn.height() * 4 >= kParkBesidePictureBytes) parked.park();
            // The clamp keeps the count within 0..kAddonCapacity, so the parked range, from the
            // first unused add-on to the end of the array, never has a negative length; with 0
            // add-ons the whole array is parked.
            const int addons = std::clamp(ws->mproject.cfg.AddonTilesCount, 0, kAddonCapacity);
            unusedAddons.park(ws->mproject.AddonTiles + addons, sizeof(TCell) * std::size_t(kAddonCapacity - addons));
        };
        // searched is handed to CreateMosaicCommand as its callback; the command fills view, the
        // timings text and the phase times.
        if (Status st =
                CreateMosaicCommand(*ws, s, crop, kCellPreviewSize, view, &progress, &timings, &phases, searched);
            !st)
            return fail(st.error());
    }
    // simplified() folds the timings text onto one line; this line is printed on every run, while
    // --timings adds the per-phase lines below.
    printLine(QStringLiteral("timings (ms): ") + timings.simplified());

    // The picture is encoded once: the project's MosaicPicture.jpg and a JPEG --picture
    // are the same bytes.
    watch.restart();
    // The suffix test ignores case, so "out.JPG" counts as JPEG and a name without a suffix does
    // not.
    const auto isJpeg = [](const QString& path) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    };
    QByteArray jpeg;
    // The JPEG is needed when a project is written or when --picture names a JPEG file.
    if (!out.isEmpty() || isJpeg(pictureFile)) {
        Result<QByteArray> encoded = EncodePicture(view, QStringLiteral("MosaicPicture.jpg"));
        if (!encoded) return fail(encoded.error());
        jpeg = std::move(*encoded);
    }
    // Starts as the JPEG bytes (QByteArray copies are shared, not duplicated) and is replaced only
    // for a non-JPEG --picture.
    QByteArray pictureBytes = jpeg;
    // A --picture such as "out.png" is encoded a second time under its own name.
    if (!pictureFile.isEmpty() && !isJpeg(pictureFile)) {
        Result<QByteArray> encoded = EncodePicture(view, pictureFile);
        if (!encoded) return fail(encoded.error());
        pictureBytes = std::move(*encoded);
    }
    const double encodeTime = seconds(watch);
    // The picture is encoded; its pixels (256 MB at 8000 x 8000) need not stay while the
    // project folder is written.
    if (!jpeg.isEmpty()) view = QImage();

    watch.restart();
    // The add-on cells and the parked measurements come back before saving; a failed restore stops
    // the run before anything is written.
    if (!out.isEmpty()) {
        unusedAddons.restore();
        if (Status st = parked.restore(); !st) return fail(st.error());
        TerminalProgress progress(QStringLiteral("Saving"));
        if (Status st = SaveProjectFolder(*ws, out, view, &progress, &jpeg); !st) return fail(st.error());
    }
    const double saveTime = seconds(watch);
    // The absolute path is printed even when --out was relative.
    if (!out.isEmpty()) printLine(QStringLiteral("project: %1").arg(QDir(out).absolutePath()));
    if (!pictureFile.isEmpty()) {
        // The picture file is written after the project folder, through writeFileAtomically.
        if (Status st = writeFileAtomically(pictureFile, pictureBytes); !st) return fail(st.error());
        printLine(QStringLiteral("picture: %1").arg(QFileInfo(pictureFile).absoluteFilePath()));
    }
    if (showTimings) {
        // A negative field width pads the phase name on the right to 15 characters and the time
        // gets three decimals, e.g. "time library         0.412 s".
        const auto line = [](const char* phase, double s) {
            printLine(QStringLiteral("time %1 %2 s").arg(QLatin1String(phase), -15).arg(s, 0, 'f', 3));
        };
        line("library", libraryTime);
        line("photo", photoTime);
        line("colours", phases.colours);
        line("search", phases.search);
        line("render", phases.render);
        line("picture encode", encodeTime);
        line("project save", saveTime);
    }
    return kExitOk;
}

namespace {

// A function-local static, created on first use; the SIGINT handler sets it and the print export
// receives its address as its cancel flag.
std::atomic<bool>& interrupted()
{
    static std::atomic<bool> flag{false};
    return flag;
}

// Declared extern "C" so it can be installed with std::signal; it only sets the flag.
extern "C" void onInterrupt(int)
{
    interrupted().store(true); // lock-free, so safe in a signal handler
}

// "1000mm", "100cm", "1.5m", "40in" or a bare number of millimetres, in millimetres.
double printLengthMm(const QString& option, const QString& text)
{
    // Accepts digits with an optional fraction, an optional unit and surrounding spaces; there is
    // no sign or exponent, so "-5mm" and "1e3" are usage errors while ".5m" is accepted.
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]*\\.?[0-9]+)\\s*(mm|cm|m|in)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        throw UsageError{
            QStringLiteral("%1 expects a length such as 1000mm, 1.2m or 40in, got \"%2\"").arg(option, text)};
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    // Worked values: "1.5m" gives 1500, "40in" gives 1016, "100cm" gives 1000 and a bare "250" is
    // 250 mm.
    const double mm = unit == QLatin1String("cm")   ? v * 10
                      : unit == QLatin1String("m")  ? v * 1000
                      : unit == QLatin1String("in") ? v * 25.4
                                                    : v;
    // "0mm" matches the pattern but is refused here.
    if (!(mm > 0)) throw UsageError{QStringLiteral("%1 must be above 0, got \"%2\"").arg(option, text)};
    return mm;
}

// The final mosaic at print size, streamed to the file strip by strip. Ctrl+C stops it
// and removes what was written.
int exportForPrint(const CliArgs& a, const QString& project, const QString& out)
{
    // Exactly one sizing option is allowed: none, or both --print-width and --cell-px, is a usage
    // error. A lone --dpi also lands here and fails this check.
    const int ways = int(a.has("--print-width")) + int(a.has("--cell-px")) + int(a.has("--width-px"));
    if (ways != 1) throw UsageError{QStringLiteral("give one of --print-width, --cell-px or --width-px")};
    if (a.has("--dpi") && !a.has("--print-width")) throw UsageError{QStringLiteral("--dpi goes with --print-width")};
    if (a.has("--view") && a.value("--view") != QLatin1String("tile-pic"))
        throw UsageError{QStringLiteral("a print-size export draws the tile-pic view only")};
    // The output suffix picks the format; anything else is refused before the project is opened.
    if (!PrintFormatOf(out)) throw UsageError{QStringLiteral("--out must end in .jpg, .png, .tif or .dzi")};
    // Defaults to 300 DPI in 10..10000; only --print-width uses it.
    const double dpi = a.doubleValue("--dpi", 300, {10, 10000});
    const double widthMm =
        a.has("--print-width") ? printLengthMm(QStringLiteral("--print-width"), a.value("--print-width")) : 0;
    const double cellPx = a.has("--cell-px") ? a.doubleValue("--cell-px", 0, {1, kPrintMaxSide}) : 0;
    const double widthPx = a.has("--width-px") ? a.doubleValue("--width-px", 0, {1, kPrintMaxSide}) : 0;

    // Seed 0: the export draws the saved mosaic and makes no new search.
    auto ws = makeWorkspace(0);
    if (Status st = LoadMosaicProjectFolder(*ws, project); !st) return fail(st.error());
    const TprojectCFG& cfg = ws->mproject.cfg;
    PrintExportSettings settings;
    // The scale comes from whichever single sizing option was given, checked in the same order as
    // above.
    settings.scale = a.has("--print-width") ? PrintScaleForPrintWidth(cfg, widthMm, dpi)
                     : a.has("--cell-px")   ? PrintScaleForCellPx(cfg, cellPx)
                                            : PrintScaleForWidth(cfg, widthPx);
    // The DPI is passed on only for a print-width export; otherwise it is 0.
    settings.dpi = a.has("--print-width") ? dpi : 0;
    // Tile originals are looked up in the library folders; the report then says how many tiles
    // were drawn from them.
    settings.originals = FindTileOriginals(ws->mtilelib, LibraryFoldersOf(ws->folders));
    // Cleared before each export so an earlier Ctrl+C does not cancel this one at once.
    interrupted().store(false);
    settings.cancel = &interrupted();
    // std::signal returns the handler it replaces; it is put back after the export, before the
    // result is checked, so it returns on failure too.
    const auto previous = std::signal(SIGINT, onInterrupt);
    Result<PrintExportReport> done = PrintExportReport{};
    {
        TerminalProgress progress(QStringLiteral("Exporting"));
        done = ExportMosaicForPrint(*ws, out, settings, &progress);
    }
    std::signal(SIGINT, previous);
    if (!done) return fail(done.error());
    // Megapixels use one decimal, e.g. 12000 x 8000 prints 96.0.
    printLine(QStringLiteral("picture: %1 (%2 x %3, %4 megapixels)")
                  .arg(QFileInfo(out).absoluteFilePath())
                  .arg(done->size.width())
                  .arg(done->size.height())
                  .arg(double(done->size.width()) * done->size.height() / 1e6, 0, 'f', 1));
    printLine(QStringLiteral("tiles: ") + TileSourceText(done->tilesFromOriginals, done->tilesDrawn));
    return kExitOk;
}

} // namespace

int cmdMosaicExport(const QStringList& args)
{
    CliArgs a(args, {"--view", "--text-height", "--out", "--print-width", "--dpi", "--cell-px", "--width-px"}, {});
    const QString project = a.positional(0, "PROJECT");
    const QString out = need(a, "--out");
    // Any print-size option sends the whole command to the print export, which then refuses every
    // --view but tile-pic.
    if (a.has("--print-width") || a.has("--dpi") || a.has("--cell-px") || a.has("--width-px"))
        return exportForPrint(a, project, out);
    const QString viewName = a.value("--view", "tile-pic");
    // The view name maps to a draw mode; the final mode is the default and needs no redraw.
    int mode = kDrawFinal;
    if (viewName == QLatin1String("tile-pic"))
        mode = kDrawFinal;
    else if (viewName == QLatin1String("tile-color"))
        mode = kDrawTileColor;
    else if (viewName == QLatin1String("source-color"))
        mode = kDrawSourceColor;
    else if (viewName == QLatin1String("tile-id-color"))
        mode = kDrawTileIdColor;
    else if (viewName == QLatin1String("tile-id"))
        mode = kDrawTileIdPlain;
    else
        throw UsageError{QStringLiteral("--view expects tile-pic, tile-color, source-color, tile-id-color or tile-id")};
    // The ID text height, default 18 in 1..500, is used only by the views that are redrawn.
    const double textHeight = a.doubleValue("--text-height", 18, {1, 500});

    auto ws = makeWorkspace(0);
    QImage view;
    {
        TerminalProgress progress(QStringLiteral("Opening"));
        // Opening the project yields the tile-pic view; other modes redraw over it at the
        // project's preview scale.
        if (Status st = OpenMosaicProject(*ws, project, view, &progress); !st) return fail(st.error());
    }
    if (mode != kDrawFinal) {
        // Set before drawing so the ID labels use the requested height.
        ws->workplanCfg.IDTextHeight = static_cast<float>(textHeight);
        if (Status st = Draw_MosaicToView(*ws, mode, view, ws->mproject.cfg.PreviewScale, nullptr); !st)
            return fail(st.error());
    }
    // The format of the saved picture is left to SavePicture and the name of --out.
    if (Status st = SavePicture(view, out); !st) return fail(st.error());
    printLine(QStringLiteral("picture: %1 (%2 x %3)")
                  .arg(QFileInfo(out).absoluteFilePath())
                  .arg(view.width())
                  .arg(view.height()));
    return kExitOk;
}

namespace {
QString projectFileOf(const QString& path)
{
    // A folder means the Mosaic.Prj inside it; any other path, file or not, is used as given.
    return QFileInfo(path).isDir() ? joinPath(path, QStringLiteral("Mosaic.Prj")) : path;
}
} // namespace

int cmdMosaicInfo(const QStringList& args)
{
    CliArgs a(args, {}, {});
    const QString file = projectFileOf(a.positional(0, "PROJECT"));
    auto ws = makeWorkspace(0);
    if (Status st = ws->mproject.LoadProject(file); !st) return fail(st.error());
    // Only the library's settings are read, from the catalogue in the project file's folder, not
    // the whole library.
    ws->mtilelib.cfg = ReadTilelibCfg(GetTilelibFileName(QFileInfo(file).absolutePath()));
    for (const QString& line : ProjectInfoLines(ws->mproject, ws->mtilelib))
        printLine(line);
    return kExitOk;
}

int cmdChart(const QStringList& args)
{
    CliArgs a(args, {"--kind", "--out"}, {});
    const QString source = a.positional(0, "PROJECT or LIBRARY");
    const QString out = need(a, "--out");
    const int kind = a.intValue("--kind", 10);
    // Any other --kind is a usage error; the default is 10.
    if (kind != kChartThreeWheels && kind != kChartHueWheel)
        throw UsageError{QStringLiteral("--kind expects 10 or 20")};

    auto ws = makeWorkspace(0);
    TColorHistogram hist;
    const QString projectFile = projectFileOf(source);
    // A project is either a folder with a Mosaic.Prj or a file whose name ends in ".Prj" in any
    // case; a folder holding both a project and a catalogue is charted as the project.
    if (QFileInfo(projectFile).isFile() &&
        QFileInfo(projectFile).fileName().endsWith(QLatin1String(".Prj"), Qt::CaseInsensitive)) {
        if (Status st = ws->mproject.LoadProject(projectFile); !st) return fail(st.error());
        ProjectColorHistogram(hist, ws->mproject);
    } else if (IsTilelibFolder(source)) {
        if (Status st = ws->mtilelib.LoadTilelib(GetTilelibFileName(source)); !st) return fail(st.error());
        TileLibColorHistogram(hist, ws->mtilelib);
    } else {
        return fail(QStringLiteral("%1: neither a project nor a tile library").arg(source));
    }
    QImage chart;
    DrawColorWheel(chart, hist, kind);
    if (Status st = SavePicture(chart, out); !st) return fail(st.error());
    printLine(QStringLiteral("chart: %1").arg(QFileInfo(out).absoluteFilePath()));
    return kExitOk;
}

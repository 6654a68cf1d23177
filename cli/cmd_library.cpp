// quillary-cli library create / add / list / preview / similar / remove: building tile
// libraries without the library windows.

#include "cli/cli_common.h"
#include "engine/data_folders.h"
#include "imaging/picture_io.h"
#include "platform/file_io.h"
#include "tilelib/library_building.h"
#include "tilelib/tile_removal.h"
#include "tilelib/tilelib.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace {

bool isPhotoFile(const QFileInfo& info)
{
    // Directories are excluded by isFile, and the suffix is lowered before the lookup in
    // PhotoFileSuffixes.
    return info.isFile() && PhotoFileSuffixes().contains(info.suffix().toLower());
}

// The photos of a folder, by path relative to it in code-point order, so a run adds the
// same photos in the same order wherever the folder lies.
QStringList photosInFolder(const QString& folder, bool recursive, int& notPictures)
{
    QStringList relative;
    // QDir::Files without QDir::Hidden leaves hidden files out. Every other file that is not a
    // photo is counted into notPictures, which the caller accumulates across all the folders it
    // passes.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    // Relative paths are taken against the absolute folder, so the sort key does not depend on how
    // the folder was written.
    const QDir base(QFileInfo(folder).absoluteFilePath());
    while (it.hasNext()) {
        it.next();
        if (isPhotoFile(it.fileInfo()))
            relative << base.relativeFilePath(it.fileInfo().absoluteFilePath());
        else
            ++notPictures;
    }
    std::sort(relative.begin(), relative.end());
    QStringList out;
    for (const QString& r : relative)
        out << joinPath(folder, r); // in the form the user gave, for the messages
    return out;
}

// The terminal line keeps its last value: the operations reset their progress to 0 at the
// end, which would otherwise be the line left on screen.
class KeepingProgress final : public Progress {
public:
    explicit KeepingProgress(Progress& to) : m_to(to) {}
    void setValue(int value) override
    {
        // Values below the current one are dropped, so the final reset to 0 never reaches the
        // terminal. Rises are forwarded unchanged.
        if (value >= m_to.value()) m_to.setValue(value);
    }
    int value() const override { return m_to.value(); }

private:
    Progress& m_to;
};

// "m:ss" or "h:mm:ss".
QString clockText(qint64 seconds)
{
    // 3725 s gives h=1, m=2, sec=5, shown as "1:02:05"; 185 s gives "3:05".
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, sec = seconds % 60;
    if (h > 0) return QString::asprintf("%lld:%02lld:%02lld", h, m, sec);
    return QString::asprintf("%lld:%02lld", m, sec);
}

bool isEmptyFolder(const QString& folder)
{
    // Hidden and system entries count, so a folder holding only a hidden file is not empty.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

std::unique_ptr<TTilelib> loadLibrary(const QString& folder, QString& error)
{
    auto lib = std::make_unique<TTilelib>();
    // Checked before loading, so a folder without a catalogue gets a message naming the expected
    // catalogue path rather than a loader error. On any failure, error is set and null is
    // returned.
    if (!IsTilelibFolder(folder)) {
        error = QStringLiteral("%1: no tile-library catalogue here").arg(GetTilelibFileName(folder));
        return nullptr;
    }
    if (Status s = lib->LoadTilelib(GetTilelibFileName(folder)); !s.ok()) {
        error = s.error();
        return nullptr;
    }
    return lib;
}

// For the commands whose one argument is a library folder: the library loaded, or null
// with the reason already printed.
std::unique_ptr<TTilelib> loadTheLibraryArgument(const QStringList& args, QString& folder)
{
    // No options are accepted, so any "--" word is a usage error, and exactly one positional word
    // is allowed.
    CliArgs a(args, {}, {});
    folder = a.positional(0, "library folder");
    if (a.positional().size() > 1)
        throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(a.positional()[1])};
    QString error;
    std::unique_ptr<TTilelib> lib = loadLibrary(folder, error);
    if (!lib) printError(error);
    return lib;
}

} // namespace

int cmdLibraryCreate(const QStringList& args)
{
    CliArgs a(
        args,
        {QStringLiteral("--name"), QStringLiteral("--width"), QStringLiteral("--height"), QStringLiteral("--ppi")}, {});
    const QString folder = a.positional(0, "library folder");
    if (a.positional().size() > 1)
        throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(a.positional()[1])};
    const QString name = a.value(QStringLiteral("--name"));
    if (name.isEmpty()) throw UsageError{QStringLiteral("Please give your image lib a NAME! (--name)")};
    // Defaults are 400 x 400 pixels at 200 ppi. Non-finite ppi is already rejected by doubleValue,
    // and the check below also rejects zero and negatives.
    const int width = a.intValue(QStringLiteral("--width"), 400);
    const int height = a.intValue(QStringLiteral("--height"), 400);
    const double ppi = a.doubleValue(QStringLiteral("--ppi"), 200);
    if (width < 1 || width > kMaxTilePixels || height < 1 || height > kMaxTilePixels)
        throw UsageError{QStringLiteral("--width and --height expect 1 to %1 pixels, got %2 x %3")
                             .arg(kMaxTilePixels)
                             .arg(width)
                             .arg(height)};
    if (!(ppi > 0)) throw UsageError{QStringLiteral("--ppi expects a number above 0, got %1").arg(ppi)};

    const QFileInfo info(folder);
    // Three cases: an existing file is refused, an existing non-empty folder is refused, and a
    // missing folder is created.
    if (info.exists() && !info.isDir()) {
        printError(QStringLiteral("%1: is a file, not a folder").arg(folder));
        return kExitError;
    }
    if (info.isDir() && !isEmptyFolder(folder)) {
        printError(QStringLiteral("%1: The folder is not empty, Please select an empty folder").arg(folder));
        return kExitError;
    }
    // madeFolder ensures that on failure only a folder this command created is removed; rmdir
    // removes only an empty directory.
    const bool madeFolder = !info.exists();
    if (madeFolder && !QDir().mkpath(folder)) {
        printError(QStringLiteral("%1: cannot create the folder").arg(folder));
        return kExitError;
    }
    auto lib = std::make_unique<TTilelib>();
    if (Status s = CreateTileLibrary(*lib, folder, name, width, height, ppi); !s.ok()) {
        if (madeFolder) QDir().rmdir(folder); // empty again: the library removed what it made
        printError(s.error());
        return kExitError;
    }
    printLine(QStringLiteral("created \"%1\" in %2: tiles %3x%4 pixels, ").arg(name, folder).arg(width).arg(height) +
              QString::asprintf("%4.2fx%4.2f inch", double(lib->cfg.Widthf), double(lib->cfg.Heightf)));
    return kExitOk;
}

int cmdLibraryAdd(const QStringList& args)
{
    CliArgs a(args, {QStringLiteral("--threads")}, {QStringLiteral("--recursive"), QStringLiteral("--skip-similar")});
    const QString folder = a.positional(0, "library folder");
    if (a.positional().size() < 2) throw UsageError{QStringLiteral("missing photo or folder of photos")};
    const int threads = a.intValue(QStringLiteral("--threads"), 0);
    if (threads < 0)
        throw UsageError{QStringLiteral("--threads expects 0 (one per core) or more, got %1").arg(threads)};

    QString error;
    std::unique_ptr<TTilelib> lib = loadLibrary(folder, error);
    if (!lib) {
        printError(error);
        return kExitError;
    }
    QStringList photos;
    int notPictures = 0;
    // Each folder word is expanded to its photos, recursively with --recursive. Every other word
    // is passed on as a file, so bad files surface as failures in the report.
    for (const QString& given : a.positional().mid(1)) {
        if (QFileInfo(given).isDir())
            photos << photosInFolder(given, a.flag(QStringLiteral("--recursive")), notPictures);
        else
            photos << given; // a missing or unreadable file is reported with the failures
    }
    const bool skipSimilar = a.flag(QStringLiteral("--skip-similar"));

    AddPhotosReport report;
    {
        TerminalProgress terminal(QStringLiteral("adding photos"));
        KeepingProgress progress(terminal);
        QElapsedTimer clock;
        clock.start();
        // With skipExisting set, photos already in the library are counted in report.skipped
        // instead of being added again.
        AddPhotosOptions options{.skipExisting = true, .threads = threads};
        options.checkSimilar = true;
        options.skipSimilar = skipSimilar;
        // "120/2000, 3:05 left": the time left from the pace so far.
        options.photoDone = [&](int done, int total) {
            const qint64 ms = clock.elapsed();
            // Rounded up to whole seconds. For example, 120 of 2000 done after 60000 ms gives
            // 60000 * 1880 / 120 = 940000 ms, which is 940 s, shown as "15:40 left".
            const qint64 left = done > 0 ? (ms * (total - done) / done + 999) / 1000 : 0;
            terminal.setText(QStringLiteral("%1/%2, %3 left").arg(done).arg(total).arg(clockText(left)));
        };
        report = AddPhotos(*lib, photos, options, &progress, {});
        // Shows 100% at the end of a non-empty run, since the last value forwarded may have been
        // lower.
        if (!photos.isEmpty()) terminal.setValue(100);
    }
    // Listed once, after the run, each with its reason.
    for (const AddPhotoFailure& f : report.warnings)
        printError(QStringLiteral("warning: ") + f.message);
    for (const AddPhotoFailure& f : report.failed)
        printError(f.message);
    if (report.full)
        printError(QStringLiteral("%1: the library is full (%2 tiles), %3 photos not added")
                       .arg(folder)
                       .arg(kTileCountMax)
                       .arg(report.notAdded.size()));

    // A sync error ends the command before anything is saved, with exit code 1.
    if (!report.syncError.isEmpty()) {
        printError(report.syncError);
        return kExitError;
    }
    // The catalogue is saved and the preview rebuilt only when some photo was added, so a run that
    // only skipped leaves the files untouched.
    if (!report.added.isEmpty()) {
        if (Status s = lib->SaveTilelib(); !s.ok()) {
            printError(s.error());
            return kExitError;
        }
        if (Status s = lib->BuildPreview(); !s.ok()) {
            printError(s.error());
            return kExitError;
        }
    }
    if (notPictures > 0) printLine(QStringLiteral("skipped %1 files that are not pictures").arg(notPictures));
    if (!report.similar.isEmpty())
        printLine(QStringLiteral("%1 photos look like ones already in the library%2")
                      .arg(report.similar.size())
                      .arg(skipSimilar ? QStringLiteral(" (left out)") : QString()));
    printLine(
        QStringLiteral("added %1, skipped %2 (already in the library), failed %3%4; %5 tiles")
            .arg(report.added.size())
            .arg(report.skipped.size())
            .arg(report.failed.size())
            .arg(report.full ? QStringLiteral(", not added %1 (library full)").arg(report.notAdded.size()) : QString())
            .arg(lib->Count));
    // Failures are listed above; the run failed only when it could save nothing at all.
    const bool nothingSaved = report.added.isEmpty() && (!report.failed.isEmpty() || !report.notAdded.isEmpty());
    return nothingSaved ? kExitError : kExitOk;
}

int cmdLibraryList(const QStringList& args)
{
    CliArgs a(args, {QStringLiteral("--program-root"), QStringLiteral("--user-root")}, {});
    if (!a.positional().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(a.positional()[0])};
    // Both roots default to folders computed from the program's folder and the documents folder,
    // and each can be overridden separately.
    const DataFolders defaults = ComputeDataFolders(QCoreApplication::applicationDirPath(), DocumentsFolder());
    const QString programRoot = a.value(QStringLiteral("--program-root"), defaults.programLibraryFolder);
    const QString userRoot = a.value(QStringLiteral("--user-root"), defaults.userLibraryFolder);
    QStringList names, folders;
    ListTilelibs(names, folders, programRoot, userRoot);
    printLine(QStringLiteral("name\tfolder"));
    // Tab-separated with a header line, so the output can be read by other tools.
    for (int j = 0; j < names.size(); ++j)
        printLine(names[j] + QLatin1Char('\t') + folders[j]);
    return kExitOk;
}

int cmdLibraryPreview(const QStringList& args)
{
    QString folder;
    std::unique_ptr<TTilelib> lib = loadTheLibraryArgument(args, folder);
    if (!lib) return kExitError;
    // Rebuilds the preview from the loaded catalogue and prints the preview file's path on
    // success.
    if (Status s = lib->BuildPreview(); !s.ok()) {
        printError(s.error());
        return kExitError;
    }
    printLine(GetPreviewFileName(folder));
    return kExitOk;
}

int cmdLibrarySimilar(const QStringList& args)
{
    QString folder;
    std::unique_ptr<TTilelib> lib = loadTheLibraryArgument(args, folder);
    if (!lib) return kExitError;
    const std::vector<SimilarTileGroup> groups = FindSimilarTiles(*lib);
    printLine(QStringLiteral("group\ttile\tfile"));
    int photos = 0;
    for (size_t g = 0; g < groups.size(); ++g)
        for (int i : groups[g]) {
            // Groups are numbered from 1, while tiles keep their stored index. Every tile line
            // counts toward the photo total printed at the end.
            printLine(QStringLiteral("%1\t%2\t%3").arg(g + 1).arg(i).arg(lib->items[i].FileName.get()));
            ++photos;
        }
    printLine(QStringLiteral("%1 groups of similar photos, %2 photos").arg(groups.size()).arg(photos));
    return kExitOk;
}

int cmdLibraryRemove(const QStringList& args)
{
    CliArgs a(args, {}, {});
    const QString folder = a.positional(0, "library folder");
    // At least one tile name must follow the folder.
    if (a.positional().size() < 2) throw UsageError{QStringLiteral("missing the file name of a tile to remove")};
    // A project's cells name their tiles by index: taking one out would change the mosaic.
    if (QFileInfo(joinPath(folder, QStringLiteral("Mosaic.Prj"))).exists()) {
        printError(QStringLiteral("%1: is a project folder; its cells refer to the tiles by number, so none can be "
                                  "removed")
                       .arg(folder));
        return kExitError;
    }
    QString error;
    std::unique_ptr<TTilelib> lib = loadLibrary(folder, error);
    if (!lib) {
        printError(error);
        return kExitError;
    }
    // All names are resolved before any removal, so if one lookup fails the command returns
    // without removing anything.
    const Result<QList<int>> indices = TileIndicesOfNames(*lib, a.positional().mid(1));
    if (!indices.ok()) {
        printError(indices.error());
        return kExitError;
    }
    const Result<RemoveTilesReport> report = RemoveTiles(*lib, *indices);
    if (!report.ok()) {
        printError(report.error());
        return kExitError;
    }
    // Warnings go to stderr but leave the exit code at 0. The count printed is the library's tile
    // count after the removal.
    for (const QString& w : report->warnings)
        printError(QStringLiteral("warning: ") + w);
    printLine(QStringLiteral("removed %1; %2 tiles").arg(report->removed.size()).arg(lib->Count));
    return kExitOk;
}

#include "render/project_folder.h"

#include "engine/patterns.h"
#include "engine/workspace.h"
#include "imaging/picture_io.h"
#include "platform/cp1252.h"
#include "platform/file_io.h"
#include "platform/ordered_pipeline.h"
#include "platform/services.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"
#include "tilelib/tile_fingerprints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr QLatin1String kProjectFile("Mosaic.Prj");
constexpr QLatin1String kLibraryFile("imagelib.dat");
constexpr QLatin1String kReadyFolder("ready");
constexpr QLatin1String kMainImageFile("mainimage.jpg");
constexpr QLatin1String kMosaicPictureFile("MosaicPicture.jpg");
constexpr QLatin1String kSimilarTilesFile("SimilarTiles.cfg");

using RootPathField = decltype(TprojectCFG::RootPath);

QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

// SaveProject writes into the folder RootPath names, and the project is known by it
// afterwards; a path the field cannot hold would send the project somewhere else.
Status checkRootPathFits(const QString& folder)
{
    if (!fitsCp1252(folder))
        return Failure(QStringLiteral("%1: the project folder's path has characters that the project file cannot "
                                      "store (Windows-1252 expected); choose another folder")
                           .arg(folder));
    if (toCp1252(folder).size() > RootPathField::capacity)
        return Failure(QStringLiteral("%1: the project folder's path is %2 characters long, at most %3 allowed")
                           .arg(folder)
                           .arg(toCp1252(folder).size())
                           .arg(RootPathField::capacity));
    return {};
}

Status requireFile(const QString& folder, QLatin1String name)
{
    const QString path = joinPath(folder, name);
    if (!QFileInfo(path).isFile())
        return Failure(QStringLiteral("%1: not a project folder, \"%2\" is missing").arg(folder, name));
    return {};
}

// Tile pictures copied at once: the work is mostly waiting for the disk to flush.
constexpr int kCopyThreads = 4;
constexpr int kCopiesAheadPerThread = 4;

struct StagedCopy {
    bool sameFile = false; // hard-linked into place, nothing to rename
    QString staged;
    Status status;
};

// Copies the library's ready pictures 0..count-1 into `ready` (a new folder), as
// copyFileReplacing one after another would: each picture is read and written (flushed)
// under a temporary name on a worker thread, and renamed into place in index order, so
// a picture that cannot be copied stops with exactly the pictures before it in place.
// A picture on the same file system (the library's own folder, or the project's own
// "ready" when the library is the project's) is hard-linked instead, its bytes neither
// read nor written: nothing ever writes into a tile picture in place (every writer
// replaces the file by renaming a new one over it), so the two names cannot drift
// apart. Progress i * 100 / count before picture i.
Status copyTilePictures(const TTilelib& lib, int count, const QString& ready, Progress* progress)
{
    const auto target = [&](int i) { return joinPath(ready, lib.items[i].FileName.get()); };
    OrderedPipelineOptions pipeline;
    pipeline.threads = kCopyThreads;
    pipeline.aheadPerThread = kCopiesAheadPerThread;
    Status result;
    RunOrderedPipeline<StagedCopy>(
        count, pipeline,
        [&](int i, int) {
            StagedCopy c;
            const QString from = lib.GetFullName(i), to = target(i);
            const QFileInfo fromInfo(from);
            // A link elsewhere is followed by a copy, never carried into the project; a
            // link across file systems fails (EXDEV) and the picture is copied.
            if (fromInfo.isFile() && !fromInfo.isSymLink() &&
                ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
                c.sameFile = true; // in place already, under its new name
            } else if (Result<QByteArray> bytes = readWholeFile(from, qint64(1) << 31); !bytes.ok()) {
                c.status = Failure(bytes.error());
            } else if (Result<QString> staged = stageFile(ready, lib.items[i].FileName.get(), *bytes); !staged.ok()) {
                c.status = Failure(staged.error());
            } else {
                c.staged = *staged;
            }
            return c;
        },
        [&](int i, StagedCopy&& c) {
            SetProgress(progress, i * 100 / count);
            if (!c.status.ok())
                result = c.status;
            else if (!c.sameFile)
                result = placeStagedFile(c.staged, target(i));
            if (!result.ok()) {
                discardStagedFile(c.staged);
                return PipelineFlow::Stop;
            }
            return PipelineFlow::Continue;
        },
        {},
        // Copies made ahead of a failure.
        [](int, StagedCopy&& c) { discardStagedFile(c.staged); });
    return result;
}

// Where a save is staged: the whole new project is written under kStagingFolder, which
// is renamed to kSwitchFolder once every byte of it is on disk. That rename is the
// moment the new project replaces the old one: before it the old project is whole (the
// staging folder is ignored and removed), after it the entries are moved into place,
// which finishSwitch completes whenever it was cut short (the next save or open runs it).
constexpr QLatin1String kStagingFolder(".quillary-save.part");
constexpr QLatin1String kSwitchFolder(".quillary-save.switch");
constexpr QLatin1String kOldReadyFolder("old-ready");
const QLatin1String kSwitchedFiles[] = {kLibraryFile, kMainImageFile, kMosaicPictureFile, kProjectFile};

// A move of the switch, with the write-fault seam in front of it so that tests can stop
// a save between any two of its steps.
Status switchStep(const QString& from, const QString& to)
{
    if (writeFaultInjected(to))
        return Failure(QStringLiteral("%1: write failed (%2)").arg(to, QString::fromLocal8Bit(std::strerror(ENOSPC))));
    return renamePath(from, to);
}

// Moves the committed entries of kSwitchFolder into `folder`. Every step can be run
// again after an interruption: a moved entry is no longer in the switch folder, and the
// old "ready" is set aside before the new one takes its name.
Status finishSwitch(const QString& folder)
{
    const QString sw = joinPath(folder, kSwitchFolder);
    const QString newReady = joinPath(sw, kReadyFolder), oldReady = joinPath(sw, kOldReadyFolder);
    const QString ready = joinPath(folder, kReadyFolder);
    if (QFileInfo(newReady).isDir()) {
        // Set aside, not removed: a link named "ready" goes with it, its target untouched.
        if (QFileInfo(ready).exists() || QFileInfo(ready).isSymLink()) {
            if (QFileInfo(oldReady).exists() || QFileInfo(oldReady).isSymLink()) removeTree(oldReady);
            if (Status st = switchStep(ready, oldReady); !st) return st;
        }
        if (Status st = switchStep(newReady, ready); !st) return st;
    }
    for (QLatin1String name : kSwitchedFiles) {
        const QString from = joinPath(sw, name);
        if (!QFileInfo(from).isFile()) continue;
        if (Status st = switchStep(from, joinPath(folder, name)); !st) return st;
    }
    if (Status st = syncFolder(folder); !st) return st;
    removeTree(sw);
    return {};
}

// Hidden temporary files of interrupted writes (".name.random.part").
void removeTemporaryFiles(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System))
        removeTree(dir.filePath(name));
}

// Brings a project folder to one whole project after an interrupted save: a committed
// save is completed, an uncommitted one and stray temporary files are removed.
Status recoverProjectFolder(const QString& folder)
{
    if (QFileInfo(joinPath(folder, kSwitchFolder)).isDir()) {
        if (Status st = finishSwitch(folder); !st) return st;
    } else {
        removeTree(joinPath(folder, kSwitchFolder)); // anything else by that name is not ours
    }
    removeTree(joinPath(folder, kStagingFolder));
    removeTemporaryFiles(folder);
    if (QFileInfo(joinPath(folder, kReadyFolder)).isDir() && !QFileInfo(joinPath(folder, kReadyFolder)).isSymLink())
        removeTemporaryFiles(joinPath(folder, kReadyFolder));
    return {};
}

// Writes every entry of the new project into `staging` and puts it on disk. The tile
// pictures are read from the library's current folder; the files written name `F`.
Status writeStagedProject(Workspace& ws, const QString& F, const QString& staging, const QImage& mosaicPicture,
                          const QByteArray* mosaicPictureJpeg, int count, Progress* progress)
{
    const QString stagedReady = joinPath(staging, kReadyFolder);
    if (!QDir().mkpath(stagedReady)) return Failure(QStringLiteral("%1: cannot create the folder").arg(stagedReady));
    TTilelib& lib = ws.mtilelib;
    if (Status st = copyTilePictures(lib, count, stagedReady, progress); !st) return st;
    lib.setRootpath(F + QLatin1Char('/'));
    ws.mproject.cfg.RootPath.set(F);
    if (Status st = lib.SaveTilelibAs(joinPath(staging, kLibraryFile)); !st) return st;
    if (Status st = SavePicture(ws.fullSizeImage, joinPath(staging, kMainImageFile)); !st) return st;
    if (Status st = ws.mproject.SaveProjectAs(joinPath(staging, kProjectFile)); !st) return st;
    const QString picture = joinPath(staging, kMosaicPictureFile);
    if (Status st = mosaicPictureJpeg && !mosaicPictureJpeg->isEmpty()
                        ? writeFileAtomically(picture, *mosaicPictureJpeg)
                        : SavePicture(mosaicPicture, picture);
        !st)
        return st;
    if (Status st = syncFolder(stagedReady); !st) return st;
    return syncFolder(staging);
}

Status carrySimilarTiles(const Workspace& ws, const QString& libraryFolder, const QString& folder)
{
    // The tiles' fingerprints travel with the tiles (they describe the ready pictures
    // copied byte for byte); a library without them gets them when first needed.
    const QString from = GetFingerprintFileName(libraryFolder);
    const QString to = GetFingerprintFileName(folder);
    if (QFileInfo(from).isFile() && QFileInfo(from).canonicalFilePath() != QFileInfo(to).canonicalFilePath()) {
        if (Result<QByteArray> bytes = readWholeFile(from, qint64(64) * 1024 * 1024); bytes.ok())
            if (Status st = writeFileAtomically(to, *bytes); !st) return st;
    }
    // The option lives in a file of its own, so that Mosaic.Prj keeps its layout.
    const QString option = joinPath(folder, kSimilarTilesFile);
    if (ws.similarTiles.asOne) return writeFileAtomically(option, QByteArray("similar-as-one=1\n"));
    if (QFileInfo::exists(option) && !QFile::remove(option))
        return Failure(QStringLiteral("%1: cannot remove the file").arg(option));
    return {};
}

} // namespace

Status SaveProjectFolder(Workspace& ws, const QString& folder, const QImage& mosaicPicture, Progress* progress,
                         const QByteArray* mosaicPictureJpeg)
{
    if (folder.trimmed().isEmpty()) return Failure(QStringLiteral("project folder: no folder given"));
    const QString F = absoluteFolder(folder);
    if (Status st = checkRootPathFits(F); !st) return st;
    if (!QDir().mkpath(F)) return Failure(QStringLiteral("%1: cannot create the folder").arg(F));

    TTilelib& lib = ws.mtilelib;
    const int count = std::clamp(lib.Count, 0, kTileCountMax);
    for (int i = 0; i < count; ++i) {
        // The catalogue reader refuses such names; a library filled another way must not
        // write outside "ready" either.
        const QString name = lib.items[i].FileName.get();
        if (!IsPlainTileFileName(name))
            return Failure(QStringLiteral("%1: tile %2 has the file name \"%3\", which is not a file in \"ready\"")
                               .arg(GetTilelibFileName(lib.rootPath()))
                               .arg(i)
                               .arg(name));
    }
    // A save cut short before leaves the folder with one whole project first.
    if (Status st = recoverProjectFolder(F); !st) return st;

    const QString staging = joinPath(F, kStagingFolder);
    removeTree(staging);
    const QString oldLibraryRoot = lib.rootPath();
    const auto oldRootPath = ws.mproject.cfg.RootPath;
    Status written = writeStagedProject(ws, F, staging, mosaicPicture, mosaicPictureJpeg, count, progress);
    if (written.ok()) written = switchStep(staging, joinPath(F, kSwitchFolder));
    if (written.ok()) written = syncFolder(F);
    if (!written.ok()) {
        removeTree(staging);
        lib.setRootpath(oldLibraryRoot);
        ws.mproject.cfg.RootPath = oldRootPath;
        SetProgress(progress, 0);
        return written;
    }
    // Committed: from here the folder holds the new project, however the rest goes.
    if (Status st = finishSwitch(F); !st) return st;
    if (Status st = carrySimilarTiles(ws, oldLibraryRoot, F); !st) return st;
    SetProgress(progress, 0);
    return {};
}

bool ReadSimilarAsOne(const QString& folder)
{
    Result<QByteArray> bytes = readWholeFile(joinPath(folder, kSimilarTilesFile), 4096);
    return bytes.ok() && bytes->trimmed() == "similar-as-one=1";
}

Status OpenMosaicProject(Workspace& ws, const QString& projectFile, QImage& mainView, Progress* progress)
{
    if (Status st = LoadMosaicProjectFolder(ws, projectFile); !st) return st;
    const QFileInfo given(projectFile);
    const QString folder = given.isDir() ? absoluteFolder(projectFile) : absoluteFolder(given.absolutePath());
    const QString prj = given.isDir() ? joinPath(folder, kProjectFile) : given.absoluteFilePath();
    if (Status st = Draw_MosaicToView(ws, kDrawFinal, mainView, ws.mproject.cfg.PreviewScale, progress); !st)
        return st.error().startsWith(folder) ? st : Failure(QStringLiteral("%1: %2").arg(prj, st.error()));
    ws.mproject.Rendered = true;
    return {};
}

Status LoadMosaicProjectFolder(Workspace& ws, const QString& projectFile)
{
    const QFileInfo given(projectFile);
    const QString folder = given.isDir() ? absoluteFolder(projectFile) : absoluteFolder(given.absolutePath());
    const QString prj = given.isDir() ? joinPath(folder, kProjectFile) : given.absoluteFilePath();
    // A save cut short is completed (or undone) first, so what opens is one whole project.
    if (QFileInfo(folder).isDir())
        if (Status st = recoverProjectFolder(folder); !st) return st;
    if (!QFileInfo(prj).isFile()) return Failure(QStringLiteral("%1: no such project file").arg(prj));
    if (Status st = requireFile(folder, kLibraryFile); !st) return st;
    if (Status st = requireFile(folder, kMainImageFile); !st) return st;

    // Everything is read into temporaries first and the project last (its reader changes
    // nothing when it refuses), so a folder that does not open leaves the open project
    // as it was.
    Result<QImage> mainImage = LoadPicture(joinPath(folder, kMainImageFile));
    if (!mainImage) return Failure(mainImage.error());
    auto lib = std::make_unique<TTilelib>();
    // An older, shorter catalogue fills only what it covers, over the current library.
    static_cast<TTilelibData&>(*lib) = static_cast<const TTilelibData&>(ws.mtilelib);
    if (Status st = lib->LoadTilelib(joinPath(folder, kLibraryFile)); !st) return st;
    if (Status st = ws.mproject.LoadProject(prj); !st) return st;

    static_cast<TTilelibData&>(ws.mtilelib) = static_cast<const TTilelibData&>(*lib);
    ws.mtilelib.setRootpath(lib->rootPath());
    lib.reset();
    ws.similarTiles.asOne = ReadSimilarAsOne(folder);
    ws.similarTiles.clearGroups();
    ws.fullSizeImage = std::move(*mainImage);
    const TprojectCFG& cfg = ws.mproject.cfg;
    ws.mainImageScale = cfg.WidthPx > 0 ? ws.fullSizeImage.width() / cfg.WidthPx : 0.0;
    BuildPatternShapeMasks(ws.shapeMasks, ws.mproject.patterncfg);
    ws.mproject.Rendered = false;
    return {};
}

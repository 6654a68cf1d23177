/*
 * Saves mosaic projects into folders with SaveProjectFolder and opens them again with
 * OpenMosaicProject. The checks cover the folder's entries, a pixel-identical render after
 * reopening, and that a refused save or open leaves the workspace untouched. A write-fault hook
 * set with setWriteFaultHook counts the save's writes and fails or kills the process at a chosen
 * one. A save stopped there must leave either the whole old project or the whole new one. Further
 * tests cover symbolic links in the target folder, the umask file mode, the similar-tiles setting
 * with its fingerprints, and hard-linked versus copied tile pictures.
 */
#include "render/project_folder.h"
#include "tilelib/tile_fingerprints.h"

#include "imaging/picture_io.h"
#include "render/mosaic_views.h"
#include "tests/render/final_render_fixtures.h"
#include "tests/support/file_bytes.h"

#include "platform/file_io.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace final_render_test;

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kGreen = 0xFF00FF00;
constexpr TAlphaColor kBlue = 0xFF0000FF;

// Takes the object's raw bytes, padding included, so two snapshots compare equal only when their
// memory is identical.
template <typename T> QByteArray bytesOf(const T& value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the file opens, is truncated and takes every byte.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder)
{
    // Hidden entries are listed too, so dot files left by a save would show; sorting makes the
    // result independent of directory order.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

// Everything an open that is refused must leave alone.
struct WorkspaceState {
    // Raw copies, taken with bytesOf, of the project, pattern, cells, add-ons, options and library
    // structures.
    QByteArray cfg, pattern, cells, addons, options, library;
    QString libraryRoot;
    QImage fullSizeImage, mask;
    double mainImageScale;
    bool rendered;

    // library copies only the TTilelibData part of mtilelib, and the root path is kept apart as a
    // string; only the first shape mask is kept.
    explicit WorkspaceState(const Workspace& ws)
        : cfg(bytesOf(ws.mproject.cfg)), pattern(bytesOf(ws.mproject.patterncfg)), cells(bytesOf(ws.mproject.Cells)),
          addons(bytesOf(ws.mproject.AddonTiles)), options(bytesOf(ws.moptions)),
          library(bytesOf(static_cast<const TTilelibData&>(ws.mtilelib))), libraryRoot(ws.mtilelib.rootPath()),
          fullSizeImage(ws.fullSizeImage), mask(ws.shapeMasks[0][0]), mainImageScale(ws.mainImageScale),
          rendered(ws.mproject.Rendered)
    {
    }

    // Each field is reported by name, so a failure says which part a save or open changed.
    void expectSame(const WorkspaceState& o) const
    {
        EXPECT_TRUE(cfg == o.cfg) << "cfg";
        EXPECT_TRUE(pattern == o.pattern) << "patterncfg";
        EXPECT_TRUE(cells == o.cells) << "Cells";
        EXPECT_TRUE(addons == o.addons) << "AddonTiles";
        EXPECT_TRUE(options == o.options) << "moptions";
        EXPECT_TRUE(library == o.library) << "mtilelib";
        EXPECT_EQ(libraryRoot, o.libraryRoot);
        EXPECT_TRUE(fullSizeImage == o.fullSizeImage) << "fullSizeImage";
        EXPECT_TRUE(mask == o.mask) << "shapeMasks";
        EXPECT_EQ(mainImageScale, o.mainImageScale);
        EXPECT_EQ(rendered, o.rendered);
    }
};

class ProjectFolder : public testing::Test {
protected:
    QTemporaryDir dir;
    // A fresh workspace per test; tests that need a second project build their own Workspace.
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    // The view rendered in SetUp, which each save receives as the mosaic picture.
    QImage view;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A 4 x 4 project of three tiles (the blue one unused) with every render option on,
    // over a uniform grey main image, which JPEG stores exactly.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        MakeGridProject(*ws, 4, 4, 20);
        FixtureLibraryOptions o;
        o.widthPx = o.heightPx = 20;
        ASSERT_TRUE(UseLibrary(*ws, path("lib"),
                               {Tile("red.png", kRed), Tile("green.png", kGreen), Tile("blue.png", kBlue)}, o));
        PlainOptions(*ws, 0xFF202020);
        ws->moptions.BgMainImage = 1;
        ws->moptions.AlphaBlend = 0.25;
        ws->moptions.ColorAdjust = 0.4;
        SetMainImage(*ws, SolidPicture(40, 40, 0xFFC8C8C8));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                SetCellTile(*ws, x, y, (x + y) % 2, 0xFF000000 | (0x30 * x) << 16 | (0x30 * y) << 8 | 0x80);
        // An empty cell and a rotated one check that both states survive a save.
        ws->mproject.Cells[1][2].TileID = -1;
        ws->mproject.Cells[2][1].Rotate = 0.5;
        renderView(*ws, view);
    }

    static void renderView(Workspace& w, QImage& out)
    {
        // Mode 50 at the project's PreviewScale, the view that a reopened project is compared
        // with.
        const Status st = Draw_MosaicToView(w, 50, out, w.mproject.cfg.PreviewScale, nullptr);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        ASSERT_FALSE(out.isNull());
    }

    void save(const QString& folder, Progress* progress = nullptr)
    {
        const Status st = SaveProjectFolder(*ws, folder, view, progress);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
    }

    Status open(Workspace& target, const QString& file, QImage& out)
    {
        // A refusal comes back as a status, so tests can check its message.
        return OpenMosaicProject(target, file, out, nullptr);
    }
};

TEST_F(ProjectFolder, SavingWritesTheFiveEntriesAndEveryTilePicture)
{
    const QString F = path("saved");
    RecordingProgress progress;
    save(F, &progress);
    // The five entries are the project file, the mosaic picture, the library catalogue, the main
    // image and the ready folder of tile pictures.
    EXPECT_EQ(entries(F), (QStringList{"Mosaic.Prj", "MosaicPicture.jpg", "imagelib.dat", "mainimage.jpg", "ready"}));
    EXPECT_EQ(entries(F + "/ready"), (QStringList{"blue.png", "green.png", "red.png"})) << "the unused tile too";
    for (const char* name : {"red.png", "green.png", "blue.png"})
        EXPECT_EQ(ReadFileBytes(F + "/ready/" + name), ReadFileBytes(path("lib") + "/ready/" + name)) << name;
    // Progress goes 0, 33 and 66 over the steps and ends back at 0.
    EXPECT_EQ(progress.values, (std::vector<int>{0, 33, 66, 0}));
    // After a save, the project's root and the library's file names point into the saved folder.
    EXPECT_EQ(ws->mproject.cfg.RootPath.get(), F);
    EXPECT_EQ(QFileInfo(ws->mtilelib.GetFullName(0)).absolutePath(), F + "/ready");
    const Result<QImage> picture = LoadPicture(F + "/MosaicPicture.jpg");
    ASSERT_TRUE(picture.ok());
    // MosaicPicture.jpg has the view's size.
    EXPECT_EQ(picture->size(), view.size());
}

TEST_F(ProjectFolder, AReopenedFolderRendersTheSamePicture)
{
    const QString F = path("saved");
    save(F);
    struct Case {
        const char* name;
        QString given;
    };
    // An open accepts either the project file or its folder.
    const Case cases[] = {{"the project file", F + "/Mosaic.Prj"}, {"the folder", F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace reopened;
        QImage reopenedView;
        const Status st = open(reopened, c.given, reopenedView);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        EXPECT_TRUE(reopened.mproject.Rendered);
        // The main image is a uniform grey, which JPEG stores exactly, so the comparison can be
        // exact.
        ASSERT_TRUE(reopened.fullSizeImage == ws->fullSizeImage) << "the grey main image comes back exactly";
        EXPECT_DOUBLE_EQ(reopened.mainImageScale, ws->mainImageScale);
        EXPECT_TRUE(bytesOf(reopened.mproject.cfg) == bytesOf(ws->mproject.cfg));
        EXPECT_TRUE(bytesOf(reopened.mproject.Cells) == bytesOf(ws->mproject.Cells));
        EXPECT_TRUE(bytesOf(reopened.moptions) == bytesOf(ws->moptions));
        EXPECT_TRUE(bytesOf(static_cast<const TTilelibData&>(reopened.mtilelib)) ==
                    bytesOf(static_cast<const TTilelibData&>(ws->mtilelib)));
        EXPECT_TRUE(reopened.shapeMasks[0][0] == ws->shapeMasks[0][0]);
        EXPECT_EQ(reopenedView.size(), view.size());
        // Pixel equality shows that cells, options, library and main image all came back as saved.
        EXPECT_TRUE(reopenedView == view) << "pixel-identical";
    }
}

TEST_F(ProjectFolder, ReSavingIntoTheSameFolderKeepsItsPictures)
{
    const QString F = path("saved");
    save(F);
    const QByteArray red = ReadFileBytes(F + "/ready/red.png");
    ASSERT_FALSE(red.isEmpty());
    // Cell [0][0] switches to the blue tile, which was unused until now.
    ws->mproject.Cells[0][0].TileID = 2;
    renderView(*ws, view);
    save(F);
    // Saving again leaves red.png byte-identical.
    EXPECT_EQ(ReadFileBytes(F + "/ready/red.png"), red);
    Workspace reopened;
    QImage reopenedView;
    const Status st = open(reopened, F, reopenedView);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(reopened.mproject.Cells[0][0].TileID, 2);
    EXPECT_TRUE(reopenedView == view);
}

TEST_F(ProjectFolder, AFolderThatTheProjectCannotNameIsRefusedBeforeWriting)
{
    struct Case {
        const char* name;
        QString folder;
        const char* message;
    };
    // 260 characters beyond the folder path exceed the 250 the save allows; a name with characters
    // outside Windows-1252 cannot be stored either.
    const Case cases[] = {
        {"too long", path("long/") + QString(260, QLatin1Char('a')), "at most 250"},
        {"outside the code page", path("\u041F\u0440\u043E\u0435\u043A\u0442"), "Windows-1252"},
    };
    const WorkspaceState before(*ws);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status st = SaveProjectFolder(*ws, c.folder, view, nullptr);
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(QLatin1String(c.message))) << st.error().toStdString();
        // Neither folder is created, and the workspace stays as it was.
        EXPECT_FALSE(QFileInfo::exists(c.folder));
        before.expectSame(WorkspaceState(*ws));
    }
}

TEST_F(ProjectFolder, ATilePictureThatCannotBeCopiedStopsTheSave)
{
    // Cells use green.png, so its loss makes the copy of tile pictures fail.
    ASSERT_TRUE(QFile::remove(path("lib/ready/green.png")));
    const QString F = path("saved");
    const Status st = SaveProjectFolder(*ws, F, view, nullptr);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("green.png"))) << st.error().toStdString();
    // entries returns nothing for an absent folder as well, so no file of the failed save remains
    // under F either way.
    EXPECT_EQ(entries(F), QStringList{}) << "nothing of a save that failed stays behind";
}

TEST_F(ProjectFolder, AFolderThatDoesNotOpenChangesNothing)
{
    const QString F = path("saved");
    save(F);
    const QByteArray prj = ReadFileBytes(F + "/Mosaic.Prj");
    const QByteArray lib = ReadFileBytes(F + "/imagelib.dat");
    const QByteArray mainImage = ReadFileBytes(F + "/mainimage.jpg");

    // The project already open: another library, main image and layout.
    Workspace current;
    MakeGridProject(current, 3, 2, 10);
    FixtureLibraryOptions o;
    o.widthPx = o.heightPx = 10;
    ASSERT_TRUE(UseLibrary(current, path("otherlib"), {Tile("grey.png", 0xFF808080)}, o));
    SetMainImage(current, SolidPicture(15, 10, 0xFF123456));
    PlainOptions(current, 0xFF00FF00);
    current.mproject.Cells[1][2].TileID = 0;
    current.mproject.Rendered = true;
    const WorkspaceState before(current);

    struct Case {
        const char* name;
        std::function<void()> breakFolder;
        QString given;
        const char* message;
    };
    // Each case breaks the saved folder in one way and names the open path and the word its error
    // must contain.
    const Case cases[] = {
        {"no imagelib.dat", [&] { QFile::remove(F + "/imagelib.dat"); }, F + "/Mosaic.Prj", "imagelib.dat"},
        {"no mainimage.jpg", [&] { QFile::remove(F + "/mainimage.jpg"); }, F + "/Mosaic.Prj", "mainimage.jpg"},
        {"no Mosaic.Prj", [&] { QFile::remove(F + "/Mosaic.Prj"); }, F, "Mosaic.Prj"},
        {"truncated Mosaic.Prj", [&] { writeFile(F + "/Mosaic.Prj", prj.left(3440 + 2664)); }, F, "Mosaic.Prj"},
        {"Mosaic.Prj with Vcc 5000",
         [&] {
             QByteArray bad = prj;
             const std::int32_t vcc = 5000;
             // The project file holds TprojectCFG's bytes from its start, so writing at
             // offsetof(TprojectCFG, Vcc) stores a row count of 5000, which the open rejects by
             // value.
             std::memcpy(bad.data() + offsetof(TprojectCFG, Vcc), &vcc, sizeof vcc);
             writeFile(F + "/Mosaic.Prj", bad);
         },
         F, "Vcc is 5000"},
        {"truncated imagelib.dat", [&] { writeFile(F + "/imagelib.dat", lib.left(900)); }, F, "imagelib.dat"},
        {"mainimage.jpg not a picture", [&] { writeFile(F + "/mainimage.jpg", "not a picture"); }, F, "mainimage.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the three intact files, so only its own change breaks the folder.
        ASSERT_TRUE(writeFile(F + "/Mosaic.Prj", prj) && writeFile(F + "/imagelib.dat", lib) &&
                    writeFile(F + "/mainimage.jpg", mainImage));
        c.breakFolder();
        // The cyan 7 x 7 view must come back unchanged from a failed open.
        QImage currentView(7, 7, QImage::Format_ARGB32_Premultiplied);
        currentView.fill(Qt::cyan);
        const QImage viewBefore = currentView;
        const Status st = open(current, c.given, currentView);
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(QLatin1String(c.message))) << st.error().toStdString();
        before.expectSame(WorkspaceState(current));
        EXPECT_TRUE(currentView == viewBefore) << "the main view is not touched";
    }
}

TEST_F(ProjectFolder, AMissingTilePictureOpensTheProjectUnrendered)
{
    const QString F = path("saved");
    save(F);
    // blue.png is the unused tile, yet its missing picture still fails the open.
    ASSERT_TRUE(QFile::remove(F + "/ready/blue.png"));
    Workspace reopened;
    reopened.mproject.Rendered = true;
    QImage reopenedView;
    const Status st = open(reopened, F, reopenedView);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("blue.png"))) << st.error().toStdString();
    // The project and library are loaded, but the project stays unrendered and the error names the
    // missing picture.
    EXPECT_FALSE(reopened.mproject.Rendered);
    EXPECT_EQ(reopened.mproject.cfg.Hcc, 4) << "the project itself is open";
    EXPECT_EQ(reopened.mtilelib.Count, 3);
}

// The write-fault seam, counting: fails (or, in a child process, dies) at call number
// g_stopAt; 0 never stops.
std::atomic<int> g_calls{0};
std::atomic<int> g_stopAt{0};
// When set, the chosen call kills the process with SIGKILL instead of returning failure, so
// nothing of the save runs after it.
std::atomic<bool> g_kill{false};
bool countingHook(const QString&)
{
    const int n = ++g_calls;
    // Returning true lets the write go on; only the chosen call fails.
    if (n != g_stopAt.load()) return true;
    if (g_kill.load()) ::raise(SIGKILL);
    return false;
}

void copyTree(const QString& from, const QString& to)
{
    // Recreates the folder tree under to, copying each file.
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString a = from + "/" + name, b = to + "/" + name;
        if (QFileInfo(a).isDir())
            copyTree(a, b);
        else
            QFile::copy(a, b);
    }
}

QStringList leftovers(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // Leftovers are entries anywhere under the folder whose names start with a dot.
        if (name.startsWith('.')) found << name;
    }
    return found;
}

// A project saved over another one with a different library of the same tile names,
// stopped at every step of the save: by the write-fault seam, and by SIGKILL.
class InterruptedSave : public ProjectFolder {
protected:
    // oldView is the picture made with library A, newView the one made with library B; the tile
    // names are the same and the colours differ.
    QImage oldView, newView;
    QString pristine, libB;

    void SetUp() override
    {
        ProjectFolder::SetUp();
        pristine = path("pristine");
        // pristine holds the old project, saved with library A.
        save(pristine); // the old project, library A
        oldView = view;
        libB = path("libB");
        FixtureLibraryOptions o;
        o.widthPx = o.heightPx = 20;
        // Library B reuses the tile names with other colours, so a folder that mixes pictures of
        // both libraries renders neither view.
        ASSERT_TRUE(UseLibrary(
            *ws, libB, {Tile("red.png", 0xFFFFFF00), Tile("green.png", 0xFF00FFFF), Tile("blue.png", 0xFFFF00FF)}, o));
        renderView(*ws, view);
        newView = view;
        // The views must differ, or whichProject could not tell the projects apart.
        ASSERT_FALSE(newView == oldView);
    }

    // F holds the old project again; the workspace is the new one, not yet saved.
    void resetTo(const QString& F)
    {
        // Each attempt starts from a fresh copy of the old project.
        QDir(F).removeRecursively();
        copyTree(pristine, F);
        // A finished save points the library's root at its own folder; resetting to library B
        // makes every run copy from the same source.
        ws->mtilelib.setRootpath(libB + "/");
    }

    int callsOfAWholeSave()
    {
        const QString F = path("counted");
        resetTo(F);
        g_calls = 0;
        // With g_stopAt 0 no call fails, so g_calls ends at the number of writes a whole save
        // passes through the hook.
        g_stopAt = 0;
        setWriteFaultHook(&countingHook);
        const Status st = SaveProjectFolder(*ws, F, view, nullptr);
        // The hook is removed before the result is checked, so a failed check cannot leave it set
        // for later tests.
        setWriteFaultHook(nullptr);
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        return g_calls.load();
    }

    // Opens F as the program would and says which project it is: 1 old, 2 new, 0 neither.
    int whichProject(const QString& F)
    {
        Workspace reopened;
        QImage reopenedView;
        const Status st = OpenMosaicProject(reopened, F, reopenedView, nullptr);
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        EXPECT_EQ(leftovers(F), QStringList{}) << "an open removes what an interrupted save left";
        // Exact pixel equality with either view identifies the project; anything else counts as a
        // mix.
        if (reopenedView == oldView) return 1;
        if (reopenedView == newView) return 2;
        return 0;
    }
};

TEST_F(InterruptedSave, AFailureAtAnyStepLeavesTheOldProjectOrTheNewOneWhole)
{
    const int calls = callsOfAWholeSave();
    ASSERT_GT(calls, 8) << "tiles, catalogue, pictures, project and the switch all pass the seam";
    const QString F = path("saved");
    bool sawOld = false, sawNew = false;
    // Each run stops the save at a single write n, for every n from 1 to the total.
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        resetTo(F);
        g_calls = 0;
        g_stopAt = n;
        setWriteFaultHook(&countingHook);
        const Status st = SaveProjectFolder(*ws, F, view, nullptr);
        setWriteFaultHook(nullptr);
        EXPECT_FALSE(st.ok());
        // The hook's failure is reported as a full device.
        EXPECT_TRUE(st.error().contains("No space left on device")) << st.error().toStdString();
        const int which = whichProject(F);
        EXPECT_NE(which, 0) << "a mix of the two projects";
        sawOld = sawOld || which == 1;
        sawNew = sawNew || which == 2;
    }
    // Over all the stopping points, both the old and the new project must appear.
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(InterruptedSave, AKilledSaveLeavesTheOldProjectOrTheNewOneWhole)
{
    const int calls = callsOfAWholeSave();
    const QString F = path("killed");
    bool sawOld = false, sawNew = false;
    for (int n = 1; n <= calls + 1; ++n) {
        SCOPED_TRACE(n);
        resetTo(F);
        // fork gives the child its own copy of memory, so the globals it sets leave the parent's
        // state alone.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves with _exit, so the test framework and exit handlers do not run in it;
        // its exit status reports the save.
        if (child == 0) {
            g_calls = 0;
            g_stopAt = n;
            g_kill = true;
            setWriteFaultHook(&countingHook);
            const Status st = SaveProjectFolder(*ws, F, view, nullptr);
            ::_exit(st.ok() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Up to the count, the chosen call kills the child; n = calls + 1 is never reached, so
        // that save finishes and the child exits with 0.
        if (n <= calls)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const int which = whichProject(F);
        EXPECT_NE(which, 0) << "a mix of the two projects";
        sawOld = sawOld || which == 1;
        sawNew = sawNew || which == 2;
    }
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(ProjectFolder, SavingReplacesLinksInTheFolderAndGivesFilesTheUmaskMode)
{
    // Every file the save writes, and the ready folder too, starts as a symbolic link into
    // outside.
    const QString F = path("saved"), outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(F) && QDir().mkpath(outside + "/tiles"));
    const char* files[] = {"Mosaic.Prj", "imagelib.dat", "mainimage.jpg", "MosaicPicture.jpg"};
    for (const char* name : files) {
        ASSERT_TRUE(writeFile(outside + "/" + name, "outside"));
        ASSERT_TRUE(QFile::link(outside + "/" + name, F + "/" + name));
    }
    ASSERT_TRUE(writeFile(outside + "/tiles/red.png", "outside"));
    ASSERT_TRUE(QFile::link(outside + "/tiles", F + "/ready"));
    // With umask 022 the save's files are expected to get mode 0644; the old mask is restored
    // after the save.
    const mode_t oldMask = ::umask(022);
    save(F);
    ::umask(oldMask);
    for (const char* name : files) {
        SCOPED_TRACE(name);
        // The files behind the links keep their contents, so the save replaced the links instead
        // of writing through them.
        EXPECT_EQ(ReadFileBytes(outside + "/" + name), QByteArray("outside"));
        EXPECT_FALSE(QFileInfo(F + "/" + name).isSymLink());
    }
    EXPECT_EQ(ReadFileBytes(outside + "/tiles/red.png"), QByteArray("outside"));
    // No tile picture was added to the linked folder outside.
    EXPECT_EQ(entries(outside + "/tiles"), QStringList{"red.png"});
    EXPECT_FALSE(QFileInfo(F + "/ready").isSymLink());
    for (const QString& name :
         {QStringLiteral("Mosaic.Prj"), QStringLiteral("ready/red.png"), QStringLiteral("imagelib.dat")}) {
        SCOPED_TRACE(name.toStdString());
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(F + "/" + name).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode_t(0644));
    }
    Workspace reopened;
    QImage reopenedView;
    ASSERT_TRUE(open(reopened, F, reopenedView).ok());
    EXPECT_TRUE(reopenedView == view);
}

} // namespace

TEST_F(ProjectFolder, SimilarAsOneAndTheFingerprintsTravelWithTheProject)
{
    // The fixture's library has one fingerprint per tile and a fingerprints.dat file.
    const std::vector<TileFingerprint> prints = LoadTileFingerprints(ws->mtilelib);
    ASSERT_EQ(prints.size(), 3u);
    ASSERT_TRUE(QFileInfo(path("lib") + "/fingerprints.dat").isFile());
    const QString F = path("saved");
    ws->similarTiles.asOne = true;
    save(F);
    // With asOne on, the save writes SimilarTiles.cfg with that one line and copies the library's
    // fingerprints.
    EXPECT_EQ(ReadFileBytes(F + "/SimilarTiles.cfg"), QByteArray("similar-as-one=1\n"));
    EXPECT_EQ(ReadFileBytes(F + "/fingerprints.dat"), ReadFileBytes(path("lib") + "/fingerprints.dat"));

    Workspace reopened;
    QImage reopenedView;
    ASSERT_TRUE(open(reopened, F, reopenedView).ok());
    EXPECT_TRUE(reopened.similarTiles.asOne);
    const QByteArray carried = ReadFileBytes(F + "/fingerprints.dat");
    // The reopened library's tiles, now the project's copies, give the same fingerprints.
    EXPECT_EQ(LoadTileFingerprints(reopened.mtilelib), prints) << "the copied tiles match their fingerprints";
    EXPECT_EQ(ReadFileBytes(F + "/fingerprints.dat"), carried) << "nothing had to be remade";

    // Saved again with the option off: the folder no longer asks for it, and the project
    // file is the same size as ever.
    const qint64 prjSize = QFileInfo(F + "/Mosaic.Prj").size();
    ws->similarTiles.asOne = false;
    save(F);
    // With the option off, the save removes SimilarTiles.cfg, and the setting leaves Mosaic.Prj's
    // size unchanged.
    EXPECT_FALSE(QFileInfo::exists(F + "/SimilarTiles.cfg"));
    EXPECT_EQ(QFileInfo(F + "/Mosaic.Prj").size(), prjSize);
    Workspace again;
    ASSERT_TRUE(open(again, F, reopenedView).ok());
    EXPECT_FALSE(again.similarTiles.asOne);
}

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat info;
    // Gives 0 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(ProjectFolder, TilePicturesAreLinkedOnTheSameFileSystemAndCopiedAcrossFileSystems)
{
    // The library of the fixture lies beside the project; one on another file system
    // (a memory file system, when the machine has one) cannot be linked.
    struct Case {
        const char* name;
        QString libraryFolder;
        bool linked;
    };
    // A folder under /dev/shm, used only when it is writable and on a device other than the test
    // folder's.
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/quillary-test-XXXXXX"));
    std::vector<Case> cases = {{"same file system", path("lib"), true}};
    if (elsewhere.isValid() && QFileInfo(elsewhere.path()).isWritable()) {
        struct stat here, there;
        // Different st_dev values mean different file systems, where a hard link cannot be made.
        if (::stat(QFile::encodeName(dir.path()).constData(), &here) == 0 &&
            ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) == 0 && here.st_dev != there.st_dev)
            cases.push_back({"another file system", elsewhere.filePath("lib"), false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace w;
        MakeGridProject(w, 4, 4, 20);
        FixtureLibraryOptions o;
        o.widthPx = o.heightPx = 20;
        ASSERT_TRUE(UseLibrary(w, c.libraryFolder, {Tile("red.png", kRed), Tile("green.png", kGreen)}, o));
        PlainOptions(w, 0xFF202020);
        SetMainImage(w, SolidPicture(40, 40, 0xFFC8C8C8));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                SetCellTile(w, x, y, (x + y) % 2, 0xFF808080);
        QImage picture;
        renderView(w, picture);
        const QString libraryTile = c.libraryFolder + "/ready/red.png";
        const QByteArray before = ReadFileBytes(libraryTile);
        const QString F = dir.filePath(QStringLiteral("project ") + c.name);
        ASSERT_TRUE(SaveProjectFolder(w, F, picture, nullptr).ok());
        const QString projectTile = F + "/ready/red.png";
        EXPECT_EQ(ReadFileBytes(projectTile), before);
        // A shared inode means the save hard-linked the library's picture; across file systems it
        // copied the picture instead.
        EXPECT_EQ(inodeOf(projectTile) == inodeOf(libraryTile), c.linked);

        // The library's picture replaced as every writer replaces one: the project's
        // stays as saved.
        ASSERT_TRUE(SavePicture(SolidPicture(20, 20, kBlue), libraryTile).ok());
        // The project's entry still names the old inode, so its bytes are those saved.
        EXPECT_EQ(ReadFileBytes(projectTile), before);
        Workspace reopened;
        QImage reopenedView;
        ASSERT_TRUE(open(reopened, F, reopenedView).ok());
        EXPECT_TRUE(reopenedView == picture);
    }
}

// Building a library with quillary-cli: create, add, list and preview, run as a user runs
// them.

#include "imaging/picture_io.h"
#include "tests/support/tilelib_fixtures.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The exit code and both output streams of one run. An exit code of -1 stands for a run that timed
// out or did not exit normally.
struct CliResult {
    int exitCode;
    QString out;
    QString err;
};

// Each test gets its own temporary folder. It serves as the runtime folder, holds the fake home,
// and holds the photos and libraries the test builds.
class LibraryBuildCommands : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Runs the command-line program built at QUILLARY_CLI_PATH with args and collects its results.
    // When workingFolder is given, relative paths in args resolve against it; otherwise the child
    // inherits the test's working folder.
    CliResult cli(const QStringList& args, const QString& workingFolder = QString()) const
    {
        QProcess p;
        if (!workingFolder.isEmpty()) p.setWorkingDirectory(workingFolder);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_DOCUMENTS_DIR point into dir/home, so the default user library root
        // (Documents/Quillary/Tilelibs) lands inside the test folder instead of the real home. The
        // offscreen platform lets the program run without a display.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir.filePath("home"));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), dir.filePath("home/Documents"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(QUILLARY_CLI_PATH), args);
        // The wait allows 300 seconds. A timeout returns -1 with "did not finish" on err, and a
        // crash also maps to -1 through exitStatus.
        if (!p.waitForFinished(300000)) return {-1, {}, QStringLiteral("did not finish")};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // A photo of two halves in colours that depend on `i`.
    QString photo(const QString& relative, int i, int w = 160, int h = 120)
    {
        // mkpath creates any sub-folder named in relative, such as "sub/f.png". The picture's
        // format follows from its extension through SavePicture.
        const QString path = dir.filePath("photos/" + relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(w, h, QImage::Format_RGB32);
        // The left half gets one colour and the right half another, both derived from i; % binds
        // tighter than -. For i = 1 the left is (20, 225, 50) and the right is (235, 30, 128).
        // Equal i gives identical pictures, which later tests use for look-alikes.
        img.fill(qRgb(i * 20 % 256, 255 - i * 30 % 256, i * 50 % 256));
        for (int y = 0; y < h; ++y)
            for (int x = w / 2; x < w; ++x)
                img.setPixel(x, y, qRgb(255 - i * 20 % 256, i * 30 % 256, 128));
        // This is EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_TRUE(SavePicture(img, path).ok()) << path.toStdString();
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(LibraryBuildCommands, CreateAddAndInfoGiveAWorkingLibrary)
{
    const QString lib = dir.filePath("libs/flowers");
    CliResult r =
        cli({"library", "create", lib, "--name", "Flowers", "--width", "48", "--height", "36", "--ppi", "120"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(lib + "/preview.jpg").isFile());
    // A freshly created, empty library already has a preview of 512 x 512. After tiles are added
    // the preview grows to 1000 x 1000, as checked below.
    EXPECT_EQ(QImage(lib + "/preview.jpg").size(), QSize(512, 512));

    // Five photos in five formats and three sizes sit at the top level, plus the text file. The
    // summary line below requires the text file not to count as a failure ("failed 0").
    photo("a.jpg", 1);
    photo("B.PNG", 2, 90, 200);
    photo("c.bmp", 3);
    photo("d.tiff", 4);
    photo("e.jpeg", 5, 400, 300);
    photo("sub/f.png", 6); // only with --recursive
    QFile notes(dir.filePath("photos/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a photo");
    notes.close();

    // Without --recursive only the five top-level photos are added, so the sub-folder's f.png
    // waits for the next run.
    r = cli({"library", "add", lib, dir.filePath("photos")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added 5, skipped 0 (already in the library), failed 0; 5 tiles"))
        << r.out.toStdString();

    // Again, recursively: the five are skipped, the one in the sub-folder is new.
    r = cli({"library", "add", lib, dir.filePath("photos"), "--recursive", "--threads", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added 1, skipped 5")) << r.out.toStdString();

    r = cli({"library", "info", lib});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("name: Flowers\n"));
    // The printed size is derived from pixels and ppi: 48 / 120 = 0.40 inch and 36 / 120 = 0.30
    // inch.
    EXPECT_TRUE(r.out.contains("tile pixels: 48x36\n"));
    EXPECT_TRUE(r.out.contains("printed size: 0.40x0.30 inch\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Count: 6\n"));

    // The catalogue's exact byte size is pinned, so a change in its on-disk layout shows up here.
    EXPECT_EQ(QFileInfo(lib + "/imagelib.dat").size(), 66710093);
    auto loaded = std::make_unique<TTilelib>();
    ASSERT_TRUE(loaded->LoadTilelib(lib + "/imagelib.dat").ok());
    ASSERT_EQ(loaded->Count, 6);
    // Sorted by name within the folder (code-point order puts "B.PNG" first).
    const QStringList expected = {"B.PNG", "a.jpg", "c.bmp", "d.tiff", "e.jpeg", "f.png"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded->items[i].FileName.get(), expected[i]);
        // Every tile in ready is scaled to exactly 48 x 36, whatever the size of its photo (90 x
        // 200, 400 x 300 or 160 x 120). The copy of each photo under source must exist too.
        const Result<QImage> tile = LoadPicture(loaded->GetFullName(i));
        ASSERT_TRUE(tile.ok()) << tile.error().toStdString();
        EXPECT_EQ(tile->size(), QSize(48, 36));
        EXPECT_TRUE(QFileInfo(loaded->GetsourceName(i)).isFile());
    }
    const QImage preview(lib + "/preview.jpg");
    ASSERT_EQ(preview.size(), QSize(1000, 1000));
    // The seventh cell is empty, the first shows a tile.
    EXPECT_EQ(preview.pixel(650, 50) | 0x03030303, 0xFFFFFFFFu);
    EXPECT_NE(preview.pixel(30, 50) | 0x03030303, 0xFFFFFFFFu);
}

TEST_F(LibraryBuildCommands, CreateRefusesAFolderThatIsNotEmpty)
{
    // A folder that already holds a file makes create fail with exit code 1, and no catalogue is
    // written into it.
    const QString lib = dir.filePath("busy");
    QDir().mkpath(lib);
    QFile one(lib + "/one file.txt");
    ASSERT_TRUE(one.open(QIODevice::WriteOnly));
    one.close();
    CliResult r = cli({"library", "create", lib, "--name", "X"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("The folder is not empty, Please select an empty folder")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo(lib + "/imagelib.dat").exists());

    struct Case {
        const char* name;
        QStringList args;
        const char* mentions;
    };
    // Option errors end with exit code 2, and the message must name the offending option. In each
    // case args[2] is the target folder, which must not have been created.
    const Case cases[] = {
        {"no name", {"library", "create", dir.filePath("n1")}, "NAME"},
        {"too wide", {"library", "create", dir.filePath("n2"), "--name", "X", "--width", "900"}, "--width"},
        {"no ppi", {"library", "create", dir.filePath("n3"), "--name", "X", "--ppi", "0"}, "--ppi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo(c.args[2]).exists());
    }
}

TEST_F(LibraryBuildCommands, AddReportsFailedPhotosAndSavesTheRest)
{
    // Here a library's tiles are 32 x 32.
    const QString lib = dir.filePath("lib");
    ASSERT_EQ(cli({"library", "create", lib, "--name", "L", "--width", "32", "--height", "32"}).exitCode, 0);
    const QString good = photo("good.png", 1);
    // The broken file starts with the three JPEG marker bytes but holds no picture. The missing
    // file is never created.
    const QString broken = dir.filePath("photos/broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xFF\xD8\xFF not really");
    f.close();
    const QString missing = dir.filePath("photos/missing.png");

    CliResult r = cli({"library", "add", lib, good, broken, missing});
    // With one photo added the run still succeeds (exit 0). The two failures go to stderr, one
    // with the not-found reason, and the broken photo is not copied into source.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added 1, skipped 0 (already in the library), failed 2")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(broken)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(missing + ": cannot read picture (file not found)")) << r.err.toStdString();
    EXPECT_EQ(ReadTilelibCount(lib + "/imagelib.dat"), 1);
    EXPECT_FALSE(QFileInfo(lib + "/source/broken.jpg").exists());

    // Nothing could be added: a failure.
    r = cli({"library", "add", lib, broken});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadTilelibCount(lib + "/imagelib.dat"), 1);

    // Folders given relative to the working folder.
    photo("more/next.png", 7);
    // The working folder is dir, so the library "lib" and the folder "photos/more" resolve to
    // dir/lib and dir/photos/more.
    r = cli({"library", "add", "lib", "photos/more"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added 1,")) << r.out.toStdString();
    EXPECT_EQ(ReadTilelibCount(lib + "/imagelib.dat"), 2);

    // A folder without a catalogue is a runtime failure (exit 1), and the message names
    // imagelib.dat.
    r = cli({"library", "add", dir.filePath("no library"), good});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("imagelib.dat")) << r.err.toStdString();
}

TEST_F(LibraryBuildCommands, ListShowsBothRootsAndPreviewRebuildsTheSheet)
{
    // The program root and the user root each get a library named "Sample". The empty folder has
    // no catalogue and must not appear in the listing.
    const QString program = dir.filePath("program/Data/Tilelibs");
    const QString user = dir.filePath("home/Documents/Quillary/Tilelibs");
    ASSERT_EQ(cli({"library", "create", program + "/sample", "--name", "Sample"}).exitCode, 0);
    ASSERT_EQ(cli({"library", "create", user + "/mine", "--name", "Sample"}).exitCode, 0);
    QDir().mkpath(user + "/empty folder");

    CliResult r = cli({"library", "list", "--program-root", program, "--user-root", user});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The output has a header line, then the program root's libraries, then the user root's.
    EXPECT_EQ(r.out, "name\tfolder\nSample\t" + program + "/sample\nSample\t" + user + "/mine\n");

    // By default the user root is the one under the documents folder.
    r = cli({"library", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The default root comes from XDG_DOCUMENTS_DIR, set in cli(), so its path is compared in
    // absolute form.
    EXPECT_TRUE(r.out.contains("\nSample\t" + QDir(user).absolutePath() + "/mine\n")) << r.out.toStdString();

    // A catalogue whose preview was lost gets it back.
    ASSERT_TRUE(QFile::remove(user + "/mine/preview.jpg"));
    r = cli({"library", "preview", user + "/mine"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Rebuilding the preview of a library that has tiles gives the 1000 x 1000 sheet.
    EXPECT_EQ(QImage(user + "/mine/preview.jpg").size(), QSize(1000, 1000));
    // A folder without a catalogue makes preview fail with exit code 1.
    EXPECT_EQ(cli({"library", "preview", dir.filePath("nothing")}).exitCode, 1);
}

TEST_F(LibraryBuildCommands, AddsPhonePhotosCountsOtherFilesAndFindsLookAlikes)
{
    const QString lib = dir.filePath("libs/phone");
    ASSERT_EQ(cli({"library", "create", lib, "--name", "Phone", "--width", "40", "--height", "30"}).exitCode, 0);
    photo("IMG_0001.webp", 1);
    photo("IMG_0002.tif", 2);
    photo("IMG_0003.png", 3);
    // The same photo again under another name and format: a look-alike.
    photo("IMG_0003 copy.jxl", 3);
    // These three files are counted as "not pictures" and skipped; they are not failures.
    for (const char* name : {"notes.txt", "IMG_0001.AAE", "Thumbs.db"}) {
        QFile f(dir.filePath(QStringLiteral("photos/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a photo");
    }
    // A file with a picture's name that is no picture: listed once at the end.
    QFile broken(dir.filePath("photos/IMG_0004.heic"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("ftypheic, but nothing else");
    broken.close();

    // Without --skip-similar the look-alike is reported but still added. That makes 4 added: the
    // webp, the tif, the png and the jxl copy. The heic fails once, and fingerprints.dat is
    // written beside the catalogue.
    CliResult r = cli({"library", "add", lib, dir.filePath("photos")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("skipped 3 files that are not pictures\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("1 photos look like ones already in the library\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("added 4, skipped 0 (already in the library), failed 1; 4 tiles")) << r.out.toStdString();
    // Counting the message proves the broken heic is reported exactly once.
    EXPECT_EQ(r.err.count(dir.filePath("photos/IMG_0004.heic") + ": cannot read picture ("), 1) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(lib + "/ready/IMG_0001.webp").isFile());
    EXPECT_TRUE(QFileInfo(lib + "/fingerprints.dat").isFile());

    // With --skip-similar into a fresh library the copy stays out.
    const QString lib2 = dir.filePath("libs/phone2");
    ASSERT_EQ(cli({"library", "create", lib2, "--name", "Phone", "--width", "40", "--height", "30"}).exitCode, 0);
    r = cli({"library", "add", lib2, dir.filePath("photos"), "--skip-similar"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("1 photos look like ones already in the library (left out)\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("added 3, skipped 0 (already in the library), failed 1; 3 tiles")) << r.out.toStdString();
    // The folder is read in name order: "IMG_0003 copy.jxl" comes first, the PNG is left out.
    EXPECT_TRUE(QFileInfo(lib2 + "/ready/IMG_0003 copy.jxl").exists());
    EXPECT_FALSE(QFileInfo(lib2 + "/ready/IMG_0003.png").exists());
}

TEST_F(LibraryBuildCommands, SimilarListsTheLookAlikesAndRemoveTakesTilesOut)
{
    const QString lib = dir.filePath("libs/bursts");
    ASSERT_EQ(cli({"library", "create", lib, "--name", "Bursts", "--width", "40", "--height", "30"}).exitCode, 0);
    // Colours follow i: a uses 1, every b uses 4 and c uses 7. The three b pictures are identical
    // and form one group.
    photo("a.png", 1);
    photo("b.png", 4);
    photo("b again.png", 4);
    photo("c.png", 7);
    photo("b once more.png", 4);
    CliResult r = cli({"library", "add", lib, dir.filePath("photos")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Added in name order: a, b again, b once more, b, c.
    r = cli({"library", "similar", lib});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString("group\ttile\tfile\n1\t1\tb again.png\n1\t2\tb once more.png\n1\t3\tb.png\n"
                             "1 groups of similar photos, 3 photos\n"));

    // A name the library lacks: refused before anything changes.
    r = cli({"library", "remove", lib, "b again.png", "missing.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no tile called \"missing.png\"")) << r.err.toStdString();
    // The removal is all or nothing: one unknown name keeps the count at 5 and leaves every tile
    // file in place.
    EXPECT_EQ(ReadTilelibCount(GetTilelibFileName(lib)), 5);
    EXPECT_TRUE(QFileInfo(lib + "/ready/b again.png").isFile());

    // After removal the remaining tiles close up in order, so b.png moves to index 1 and c.png to
    // index 2. Both the ready and source copies of the removed tiles are deleted.
    r = cli({"library", "remove", lib, "b once more.png", "b again.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString("removed 2; 3 tiles\n"));
    EXPECT_FALSE(QFileInfo(lib + "/ready/b again.png").exists());
    EXPECT_FALSE(QFileInfo(lib + "/source/b once more.png").exists());
    auto reopened = std::make_unique<TTilelib>();
    ASSERT_TRUE(reopened->LoadTilelib(GetTilelibFileName(lib)).ok());
    ASSERT_EQ(reopened->Count, 3);
    EXPECT_EQ(reopened->items[1].FileName.get(), QString("b.png"));
    EXPECT_EQ(reopened->items[2].FileName.get(), QString("c.png"));
    r = cli({"library", "similar", lib});
    EXPECT_EQ(r.out, QString("group\ttile\tfile\n0 groups of similar photos, 0 photos\n"));
    // remove with no tile names is a usage error (exit 2).
    EXPECT_EQ(cli({"library", "remove", lib}).exitCode, 2);

    // A project folder's library is left alone: its cells name tiles by number.
    QFile project(lib + "/Mosaic.Prj");
    // An empty Mosaic.Prj file is enough to mark the folder as a project folder.
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.close();
    r = cli({"library", "remove", lib, "a.png"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("is a project folder")) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(lib + "/ready/a.png").isFile());
}

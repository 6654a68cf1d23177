// First start without windows: the sample content installed from inside the program.

#include "tests/cli/cli_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The temporary folder is given to RunCli for both of its folder arguments, and the data folder
// the program reports is expected at Documents/Quillary under that same folder.
TEST(InstallSamples, AFreshHomeGetsTheManualThePatternsAndTheSampleLibrary)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const CliRun r = RunCli(home.path(), {"install-samples"}, home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString root = home.filePath("Documents/Quillary");
    EXPECT_TRUE(r.out.contains("data folder: " + root)) << r.out.toStdString();

    const QString pdf = root + "/QLYhelp.pdf";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the five-byte header "%PDF-" is checked here; whether the document actually renders is
    // checked just below, where that is possible.
    EXPECT_TRUE(f.read(5).startsWith("%PDF-"));
    f.close();
    // The render check runs only where pdftoppm is on the path. It renders page 1 alone (-f 1 -l
    // 1) at 20 dpi into PNG files named with the prefix "page" in the home folder. Any page*.png
    // found afterwards shows the first page could be drawn.
    if (!QStandardPaths::findExecutable("pdftoppm").isEmpty()) {
        QProcess render;
        render.start("pdftoppm", {"-r", "20", "-png", "-f", "1", "-l", "1", pdf, home.filePath("page")});
        ASSERT_TRUE(render.waitForFinished(60000));
        EXPECT_EQ(render.exitCode(), 0);
        EXPECT_FALSE(QDir(home.path()).entryList({"page*.png"}).isEmpty());
    }

    // Both the archive and its unpacked folder must exist. There are sixteen .pat patterns, each
    // with a matching .pat.jpg picture.
    EXPECT_TRUE(QFileInfo(root + "/Patterns.zip").isFile());
    EXPECT_EQ(QDir(root + "/Patterns").entryList({"*.pat"}, QDir::Files).size(), 16);
    EXPECT_EQ(QDir(root + "/Patterns").entryList({"*.pat.jpg"}, QDir::Files).size(), 16);
    EXPECT_TRUE(QFileInfo(root + "/Tilelibs/DefaultSample.zip").isFile());
    // An installed library consists of its catalogue, its preview, a source folder and a ready
    // folder.
    for (const char* part : {"imagelib.dat", "preview.jpg", "source", "ready"})
        EXPECT_TRUE(QFileInfo::exists(root + "/Tilelibs/DefaultSample/" + part)) << part;

    const CliRun info = RunCli(home.path(), {"library", "info", root + "/Tilelibs/DefaultSample"}, home.path());
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    // The catalogue's count of 240 is cross-checked against the files actually present in ready,
    // so a partial extraction fails one of the two checks.
    EXPECT_TRUE(info.out.contains("8.50x8.50 mm")) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains("Count: 240")) << info.out.toStdString();
    const int readyCount = QDir(root + "/Tilelibs/DefaultSample/ready").entryList(QDir::Files).size();
    EXPECT_EQ(readyCount, 240);

    const CliRun list = RunCli(home.path(), {"patterns", "list"}, home.path());
    // Each pattern line of the listing has ".pat" followed by a tab, so counting that pair counts
    // the listed patterns.
    EXPECT_EQ(list.out.count(".pat\t"), 16) << list.out.toStdString();

    // A second start extracts nothing: an edited tile stays as it is.
    const QString tile = root + "/Tilelibs/DefaultSample/ready/" +
                         QDir(root + "/Tilelibs/DefaultSample/ready").entryList(QDir::Files).first();
    // The first tile in entryList's name order is overwritten with the six bytes "edited". If the
    // second install-samples unpacked the library again, these bytes would be replaced and the
    // last check would fail.
    QFile t(tile);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("edited");
    t.close();
    ASSERT_EQ(RunCli(home.path(), {"install-samples"}, home.path()).exitCode, 0);
    QFile again(tile);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("edited"));
}

TEST(InstallSamples, TheEmbeddedSamplePhotosMakeAMosaic)
{
    QTemporaryDir home;
    ASSERT_EQ(RunCli(home.path(), {"install-samples"}, home.path()).exitCode, 0);
    const QString root = home.filePath("Documents/Quillary");
    // "embedded:2" takes a photo built into the program instead of a file. The mosaic has 16 x 12
    // cells of 10 x 10 and is written both as project folder p and as picture m.png.
    const CliRun r = RunCli(home.path(), {"mosaic",        "create",
                                          "--photo",       "embedded:2",
                                          "--library",     root + "/Tilelibs/DefaultSample",
                                          "--pattern",     "20_Ellipse",
                                          "--cols",        "16",
                                          "--rows",        "12",
                                          "--tile-width",  "10",
                                          "--tile-height", "10",
                                          "--out",         home.filePath("p"),
                                          "--picture",     home.filePath("m.png")},
                            home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(home.filePath("p/Mosaic.Prj")).isFile());
    EXPECT_TRUE(QFileInfo(home.filePath("m.png")).isFile());
    // A photo number with no embedded photo behind it must end with exit code 1 rather than
    // succeed.
    const CliRun bad = RunCli(home.path(),
                              {"mosaic", "create", "--photo", "embedded:9", "--library",
                               root + "/Tilelibs/DefaultSample", "--out", home.filePath("q")},
                              home.path());
    EXPECT_EQ(bad.exitCode, 1);
}

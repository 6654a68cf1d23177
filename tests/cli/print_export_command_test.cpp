// mosaic export at print size: the three ways to give the size, the format by extension,
// the refusals and Ctrl+C.

#include "tests/cli/cli_process.h"
#include "tests/support/tilelib_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each test gets a fresh temporary folder holding a four-tile library of 16 x 16 pixel tiles, a
// plain grey 300 x 200 photo and a project made from them. The export tests then differ only in
// their export options.
class PrintExportCommand : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString library = dir.filePath("lib");
        std::vector<FixtureTile> tiles;
        const TAlphaColor colours[] = {0xFFE02020, 0xFF2020E0, 0xFF20C040, 0xFFF0F020};
        for (int i = 0; i < 4; ++i)
            tiles.push_back(FixtureTile{QStringLiteral("tile%1.png").arg(i), colours[i], {}});
        ASSERT_TRUE(MakeFixtureTilelib(library, tiles, {.widthPx = 16, .heightPx = 16}));
        QImage photo(300, 200, QImage::Format_RGB32);
        photo.fill(0xFF808080);
        ASSERT_TRUE(photo.save(dir.filePath("photo.png")));
        project = dir.filePath("project");
        // 12 x 8 cells of 10 mm with 2 mm gaps: 142 x 94 mm.
        const CliRun r = run({"mosaic",       "create", "--photo",       dir.filePath("photo.png"),
                              "--library",    library,  "--out",         project,
                              "--cols",       "12",     "--rows",        "8",
                              "--tile-width", "10",     "--tile-height", "10",
                              "--unit",       "mm",     "--seed",        "3"});
        // Every test in this fixture exports this project, so the create step's stderr is shown
        // when it fails.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    CliRun run(const QStringList& args) { return RunCli(dir.path(), args); }
    QTemporaryDir dir;
    QString project;
};

} // namespace

// For each of the four ways to give the size, the "W x H" line printed on stdout and the written
// picture must agree.
TEST_F(PrintExportCommand, GivesThePictureTheAskedSize)
{
    struct Case {
        const char* name;
        QStringList options;
        const char* file;
        QSize size;
    };
    // 142 mm at 100 DPI is 559.05 pixels; 12 cells of 40 pixels and 11 gaps of 8 are 568.
    const Case cases[] = {
        {"print width and DPI", {"--print-width", "142mm", "--dpi", "100"}, "a.jpg", QSize(559, 370)},
        {"print width in inches, default DPI", {"--print-width", "1in"}, "b.png", QSize(300, 198)},
        {"pixels per cell", {"--cell-px", "40"}, "c.png", QSize(568, 376)},
        {"width in pixels", {"--width-px", "1000"}, "d.tif", QSize(1000, 661)},
    };
    // The height keeps the 142:94 ratio rounded down. A width of 1000 pixels gives 661.97, so 661.
    // One inch at the default 300 DPI is 300 pixels wide and gives 198.59, so 198. With --cell-px
    // 40 the 8 rows give 8 x 40 + 7 x 8 = 376.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(c.file);
        // The project and --out come first and the case's size options are appended after them.
        const CliRun r = run(QStringList{"mosaic", "export", project, "--out", out} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("%1 x %2").arg(c.size.width()).arg(c.size.height())))
            << r.out.toStdString();
        // A TIFF is checked only for a file size above 1000 bytes. The other formats are read back
        // with QImageReader and must have exactly the expected pixel size.
        if (QString::fromLatin1(c.file).endsWith(".tif")) {
            EXPECT_GT(QFileInfo(out).size(), 1000);
        } else {
            EXPECT_EQ(QImageReader(out).size(), c.size);
        }
    }
}

// Every refusal must exit with its code and name its reason on stderr, and no output file may
// exist afterwards. Option errors exit with 2, while the JPEG size limit exits with 1.
TEST_F(PrintExportCommand, RefusesBadOptionsBeforeAnyWork)
{
    struct Case {
        const char* name;
        QStringList options;
        int exitCode;
        const char* message;
    };
    // 70000 pixels passes option parsing but exceeds the 65500 the message names, so this case
    // exits with 1 rather than 2.
    const Case cases[] = {
        {"two sizes", {"--cell-px", "40", "--width-px", "900"}, 2, "give one of"},
        {"DPI alone", {"--dpi", "300"}, 2, "give one of"},
        {"DPI without print width", {"--cell-px", "40", "--dpi", "300"}, 2, "--dpi goes with --print-width"},
        {"not a length", {"--print-width", "wide"}, 2, "expects a length"},
        {"another view", {"--cell-px", "40", "--view", "tile-id"}, 2, "tile-pic view only"},
        {"JPEG too large", {"--width-px", "70000"}, 1, "JPEG allows at most 65500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath("x.jpg");
        const CliRun r = run(QStringList{"mosaic", "export", project, "--out", out} + c.options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        // Not even a partial picture may be left at the output path.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // Otherwise valid options with a .bmp output are refused as an option error, exit 2.
    const CliRun r = run({"mosaic", "export", project, "--out", dir.filePath("x.bmp"), "--cell-px", "40"});
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(PrintExportCommand, InterruptStopsAndRemovesThePartialPicture)
{
    // QProcess is used directly because the test must read stderr while the export runs and send
    // it a signal.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The runtime folder is placed inside the test folder and the platform is offscreen, so any
    // runtime files would show up in the listing checked at the end.
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    const QString out = dir.filePath("big.png");
    // About 9,000 x 6,000 pixels: far longer than the wait before the interrupt.
    p.start(QStringLiteral(QUILLARY_CLI_PATH), {"mosaic", "export", project, "--out", out, "--width-px", "9000"});
    ASSERT_TRUE(p.waitForStarted());
    // Wait until the export has started writing (its progress line), then interrupt.
    QByteArray err;
    // The loop waits up to 600 times 100 ms, about a minute, for the progress line before giving
    // up.
    for (int i = 0; i < 600 && !err.contains("Exporting"); ++i) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("Exporting")) << err.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    // The export gets up to 120 seconds to stop and clean up after the interrupt.
    ASSERT_TRUE(p.waitForFinished(120000));
    err += p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains("the export was cancelled")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // Hidden entries are listed too, so leftover temporary files would fail the check. Only the
    // three fixture entries may remain.
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{"lib", "photo.png", "project"}));
}

// The command says what the tiles are drawn from: the photos of a library in the user's
// library folder when the cells are larger than its ready pictures, else the ready
// pictures. (Which pixels each gives is the export's own test.)
TEST(PrintExportTiles, AreDrawnFromTheOriginalPhotosWhenTheLibraryIsFound)
{
    // This test has its own temporary folder instead of the fixture, because the library must sit
    // at this fixed path under it.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString library = home.filePath("Documents/Quillary/Tilelibs/Photos");
    std::vector<FixtureTile> tiles;
    for (int i = 0; i < 3; ++i)
        tiles.push_back(FixtureTile{QStringLiteral("tile%1.png").arg(i), 0xFF102030u + 0x302010u * unsigned(i), {}});
    ASSERT_TRUE(MakeFixtureTilelib(library, tiles, {.widthPx = 16, .heightPx = 16}));
    QImage photo(120, 80, QImage::Format_RGB32);
    photo.fill(0xFF808080);
    ASSERT_TRUE(photo.save(home.filePath("photo.png")));
    const QString project = home.filePath("project");
    const CliRun made = RunCli(home.path(),
                               {"mosaic", "create", "--photo", home.filePath("photo.png"), "--library", library, "--out",
                                project, "--cols", "6", "--rows", "5", "--tile-width", "10", "--tile-height", "10",
                                "--unit", "mm", "--seed", "3"},
                               home.path());
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    struct Case {
        const char* name;
        const char* cellPx;
        bool removeSources;
        const char* line;
    };
    // The cases share the project and library and run in order. The third case deletes the
    // library's source folder for good, so it must stay last. A cell of 16 pixels is no larger
    // than the 16-pixel ready pictures, but 40 is.
    const Case cases[] = {
        {"cells no larger than the ready pictures", "16", false, "tiles: from the library's tile pictures"},
        {"larger cells", "40", false, "tiles: from the original photos"},
        {"the photos removed", "40", true, "tiles: from the library's tile pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removeSources) {
            ASSERT_TRUE(QDir(library + "/source").removeRecursively());
        }
        const CliRun r = RunCli(
            home.path(), {"mosaic", "export", project, "--out", home.filePath("p.png"), "--cell-px", c.cellPx},
            home.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The appended newline makes the whole line match, not just a prefix of a longer line.
        EXPECT_TRUE(r.out.contains(QLatin1String(c.line) + QLatin1Char('\n'))) << r.out.toStdString();
    }
}

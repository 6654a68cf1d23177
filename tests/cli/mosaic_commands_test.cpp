// The mosaic sub-commands of quillary-cli, from a photo and a library to a project
// folder and pictures.

#include "tests/cli/cli_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tilelib_fixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class MosaicCommands : public testing::Test {
protected:
    // Eight solid 16 x 16 tiles are built. The photo's two halves use exactly the colours of tile0
    // (red) and tile1 (blue).
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath("lib");
        std::vector<FixtureTile> tiles;
        const TAlphaColor colours[] = {0xFFE02020, 0xFF2020E0, 0xFF20C040, 0xFFF0F020,
                                       0xFF202020, 0xFFF0F0F0, 0xFFA060C0, 0xFF60A0A0};
        for (int i = 0; i < 8; ++i)
            tiles.push_back(FixtureTile{QStringLiteral("tile%1.png").arg(i), colours[i], {}});
        ASSERT_TRUE(MakeFixtureTilelib(library, tiles, {.widthPx = 16, .heightPx = 16}));
        // Left half red, right half blue.
        QImage photo(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                photo.setPixel(x, y, x < 150 ? 0xFFE02020 : 0xFF2020E0);
        this->photo = dir.filePath("photo.png");
        ASSERT_TRUE(photo.save(this->photo));
    }
    CliRun run(const QStringList& args) { return RunCli(dir.path(), args); }
    QTemporaryDir dir;
    QString library, photo;
};

} // namespace

// The test covers 12 x 8 cells of 10 px, with a fixed seed so the result repeats.
TEST_F(MosaicCommands, CreateWritesTheProjectFolderAndAPictureThatExportReproduces)
{
    const QString project = dir.filePath("project");
    const QString picture = dir.filePath("mosaic.png");
    const CliRun r =
        run({"mosaic", "create", "--photo",        photo, "--library",          library,     "--out",         project,
             "--cols", "12",     "--rows",         "8",   "--tile-width",       "10",        "--tile-height", "10",
             "--seed", "3",      "--random-level", "1",   "--no-repeat-radius", "--picture", picture});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("timings (ms): ReadColor")) << r.out.toStdString();
    QStringList entries = QDir(project).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    entries.sort();
    // The project folder must hold exactly these five entries. ready carries one file per library
    // tile.
    EXPECT_EQ(entries, (QStringList{"Mosaic.Prj", "MosaicPicture.jpg", "imagelib.dat", "mainimage.jpg", "ready"}));
    EXPECT_EQ(QDir(project + "/ready").entryList(QDir::Files).size(), 8);

    const QImage made(picture);
    ASSERT_FALSE(made.isNull());
    // The photo is recognisable: red tiles on the left, blue on the right (cells of 10
    // with gaps of 2, drawn one to one; the points are cell centres).
    ASSERT_EQ(made.size(), QSize(12 * 12 - 2, 8 * 12 - 2));
    // Cell (2, 3) has its centre at (29, 41) and lies over the photo's left half. Cell 9 has its
    // centre at x = 113 and lies over the right half.
    const QRgb left = made.pixel(2 * 12 + 5, 3 * 12 + 5);
    const QRgb right = made.pixel(9 * 12 + 5, 3 * 12 + 5);
    EXPECT_GT(qRed(left), 150);
    EXPECT_LT(qBlue(left), 100);
    EXPECT_GT(qBlue(right), 150);
    EXPECT_LT(qRed(right), 100);

    const QString exported = dir.filePath("export.png");
    const CliRun e = run({"mosaic", "export", project, "--out", exported});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    // Exporting the saved project must reproduce the created picture pixel for pixel. Both images
    // are brought to one format first so that only pixels are compared.
    EXPECT_EQ(QImage(exported).convertToFormat(QImage::Format_ARGB32), made.convertToFormat(QImage::Format_ARGB32));

    const CliRun ids = run({"mosaic", "export", project, "--view", "tile-id", "--out", dir.filePath("ids.png")});
    ASSERT_EQ(ids.exitCode, 0) << ids.err.toStdString();
    // The tile-id view draws something other than the tiles, so its result must differ from the
    // picture.
    EXPECT_NE(QImage(dir.filePath("ids.png")).convertToFormat(QImage::Format_ARGB32),
              made.convertToFormat(QImage::Format_ARGB32));

    const CliRun info = run({"mosaic", "info", project});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains("Mosaic contains 8 x 12 = 96 Tiles.")) << info.out.toStdString();

    const CliRun chart = run({"chart", project, "--kind", "20", "--out", dir.filePath("chart.png")});
    ASSERT_EQ(chart.exitCode, 0) << chart.err.toStdString();
    // The chart sizes are pinned: 360 x 360 for a project and 1080 x 360 for a library.
    EXPECT_EQ(QImage(dir.filePath("chart.png")).size(), QSize(360, 360));
    const CliRun libChart = run({"chart", library, "--kind", "10", "--out", dir.filePath("lib.png")});
    ASSERT_EQ(libChart.exitCode, 0) << libChart.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("lib.png")).size(), QSize(1080, 360));
}

// While a large mosaic (4000 x 4000 pixels) is drawn the library's measurements wait in
// its catalogue; the project's catalogue must still carry every one of them.
TEST_F(MosaicCommands, CreateSavesTheLibrarysMeasurementsUnchanged)
{
    const QString project = dir.filePath("project");
    // 20 x 20 cells of 200 px with no gaps make 4000 x 4000 pixels. With 8 tiles, --repeat-max 100
    // allows 800 uses for 400 cells, so no cell stays empty.
    const QStringList options = QStringLiteral("mosaic create --cols 20 --rows 20 --tile-width 200 --tile-height 200 "
                                               "--gap-x 0 --gap-y 0 --seed 3 --no-repeat-radius --repeat-max 100")
                                    .split(QLatin1Char(' '));
    const CliRun r = run(options + QStringList{"--photo", photo, "--library", library, "--out", project});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray original = ReadFileBytes(library + "/imagelib.dat");
    const QByteArray saved = ReadFileBytes(project + "/imagelib.dat");
    // The project's catalogue is compared byte for byte with the library's, item by item.
    ASSERT_EQ(saved.size(), original.size());
    int used = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Offsets come from the struct layout: item i starts at offsetof(items) + i *
        // sizeof(TTileItem). The name is compared over 256 bytes, and the measurements from
        // ColorInfo to the end of the item.
        const qsizetype item = qsizetype(offsetof(TTilelibData, items)) + qsizetype(i) * qsizetype(sizeof(TTileItem));
        const qsizetype name = item + qsizetype(offsetof(TTileItem, FileName));
        const qsizetype measured = item + qsizetype(offsetof(TTileItem, ColorInfo));
        EXPECT_EQ(saved.mid(name, 256), original.mid(name, 256));
        EXPECT_EQ(saved.mid(measured, sizeof(TTileItem) - offsetof(TTileItem, ColorInfo)),
                  original.mid(measured, sizeof(TTileItem) - offsetof(TTileItem, ColorInfo)));
        std::int32_t uses = 0;
        // memcpy reads the use count without assuming the byte buffer is aligned for an int32. The
        // counts must add up to 400, one per cell.
        std::memcpy(&uses, saved.constData() + item + offsetof(TTileItem, Usecount), sizeof uses);
        used += uses;
    }
    EXPECT_EQ(used, 400) << "every cell's tile is counted in the saved catalogue";
}

TEST_F(MosaicCommands, RefusesANonEmptyFolderABadLibraryAndBadOptions)
{
    QDir(dir.path()).mkpath("full");
    QFile f(dir.filePath("full/keep.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The output folder already holds keep.txt, so the run must fail (exit 1) without writing
    // Mosaic.Prj.
    CliRun r = run({"mosaic", "create", "--photo", photo, "--library", library, "--out", dir.filePath("full")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not empty")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("full/Mosaic.Prj")));

    r = run({"mosaic", "create", "--photo", photo, "--library", dir.filePath("nolib"), "--out", dir.filePath("p")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("imagelib.dat")) << r.err.toStdString();

    // Both of these are usage errors (exit 2): 500 columns is refused, and so is a missing
    // --photo. Exporting a folder that does not exist is a runtime failure (exit 1).
    r = run({"mosaic", "create", "--photo", photo, "--library", library, "--out", dir.filePath("p"), "--cols", "500"});
    EXPECT_EQ(r.exitCode, 2);
    r = run({"mosaic", "create", "--library", library, "--out", dir.filePath("p")});
    EXPECT_EQ(r.exitCode, 2);
    r = run({"mosaic", "export", dir.filePath("nowhere"), "--out", dir.filePath("x.png")});
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(MosaicCommands, CreateWarnsWhenTheUseLimitLeavesCellsEmpty)
{
    struct Case {
        const char* name;
        QStringList extra;
        bool warns;
    };
    // 5 x 5 = 25 cells. Eight tiles used three times each cover 24, leaving 1 empty, while four
    // times each cover 32. --no-repeat-radius keeps the radius rule from adding its own limit.
    const Case cases[] = {
        {"eight tiles used at most three times on 5 x 5 cells", {"--repeat-max", "3"}, true},
        {"enough uses", {"--repeat-max", "4"}, false},
        {"no limit", {"--no-repeat-max"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = QStringList{"mosaic",
                                             "create",
                                             "--photo",
                                             photo,
                                             "--library",
                                             library,
                                             "--out",
                                             dir.filePath(QString("p%1").arg(n++)),
                                             "--cols",
                                             "5",
                                             "--rows",
                                             "5",
                                             "--no-repeat-radius"} +
                                 c.extra;
        const CliRun r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.contains("warning: With 8 tiles used at most 3 times each, 1 of 25 cells will stay empty."),
                  c.warns)
            << r.err.toStdString();
        // Checking for "warning:" in general proves no other warning appears in any case.
        EXPECT_EQ(r.err.contains("warning:"), c.warns) << r.err.toStdString();
    }
}

TEST_F(MosaicCommands, SimilarAsOneIsKeptWithTheProjectBesideAnUnchangedProjectFile)
{
    // Solid tiles of nearly one red look alike: with the option they count as one for the
    // repeat radius.
    std::vector<FixtureTile> tiles;
    for (int i = 0; i < 6; ++i)
        tiles.push_back(FixtureTile{QStringLiteral("red%1.png").arg(i), TAlphaColor(0xFFE02020 + 0x010000 * i), {}});
    tiles.push_back(FixtureTile{QStringLiteral("blue.png"), 0xFF2020E0, {}});
    const QString reds = dir.filePath("reds");
    ASSERT_TRUE(MakeFixtureTilelib(reds, tiles, {.widthPx = 16, .heightPx = 16}));
    const QStringList common = {"mosaic", "create", "--photo", photo, "--library", reds, "--cols", "6", "--rows",
                                "5", "--tile-width", "10", "--tile-height", "10", "--seed", "5", "--random-level", "1"};
    const CliRun off = run(common + QStringList{"--out", dir.filePath("off")});
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    const CliRun on = run(common + QStringList{"--out", dir.filePath("on"), "--similar-as-one"});
    ASSERT_EQ(on.exitCode, 0) << on.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("off/SimilarTiles.cfg")));
    // The option is stored in its own file with this exact line. Mosaic.Prj keeps the same size
    // with or without it.
    EXPECT_EQ(ReadFileBytes(dir.filePath("on/SimilarTiles.cfg")), QByteArray("similar-as-one=1\n"));
    EXPECT_EQ(QFileInfo(dir.filePath("on/Mosaic.Prj")).size(), QFileInfo(dir.filePath("off/Mosaic.Prj")).size());
    EXPECT_TRUE(QFileInfo(dir.filePath("on/fingerprints.dat")).isFile()) << "made for the search, carried along";
}

TEST_F(MosaicCommands, APictureWithoutOutMakesNoProjectFolderAndTimingsNameEveryPhase)
{
    const QString picture = dir.filePath("only.jpg");
    // The folder is listed before the run, so afterwards it must differ only by only.jpg; without
    // --out no project folder is made.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const CliRun r = run({"mosaic", "create", "--photo", photo, "--library", library, "--cols", "12", "--rows", "8",
                          "--tile-width", "10", "--tile-height", "10", "--seed", "3", "--picture", picture,
                          "--timings"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList after = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    after.removeAll("only.jpg");
    EXPECT_EQ(after, before); // the picture and nothing else
    EXPECT_EQ(QImage(picture).size(), QSize(12 * 12 - 2, 8 * 12 - 2));
    EXPECT_FALSE(r.out.contains("project:")) << r.out.toStdString();
    for (const char* phase :
         {"library", "photo", "colours", "search", "render", "picture encode", "project save"}) {
        SCOPED_TRACE(phase);
        // Each phase needs a line of the form "time <phase>", then spaces, then seconds with three
        // decimals and " s". The multiline option lets ^ and $ match at every line.
        const QRegularExpression line(QStringLiteral("^time %1 +[0-9]+\\.[0-9]{3} s$")
                                          .arg(QRegularExpression::escape(QLatin1String(phase))),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(r.out).hasMatch()) << r.out.toStdString();
    }

    // The same picture as the project folder's, which a JPEG --picture shares.
    const QString project = dir.filePath("project");
    const QString second = dir.filePath("second.jpg");
    // The same photo, options and seed are used with --out added, so three JPEG files are
    // expected: second.jpg, the project's MosaicPicture.jpg and the earlier only.jpg.
    const CliRun p = run({"mosaic", "create", "--photo", photo, "--library", library, "--cols", "12", "--rows", "8",
                          "--tile-width", "10", "--tile-height", "10", "--seed", "3", "--out", project, "--picture",
                          second});
    ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
    EXPECT_FALSE(p.out.contains("time ")) << "timings only when asked";
    QFile a(second), b(project + "/MosaicPicture.jpg"), c(picture);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && c.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_EQ(bytes, b.readAll());
    EXPECT_EQ(bytes, c.readAll());

    // Without --out or --picture there is nothing to write, so the run ends with a usage error
    // (exit 2).
    const CliRun none = run({"mosaic", "create", "--photo", photo, "--library", library});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains("--out or --picture")) << none.err.toStdString();
}

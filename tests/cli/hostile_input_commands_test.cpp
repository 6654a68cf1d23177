// quillary-cli against hostile or unlucky input: damaged files refused by name, typed
// values outside the windows' ranges refused before any work, honest lines on stderr.

#include "tests/cli/cli_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/tilelib_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Each test gets a fresh temporary folder holding a four-tile fixture library of 16 × 16 pixel
// tiles and a 120 × 80 photo filled with the first tile's colour.
class HostileInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath("lib");
        std::vector<FixtureTile> tiles;
        const TAlphaColor colours[] = {0xFFE02020, 0xFF2020E0, 0xFF20C040, 0xFFF0F020};
        for (int i = 0; i < 4; ++i)
            tiles.push_back(FixtureTile{QStringLiteral("tile%1.png").arg(i), colours[i], {}});
        ASSERT_TRUE(MakeFixtureTilelib(library, tiles, {.widthPx = 16, .heightPx = 16}));
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(0xFFE02020);
        photo = dir.filePath("photo.png");
        ASSERT_TRUE(picture.save(photo));
    }
    // The temporary folder doubles as XDG_RUNTIME_DIR, so stderr holds only the command's own
    // lines.
    CliRun run(const QStringList& args) { return RunCli(dir.path(), args); }
    QStringList createArgs(const QString& out)
    {
        // A valid create command: a 6 × 5 grid of 8 × 8 tiles with a fixed seed. Tests extend it
        // with one bad value or run it to make a starting project.
        return {"mosaic", "create", "--photo",      photo, "--library",     library, "--out",  out, "--cols", "6",
                "--rows", "5",      "--tile-width", "8",   "--tile-height", "8",     "--seed", "1"};
    }
    QTemporaryDir dir;
    QString library, photo;
};

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the file opens, is truncated, and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every error stands on a line of its own and nothing redraws a line in a pipe.
void expectPlainLines(const QString& err)
{
    // A carriage return or an ESC character would mean a progress line redrawn in place or
    // terminal styling in a pipe.
    EXPECT_FALSE(err.contains('\r')) << err.toStdString();
    EXPECT_FALSE(err.contains(QChar(0x1b))) << err.toStdString();
    // A line carrying the program prefix must start with it, so no message is glued to the tail of
    // another.
    for (const QString& line : err.split('\n'))
        if (line.contains("quillary-cli:")) {
            EXPECT_TRUE(line.startsWith("quillary-cli:")) << line.toStdString();
        }
}

} // namespace

TEST_F(HostileInput, AProjectWithANaNCoordinateIsRefusedByNameNotACrash)
{
    const QString project = dir.filePath("project");
    // A real project is made first, so only the one poisoned float differs from what create wrote.
    const CliRun made = run(createArgs(project));
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QByteArray prj = ReadFileBytes(project + "/Mosaic.Prj");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(prj.data() + 3440 + 36, &nan, 4); // cell 0's CellRect.Left
    ASSERT_TRUE(writeAll(project + "/Mosaic.Prj", prj));

    struct Case {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"export", {"mosaic", "export", project, "--out", dir.filePath("x.png")}},
        {"edit", {"edit", project, "--cell", "0,0", "--tile", "1"}},
        {"guide-cards", {"guide-cards", project, "--count", "1", "--seed", "2"}},
    };
    // Each command must stop with exit code 1 and the same message naming the file, the cell, the
    // field and the allowed range.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(project + "/Mosaic.Prj: cell (row 0, column 0) CellRect.Left is nan, a finite value "
                                             "from -1e+08 to 1e+08 expected"))
            << r.err.toStdString();
        expectPlainLines(r.err);
    }
    // The bytes are compared after all three runs, so even the edit command must refuse before
    // writing anything.
    EXPECT_EQ(ReadFileBytes(project + "/Mosaic.Prj"), prj) << "nothing changed";
}

TEST_F(HostileInput, ValuesTheWindowsDoNotAllowAreUsageErrorsBeforeAnyWork)
{
    struct Case {
        const char* name;
        QStringList extra;
        const char* message;
    };
    const Case cases[] = {
        {"too few columns", {"--cols", "4"}, "--cols is 4, a whole number from 5 to 100 expected"},
        {"too many rows", {"--rows", "101"}, "--rows is 101"},
        {"NaN PPI", {"--ppi", "nan"}, "--ppi expects a finite number, got \"nan\""},
        {"PPI above the range", {"--ppi", "301"}, "--ppi is 301, a finite value from 50 to 300 expected"},
        {"infinite tile", {"--tile-width", "inf"}, "--tile-width expects a finite number"},
        {"huge tile in inches", {"--unit", "inch", "--tile-width", "201"}, "--tile-width is 201"},
        {"tiny tile", {"--tile-height", "0.05"}, "--tile-height is 0.05"},
        {"negative gap", {"--gap-x", "-1"}, "--gap-x is -1"},
        {"dither above 100", {"--dither", "101"}, "--dither is 101"},
        {"random level 0", {"--random-level", "0"}, "--random-level is 0"},
        {"weight 6", {"--weight-l", "6"}, "--weight-l is 6"},
        {"repeat-min 0", {"--repeat-min", "0"}, "--repeat-min is 0"},
        {"repeat-max beyond", {"--repeat-max", "100001"}, "--repeat-max is 100001"},
        {"alpha blend 0.5", {"--alpha-blend", "0.5"}, "--alpha-blend is 0.5"},
        {"a crop with NaN", {"--crop", "0,0,nan,10"}, "--crop expects 4 comma-separated numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath("never");
        const CliRun r = run(createArgs(out) + c.extra);
        // Exit code 2 marks a usage error. The output folder must not exist afterwards, so the
        // value is checked before any project is made.
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(HostileInput, GroupsListTheirSubCommands)
{
    struct Case {
        QStringList args;
        int exitCode;
        const char* lists;
    };
    const Case cases[] = {
        {{"library", "--help"}, 0, "library create"},
        {{"mosaic", "--help"}, 0, "mosaic export"},
        {{"library"}, 2, "library add"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Help for a group goes to stdout with exit code 0; a group named without a sub-command is
        // a usage error whose list goes to stderr.
        EXPECT_TRUE((c.exitCode == 0 ? r.out : r.err).contains(c.lists)) << r.out.toStdString() << r.err.toStdString();
    }
}

TEST_F(HostileInput, LibraryInfoRefusesWhatEveryOtherCommandRefuses)
{
    QByteArray catalogue = ReadFileBytes(library + "/imagelib.dat");
    const std::int32_t count = 2048; // more tiles than the file holds
    std::memcpy(catalogue.data() + 796, &count, 4);
    // Cutting the file as well makes the refusal rest on the length that the stored count
    // requires.
    catalogue.truncate(800 + 10 * 32556);
    ASSERT_TRUE(writeAll(library + "/imagelib.dat", catalogue));
    const CliRun r = run({"library", "info", library});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(library + "/imagelib.dat")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("too short for its 2048 tiles")) << r.err.toStdString();
}

TEST_F(HostileInput, ATruncatedPhotoIsAddedWithAWarningAndProgressIsPlainInAPipe)
{
    QImage big(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            big.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QString whole = dir.filePath("whole.jpg"), cut = dir.filePath("cut.jpg");
    ASSERT_TRUE(big.save(whole, "JPG", 90));
    const QByteArray bytes = ReadFileBytes(whole);
    // The second file keeps only the first half of the first file's bytes.
    ASSERT_TRUE(writeAll(cut, bytes.left(bytes.size() / 2)));

    const CliRun r = run({"library", "add", library, whole, cut});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Both photos count as added; the cut one only earns a warning that names it.
    EXPECT_TRUE(r.out.contains("added 2,")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("quillary-cli: warning: " + cut + ": the file is cut short")) << r.err.toStdString();
    // The JPEG codec's own message, which names no file, must not reach stderr.
    EXPECT_FALSE(r.err.contains("Premature end of JPEG file\n")) << "the codec's own line without the file name";
    // Progress appears once, as a plain line, and is not redrawn per photo.
    EXPECT_EQ(r.err.count("adding photos"), 1) << r.err.toStdString();
    expectPlainLines(r.err);

    // As the photo of a mosaic it is refused, naming the file.
    const CliRun m = run({"mosaic", "create", "--photo", cut, "--library", library, "--out", dir.filePath("p")});
    // Where the whole picture is needed, the same cut file is an error with exit code 1.
    EXPECT_EQ(m.exitCode, 1);
    EXPECT_TRUE(m.err.contains(cut + ": cannot read picture (the file is cut short")) << m.err.toStdString();
}

TEST_F(HostileInput, ALinkInALibraryIsReplacedNotWrittenThrough)
{
    const QString outside = dir.filePath("outside.jpg");
    ASSERT_TRUE(writeAll(outside, "keep"));
    QFile::remove(library + "/preview.jpg");
    // preview.jpg is made a symbolic link to a file outside the library before the preview is
    // rebuilt.
    ASSERT_TRUE(QFile::link(outside, library + "/preview.jpg"));
    const CliRun r = run({"library", "preview", library});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The outside file keeps its bytes and the path is no longer a link, so the preview was
    // written as a new file rather than through the link.
    EXPECT_EQ(ReadFileBytes(outside), QByteArray("keep"));
    EXPECT_FALSE(QFileInfo(library + "/preview.jpg").isSymLink());
}

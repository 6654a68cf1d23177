// mosaic score and mosaic advise, run as a user runs them.

#include "tests/cli/cli_process.h"
#include "tests/support/tilelib_fixtures.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Each test gets a library of textured tiles and a half red, half blue photo. makeProject builds a
// project from them for the tests that need one.
class ViewingCommands : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        library = dir.filePath("lib");
        // Tiles with a fine texture of their own: checks of 2 pixels, lighter and darker
        // than the tile's colour, which average to that colour (nothing is clipped).
        std::vector<FixtureTile> tiles;
        // Every channel lies between 70 and 180, so adding or subtracting 70 stays within 0..250.
        // The clamp therefore never changes a value, and each tile averages exactly to its colour.
        const QRgb colours[] = {qRgb(180, 70, 70), qRgb(70, 70, 180), qRgb(70, 160, 90), qRgb(170, 170, 70)};
        for (int i = 0; i < 4; ++i) {
            QImage tile(16, 16, QImage::Format_RGB32);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    // The sign flips in 2 x 2 blocks: pixel (0,0) gives 0 + 0 = 0, which is even,
                    // so it is 70 darker; pixel (2,0) gives 1, which is odd, so it is 70 lighter.
                    const int d = (x / 2 + y / 2) % 2 ? 70 : -70;
                    const QRgb c = colours[i];
                    tile.setPixel(x, y,
                                  qRgb(std::clamp(qRed(c) + d, 0, 255), std::clamp(qGreen(c) + d, 0, 255),
                                       std::clamp(qBlue(c) + d, 0, 255)));
                }
            // The colour field is 0 because the explicit image supplies the tile's pixels.
            tiles.push_back(FixtureTile{QStringLiteral("tile%1.png").arg(i), 0, tile});
        }
        ASSERT_TRUE(MakeFixtureTilelib(library, tiles, {.widthPx = 16, .heightPx = 16}));
        // Left half red, right half blue.
        QImage photo(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                photo.setPixel(x, y, x < 150 ? qRgb(180, 70, 70) : qRgb(70, 70, 180));
        this->photo = dir.filePath("photo.png");
        ASSERT_TRUE(photo.save(this->photo));
    }
    CliRun run(const QStringList& args) { return RunCli(dir.path(), args); }
    // Builds 12 x 8 cells of 20 units with no gaps, which is 240 x 160 units. The seed, random
    // level and repeat options are fixed so every run places the same tiles.
    QString makeProject()
    {
        const QString project = dir.filePath("project");
        const CliRun r = run({"mosaic",
                              "create",
                              "--photo",
                              photo,
                              "--library",
                              library,
                              "--out",
                              project,
                              "--cols",
                              "12",
                              "--rows",
                              "8",
                              "--tile-width",
                              "20",
                              "--tile-height",
                              "20",
                              "--gap-x",
                              "0",
                              "--gap-y",
                              "0",
                              "--seed",
                              "3",
                              "--no-repeat-radius",
                              "--random-level",
                              "1"});
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions
        // returning void. A failed create still returns the path.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return project;
    }
    QTemporaryDir dir;
    QString library, photo;
};

} // namespace

TEST_F(ViewingCommands, ScoreGivesTheCurveAndTheTwoDistancesAsJson)
{
    const QString project = makeProject();
    const CliRun r =
        run({"mosaic", "score", project, "--print-width", "500mm", "--distance", "0.3m,1m,4m,20m", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonObject o = doc.object();
    // QJsonObject returns its keys sorted, so this checks that there are exactly these three keys.
    EXPECT_EQ(o.keys(), (QStringList{"appears_from_m", "distances", "tiles_recognisable_to_m"}));
    const QJsonArray distances = o["distances"].toArray();
    ASSERT_EQ(distances.size(), 4);
    const double expectedDistances[] = {0.3, 1, 4, 20};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(distances[i].toObject()["distance_m"].toDouble(), expectedDistances[i]);
        EXPECT_GE(distances[i].toObject()["score"].toDouble(), 0.0);
    }
    // Near, the tiles' checks show; far, they blend into the photo's colours.
    EXPECT_GT(distances[0].toObject()["score"].toDouble(), 4 * distances[3].toObject()["score"].toDouble());
    // 12 cells of 20 over 240 units: a cell is 500 * 20 / 240 mm wide, and subtends half a
    // degree at 41.7 mm / (2 tan 0.25 degree).
    const double cellMm = 500.0 * 20 / 240;
    // The formula works out to 41.67 mm / 0.008727, about 4775 mm, so about 4.77 m, checked to
    // within 0.01 m.
    EXPECT_NEAR(o["tiles_recognisable_to_m"].toDouble(), cellMm / (2 * std::tan(0.25 * M_PI / 180)) / 1000, 0.01);
    // The photo appears where the score falls below 20: no listed distance nearer than
    // that scores below it, none beyond scores above it.
    ASSERT_TRUE(o["appears_from_m"].isDouble()) << r.out.toStdString();
    // The factor 1.03 lets appears_from_m lie up to 3% beyond the nearest listed distance that
    // scores below 20.
    const double appears = o["appears_from_m"].toDouble();
    EXPECT_GE(appears, 0.3);
    for (const QJsonValue& v : distances) {
        SCOPED_TRACE(v.toObject()["distance_m"].toDouble());
        if (v.toObject()["score"].toDouble() < 20)
            EXPECT_GE(v.toObject()["distance_m"].toDouble() * 1.03, appears);
        else
            EXPECT_LT(v.toObject()["distance_m"].toDouble(), appears);
    }

    // Without --json: a table with the bands and the summary; the print width defaults to
    // the project's own (240 pixels at 100 PPI = 61 mm).
    const CliRun table = run({"mosaic", "score", project});
    ASSERT_EQ(table.exitCode, 0) << table.err.toStdString();
    // 240 pixels at 100 PPI is 2.4 in, or 60.96 mm, which is printed as 61.
    EXPECT_TRUE(table.out.contains("print width 61 mm, 12 x 8 cells")) << table.out.toStdString();
    // Each band row is a distance in m, a score and a lowercase word. Without --distance there
    // must be four rows, so the default list holds four distances.
    EXPECT_EQ(table.out.count(QRegularExpression(" m +[0-9.]+  [a-z]")), 4) << table.out.toStdString();
    // 60.96 mm over 12 cells is 5.08 mm per cell. Divided by 0.008727, that is about 582 mm, shown
    // as "about 0.6 m".
    EXPECT_TRUE(table.out.contains("single tiles are recognisable up to about 0.6 m")) << table.out.toStdString();
}

TEST_F(ViewingCommands, ScoreRefusesBadLengthsAndMissingProjects)
{
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
    };
    // Every case names a missing project, yet the bad-length cases still exit with 2. So lengths,
    // including a zero distance, are checked before the project is opened, and only the case with
    // valid options reaches the exit-1 "no such project".
    const Case cases[] = {
        {"no such project", {"mosaic", "score", dir.filePath("nowhere")}, 1},
        {"a length without a number", {"mosaic", "score", dir.filePath("nowhere"), "--distance", "far"}, 2},
        {"an unknown unit", {"mosaic", "score", dir.filePath("nowhere"), "--print-width", "3yd"}, 2},
        {"a zero distance", {"mosaic", "score", dir.filePath("nowhere"), "--distance", "0m"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

// Three column counts times two colour adjustments give six trials.
TEST_F(ViewingCommands, AdviseReportsEveryTrialAndProposesTheFewestCellsThatReadAsThePhoto)
{
    const CliRun r = run({"mosaic", "advise", "--photo", photo, "--library", library, "--print-width", "300mm",
                          "--distance", "2m", "--cols", "8,16,40", "--color-adjust", "0.1,0.4", "--no-repeat-max",
                          "--no-repeat-radius", "--random-level", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // One line per trial: "cols x rows  enhance  cell mm  score  reach m".
    const QRegularExpression trial(
        QStringLiteral("^\\s*(\\d+) x (\\d+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+) m$"),
        QRegularExpression::MultilineOption);
    struct Row {
        int cols, rows;
        double enhance, score;
    };
    std::vector<Row> rows;
    // Only captures 1, 2, 3 and 5 are kept: cols, rows, enhance and score. Cell mm and reach are
    // matched but not used.
    for (auto it = trial.globalMatch(r.out); it.hasNext();) {
        const auto m = it.next();
        rows.push_back(
            {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toDouble(), m.captured(5).toDouble()});
    }
    ASSERT_EQ(rows.size(), 6u) << r.out.toStdString();
    // Trials are listed with the column count as the outer loop and the colour adjustment as the
    // inner one.
    const int expectedCols[] = {8, 8, 16, 16, 40, 40};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].cols, expectedCols[i]);
        // Rows follow the photo's 3:2 shape: 8 gives 5.33, so 5; 16 gives 10.67, so 11; 40 gives
        // 26.67, so 27.
        EXPECT_EQ(rows[i].rows, std::lround(expectedCols[i] * 2.0 / 3.0));
        EXPECT_DOUBLE_EQ(rows[i].enhance, i % 2 ? 0.4 : 0.1);
    }
    // More cells read closer to the photo.
    EXPECT_LT(rows[4].score, rows[0].score);
    // The column counts ascend, so the first trial in listed order that scores below 20 is the one
    // with the fewest cells. The proposal line must name it.
    const Row* first = nullptr;
    for (const Row& row : rows)
        if (row.score < 20.0) {
            first = &row;
            break;
        }
    ASSERT_NE(first, nullptr) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("proposal: %1 x %2 cells").arg(first->cols).arg(first->rows)))
        << r.out.toStdString();

    // 200 columns is refused as an option error with exit 2, while a missing library exits with 1.
    const CliRun bad = run({"mosaic", "advise", "--photo", photo, "--library", library, "--cols", "200"});
    EXPECT_EQ(bad.exitCode, 2);
    const CliRun noLib = run({"mosaic", "advise", "--photo", photo, "--library", dir.filePath("nolib")});
    EXPECT_EQ(noLib.exitCode, 1);
}

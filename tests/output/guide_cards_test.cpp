// Position guide cards: which cards are written, where the circles go, how they are
// cut at the card's edge, and the refusal of an unsaved project.

#include "output/guide_cards.h"

#include "engine/workspace.h"
#include "tests/render/final_render_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace final_render_test;

namespace {

// Opaque colours in ARGB order.
constexpr TAlphaColor kBlue = 0xFF2020E0;
constexpr TAlphaColor kRed = 0xFFE02020;

// Clearly the lime of the indicator (at opacity 0.8 over any background).
bool IsLime(QRgb p)
{
    // Green must be above 170 and at least 100 above both red and blue.
    return qGreen(p) > 170 && qGreen(p) - qRed(p) > 100 && qGreen(p) - qBlue(p) > 100;
}

// Answers with the scripted numbers, then with 0.
class ScriptedRandom final : public RandomSource {
public:
    // Records each bound and returns the scripted values in order, ignoring the bound. Once the
    // script runs out it returns 0.
    int Random(int n) override
    {
        calls.push_back(n);
        if (script.empty()) return 0;
        const int v = script.front();
        script.pop_front();
        return v;
    }
    // Seeding does nothing, so a script set before the call is not disturbed.
    void seed(std::uint32_t) override {}
    std::deque<int> script;
    std::vector<int> calls;
};

class RecordingLabel final : public Progress {
public:
    void setValue(int v) override { values.push_back(v); }
    void setText(const QString& t) override { texts << t; }
    std::vector<int> values;
    QStringList texts;
};

// A grid of cols x rows cells of 20 layout units whose working canvas is `canvasScale`
// times the layout, a saved project folder and a library of ten tiles, tile 7 blue and
// the others red.
class GuideCards : public testing::Test {
protected:
    void build(int cols, int rows, double canvasScale)
    {
        ASSERT_TRUE(dir.isValid());
        MakeGridProject(*ws, cols, rows, 20);
        TprojectCFG& cfg = ws->mproject.cfg;
        // The preview's long side determines the canvas scale. For example, 4 x 3 cells of 20 at
        // scale 2 gives max(4, 3) * 20 * 2 = 160, and the assertion below confirms the result.
        cfg.PreviewBMPsize = static_cast<std::int32_t>(std::max(cols, rows) * 20 * canvasScale);
        ws->mproject.MainSize_Update();
        ws->mproject.Cell_Reset();
        ASSERT_DOUBLE_EQ(cfg.CanvasScale, canvasScale);
        PlainOptions(*ws, 0xFF000000);
        std::vector<FixtureTile> tiles;
        for (int i = 0; i < 10; ++i)
            tiles.push_back(Tile(i == 7 ? "blue.png" : "red.png", i == 7 ? kBlue : kRed));
        for (int i = 0; i < 10; ++i)
            tiles[i].fileName = QStringLiteral("t%1.png").arg(i);
        ASSERT_TRUE(UseLibrary(*ws, dir.filePath("lib"), tiles, {.widthPx = 16, .heightPx = 16}));
        project = dir.filePath("project");
        ASSERT_TRUE(QDir().mkpath(project));
        // The project counts as saved because the root points at a folder that exists.
        cfg.RootPath.set(project);
        cfg.searchDone = 1;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                SetCellTile(*ws, x, y, -1);
    }
    void place(int x, int y, int tile)
    {
        SetCellTile(*ws, x, y, tile);
        // place keeps the use count in step with the cells. Tests that need the two to disagree
        // edit TileID or Usecount directly instead.
        ws->mtilelib.items[tile].Usecount += 1;
    }
    QImage card(int tile) const { return QImage(project + QStringLiteral("/GuideCard/TileCard %1.jpg").arg(tile)); }
    // The card position of the centre of grid cell (x, y).
    QPointF mapped(int x, int y) const
    {
        const TprojectCFG& cfg = ws->mproject.cfg;
        const GuideCardMapping m = GuideCardMappingFor(ws->overviewImage.size(), cfg.WidthPx, cfg.HeightPx);
        const TRectF& r = ws->mproject.Cells[y][x].CellRect;
        // The centre of the cell's layout rectangle, scaled and then shifted by the same mapping
        // the cards use.
        return QPointF((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) * m.scale + m.origin;
    }
    bool circled(const QImage& image, QPointF c, int radius) const
    {
        // The four points at the radius along each axis must all be lime. The centre itself is not
        // checked here.
        const QPointF points[] = {
            {c.x() + radius, c.y()}, {c.x() - radius, c.y()}, {c.x(), c.y() + radius}, {c.x(), c.y() - radius}};
        for (const QPointF& p : points)
            if (!IsLime(image.pixel(p.toPoint()))) return false;
        return true;
    }

    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    QTemporaryDir dir;
    QString project;
};

} // namespace

TEST(GuideCardMapping, FitsTheOverviewIntoTheLeftSquare)
{
    struct Case {
        const char* name;
        QSize overview;
        double widthPx, heightPx;
        double originX, originY, scale;
    };
    // The overview fits into a 1200 square. For the landscape case, 1200 / 160 = 7.5, the height
    // becomes 120 * 7.5 = 900, and it is centred at (1200 - 900) / 2 = 150. With no overview, the
    // 400 x 100 canvas gives a scale of 3, a height of 300 and an origin at 450.
    const Case cases[] = {
        {.name = "landscape",
         .overview = {4096, 3072},
         .widthPx = 160,
         .heightPx = 120,
         .originX = 0,
         .originY = 150,
         .scale = 1200.0 / 160},
        {.name = "portrait",
         .overview = {3072, 4096},
         .widthPx = 120,
         .heightPx = 160,
         .originX = 150,
         .originY = 0,
         .scale = 900.0 / 120},
        {.name = "square",
         .overview = {4096, 4096},
         .widthPx = 1000,
         .heightPx = 1000,
         .originX = 0,
         .originY = 0,
         .scale = 1.2},
        {.name = "no overview: the canvas's proportions",
         .overview = {},
         .widthPx = 400,
         .heightPx = 100,
         .originX = 0,
         .originY = 450,
         .scale = 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuideCardMapping m = GuideCardMappingFor(c.overview, c.widthPx, c.heightPx);
        EXPECT_DOUBLE_EQ(m.origin.x(), c.originX);
        EXPECT_DOUBLE_EQ(m.origin.y(), c.originY);
        EXPECT_DOUBLE_EQ(m.scale, c.scale);
    }
}

TEST_F(GuideCards, ThreeUsedTilesOfTenGiveExactlyThreeCards)
{
    // Tile 2 goes in five cells, tile 5 in four and tile 7 in one. Cells (1, 2) and (2, 2) stay
    // empty.
    build(4, 3, 2.0);
    for (int x = 0; x < 4; ++x)
        place(x, 0, 2);
    place(0, 1, 2);
    for (int x = 1; x < 4; ++x)
        place(x, 1, 5);
    place(0, 2, 5);
    place(3, 2, 7);
    // A card of a tile no longer used stays.
    ASSERT_TRUE(QDir().mkpath(project + "/GuideCard"));
    // An empty card for tile 9, which no cell uses.
    QFile old(project + "/GuideCard/TileCard 9.jpg");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();

    RecordingLabel label;
    CountingPump pump;
    Result<GuideCardSummary> done = OutputGuideCards(*ws, GuideCardOptions{}, &label, Platform{&pump});
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(done->folder, project + "/GuideCard");
    EXPECT_EQ(done->files, (QStringList{project + "/GuideCard/TileCard 2.jpg", project + "/GuideCard/TileCard 5.jpg",
                                        project + "/GuideCard/TileCard 7.jpg"}));
    QStringList names = QDir(project + "/GuideCard").entryList(QDir::Files);
    names.sort();
    // The old card for tile 9 is still there, untouched.
    EXPECT_EQ(names, (QStringList{"TileCard 2.jpg", "TileCard 5.jpg", "TileCard 7.jpg", "TileCard 9.jpg"}));
    // Progress is reported once for each of the ten library tiles, not once for each card written.
    // The pump runs just as often, and the value ends at 0.
    ASSERT_EQ(label.texts.size(), 10);
    EXPECT_EQ(label.texts.front(), QString("Progress 1/10"));
    EXPECT_EQ(label.texts.back(), QString("Progress 10/10"));
    EXPECT_EQ(pump.calls, 10);
    EXPECT_EQ(label.values.back(), 0);

    // The overview was rendered first, at the overview window's size.
    EXPECT_EQ(ws->overviewImage.size(), QSize(4096, 3072));
    const QImage seven = card(7);
    // 1800 x 1200: the 1200 square on the left plus a panel on the right where the tile is shown.
    ASSERT_EQ(seven.size(), QSize(1800, 1200));
    EXPECT_TRUE(Near(PixelAt(seven, 1500, 500), kBlue, 10)) << Hex(PixelAt(seven, 1500, 500)); // the tile
    EXPECT_TRUE(Near(PixelAt(seven, 1225, 500), 0xFFFFFFFF, 6));                               // the card
    EXPECT_TRUE(Near(PixelAt(seven, 1240, 240), 0xFFFFFFFF, 6));
    // At a scale of 7.5 the landscape overview covers y = 150..1050, so y = 60 lies in the light
    // margin above it.
    EXPECT_TRUE(Near(PixelAt(seven, 600, 60), 0xFFFAFAFA, 6)); // above the landscape overview
    // The overview shows the mosaic where the cells are: tile 7's cell is blue.
    const QPointF c7 = mapped(3, 2);
    EXPECT_TRUE(Near(PixelAt(seven, int(c7.x()), int(c7.y())), kBlue, 12))
        << Hex(PixelAt(seven, int(c7.x()), int(c7.y())));
}

TEST_F(GuideCards, ATileOfOneCellIsAlwaysCircled)
{
    for (std::uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // Several seeds are tried because a tile with a single cell has to be circled whatever the
        // random source returns.
        ws = std::make_unique<Workspace>(Platform{}, seed);
        build(4, 3, 2.0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                place(x, y, 1);
        ws->mproject.Cells[2][3].TileID = 7;
        ws->mtilelib.items[1].Usecount = 11;
        // The counts are set directly to agree with the cells: 11 for tile 1 and 1 for tile 7.
        ws->mtilelib.items[7].Usecount = 1;
        ASSERT_TRUE(OutputGuideCards(*ws, GuideCardOptions{.count = 1}, nullptr, Platform{}).ok());
        const QImage seven = card(7);
        ASSERT_FALSE(seven.isNull());
        // The default options are expected to draw the circle at radius 50.
        EXPECT_TRUE(circled(seven, mapped(3, 2), 50));
        EXPECT_FALSE(IsLime(PixelAt(seven, int(mapped(3, 2).x()), int(mapped(3, 2).y())))); // an outline only
    }
}

TEST_F(GuideCards, TheRthCellRowByRowIsCircled)
{
    build(4, 3, 2.0);
    for (int x = 0; x < 4; ++x)
        place(x, 0, 2);
    place(0, 1, 2);
    ScriptedRandom random;
    // Tile 2 fills five cells. The random source is asked once with 5, and the scripted 3 picks
    // the fourth cell in row order: (0,0), (1,0), (2,0), (3,0), so (3, 0).
    random.script = {3};
    ws->setRandom(random);
    ASSERT_TRUE(
        OutputGuideCards(*ws, GuideCardOptions{.count = 1, .radius = 30, .lineSize = 6}, nullptr, Platform{}).ok());
    EXPECT_EQ(random.calls, std::vector<int>{5});
    const QImage two = card(2);
    EXPECT_TRUE(circled(two, mapped(3, 0), 30));
    EXPECT_FALSE(circled(two, mapped(0, 0), 30));
    EXPECT_FALSE(circled(two, mapped(0, 1), 30));
}

TEST_F(GuideCards, ACircleNearTheEdgeIsCutNotMoved)
{
    // A long strip: the overview lies across the middle of the left square; cell (0, 0)
    // maps to (30, 540) at s = 3.
    build(20, 3, 1.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x)
            place(x, y, 1);
    ws->mproject.Cells[0][0].TileID = 0;
    ws->mtilelib.items[0].Usecount = 1;
    // Moves one use from tile 1 to tile 0, keeping the totals equal to the number of cells.
    ws->mtilelib.items[1].Usecount -= 1;
    ASSERT_TRUE(OutputGuideCards(*ws, GuideCardOptions{.count = 1, .radius = 50}, nullptr, Platform{}).ok());
    // 4096 * 3 / 20 = 614.4, which is truncated to 614.
    EXPECT_EQ(ws->overviewImage.size(), QSize(4096, 614));
    const QPointF c = mapped(0, 0);
    // The canvas is 400 x 60 and 1200 / 400 = 3. The overview is 180 high and centred at y = 510,
    // so the cell centre (10, 10) maps to (30, 540).
    EXPECT_NEAR(c.x(), 30, 0.01);
    EXPECT_NEAR(c.y(), 540, 0.1);
    const QImage zero = card(0);
    // x = 80 is the centre 30 plus the radius 50.
    EXPECT_TRUE(IsLime(PixelAt(zero, 80, 540)));   // the rightmost point, where the centre puts it
    EXPECT_FALSE(IsLime(PixelAt(zero, 100, 540))); // not pushed inward
    // At x = 2 the circle is 28 from the centre horizontally, so it crosses that column about 41
    // above and below y = 540. The centre's own row at x = 2 lies inside the circle and is not
    // lime.
    EXPECT_TRUE(IsLime(PixelAt(zero, 2, 500)));    // the arc runs off the card's left edge
    EXPECT_TRUE(IsLime(PixelAt(zero, 2, 580)));
    EXPECT_FALSE(IsLime(PixelAt(zero, 2, 540)));
}

TEST_F(GuideCards, UseCountsThatDisagreeWithTheCellsStillMarkRealPlaces)
{
    build(4, 3, 2.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            place(x, y, 1);
    // Tile 7 was painted with the pen (no use count); tile 4 was picked often but lost
    // its cells except one.
    ws->mproject.Cells[0][0].TileID = 7;
    ws->mproject.Cells[2][1].TileID = 4;
    // Tile 7 keeps a use count of 0 and sits in one cell. Tile 4 has a count of 6 but only one
    // cell.
    ws->mtilelib.items[4].Usecount = 6;
    Result<GuideCardSummary> done = OutputGuideCards(*ws, GuideCardOptions{.count = 5}, nullptr, Platform{});
    ASSERT_TRUE(done.ok());
    // One card each for tiles 1, 4 and 7, even though five circles were asked for.
    EXPECT_EQ(done->files.size(), 3);
    EXPECT_TRUE(circled(card(7), mapped(0, 0), 50));
    EXPECT_TRUE(circled(card(4), mapped(1, 2), 50));
}

TEST_F(GuideCards, AnUnsavedProjectIsRefusedAndNoFolderMade)
{
    build(4, 3, 1.0);
    place(0, 0, 1);
    const QString missing = dir.filePath("not-saved");
    // Both an empty root and a folder that does not exist count as unsaved.
    for (const QString& root : {QString(), missing}) {
        SCOPED_TRACE(root.toStdString());
        ws->mproject.cfg.RootPath.set(root);
        Result<GuideCardSummary> done = OutputGuideCards(*ws, GuideCardOptions{}, nullptr, Platform{});
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(),
                  QString("your project is not saved yet, please save your project before create the guide card"));
        EXPECT_EQ(done.error(), GuideCardUnsavedText());
    }
    // The refusal leaves the file system as it was and creates no project folder.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(GuideCardFinishedText(), QString("GuideCard output finished, open card folder?"));
}

TEST_F(GuideCards, AnEmptyLibraryDoesNothing)
{
    build(4, 3, 1.0);
    // A library with no tiles comes back successful with an empty summary, before the
    // saved-project check and before any overview is rendered.
    ws->mtilelib.Count = 0;
    ws->mproject.cfg.RootPath.set(QString()); // not even the unsaved-project message
    Result<GuideCardSummary> done = OutputGuideCards(*ws, GuideCardOptions{}, nullptr, Platform{});
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done->folder.isEmpty());
    EXPECT_TRUE(done->files.isEmpty());
    EXPECT_TRUE(ws->overviewImage.isNull());
}

TEST_F(GuideCards, AMissingTilePictureStopsAndKeepsTheCardsWritten)
{
    build(4, 3, 1.0);
    place(0, 0, 1);
    place(1, 0, 3);
    // An overview is set beforehand, so the size check at the end can show that it is reused and
    // not rendered again.
    ws->overviewImage = QImage(40, 30, QImage::Format_ARGB32_Premultiplied);
    ws->overviewImage.fill(Qt::gray);
    // Tile 3's picture is deleted, so writing its card fails.
    ASSERT_TRUE(QFile::remove(ws->mtilelib.GetFullName(3)));
    Result<GuideCardSummary> done = OutputGuideCards(*ws, GuideCardOptions{}, nullptr, Platform{});
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains("t3.png")) << done.error().toStdString();
    // Tile 1's card, written before tile 3's, is still on disk after the failure.
    EXPECT_TRUE(QFileInfo::exists(project + "/GuideCard/TileCard 1.jpg"));
    // An overview already there is used as it is, not rendered again.
    EXPECT_EQ(ws->overviewImage.size(), QSize(40, 30));
}

/*
 * Checks the final mosaic renderer by building small pixel-unit grid projects in code, rendering
 * them and reading back pixel colours, counters, progress values and the returned status. The
 * fixture's render() paints the background into a white image the size of the layout and then
 * calls Draw_FinalMosaic over it, while the last tests call Draw_FinalMosaic_OneCell directly on a
 * bare image. Most tests set up in the same order: MakeGridProject, then library(), then
 * PlainOptions, then the cells' tiles, because PlainOptions wipes every option and the cell
 * helpers write into cells the grid has already laid out.
 */
#include "render/final_mosaic.h"

#include "render/mosaic_views.h"
#include "tests/render/final_render_fixtures.h"

#include <QFile>

using namespace final_render_test;

namespace {

// Opaque colours in the 0xAARRGGBB layout that PixelAt returns, so rendered pixels compare with
// them directly.
constexpr TAlphaColor kBlack = 0xFF000000;
constexpr TAlphaColor kRed = 0xFFFF0000;
constexpr TAlphaColor kGreen = 0xFF00FF00;
constexpr TAlphaColor kBlue = 0xFF0000FF;
constexpr TAlphaColor kWhite = 0xFFFFFFFF;

class FinalMosaic : public testing::Test {
protected:
    // Each test gets a fresh Workspace, so no project, library or option carries over between
    // tests.
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    // QTemporaryDir deletes its folder when the fixture is destroyed, taking the written tile
    // library with it.
    QTemporaryDir dir;
    QString libFolder() const { return dir.filePath(QStringLiteral("lib")); }

    // A library of the given square pictures, `side` pixels.
    void library(const std::vector<FixtureTile>& tiles, int side = 40)
    {
        FixtureLibraryOptions o;
        // Every picture in the library is `side` x `side` pixels, 40 by default.
        o.widthPx = o.heightPx = side;
        ASSERT_TRUE(UseLibrary(*ws, libFolder(), tiles, o));
    }

    // Passing `status` hands a failed render back to the test to inspect; without it, any failure
    // fails the test with the error text.
    QImage render(Progress* pbar = nullptr, FinalMosaicCounters* counters = nullptr, Status* status = nullptr)
    {
        const TprojectCFG& cfg = ws->mproject.cfg;
        // The view is the layout size truncated to whole pixels, e.g. 4 x 4 cells of 20 give 80 x
        // 80.
        QImage view(int(cfg.FullWidthF), int(cfg.FullHeightF), QImage::Format_ARGB32_Premultiplied);
        // White is the starting colour, so a pixel left white was painted by neither the
        // background nor a tile.
        view.fill(Qt::white);
        Canvas canvas(view);
        // The background goes down first so the mosaic draws over it, as tests of cells that are
        // not drawn rely on.
        PaintMosaicBackground(*ws, canvas);
        // Every test draws with the same fixed 50 and 1.0 arguments.
        const Status st = Draw_FinalMosaic(*ws, canvas, 50, 1.0, pbar, counters);
        if (status)
            *status = st;
        else
            EXPECT_TRUE(st.ok()) << st.error().toStdString();
        return view;
    }
};

// No cell is given a tile, so nothing is counted as drawn and each quadrant shows only what the
// background paints.
TEST_F(FinalMosaic, WithoutTilesOnlyTheBackgroundIsDrawn)
{
    struct Case {
        const char* name;
        bool bgMainImage;
        TAlphaColor topLeft, topRight, bottomLeft, bottomRight;
    };
    // With BgMainImage the main image's four quadrants fill the matching quarters of the canvas;
    // without it the whole canvas is BgColor.
    const Case cases[] = {
        {.name = "main image",
         .bgMainImage = true,
         .topLeft = kRed,
         .topRight = kGreen,
         .bottomLeft = kBlue,
         .bottomRight = kWhite},
        {.name = "grout colour",
         .bgMainImage = false,
         .topLeft = 0xFF336699,
         .topRight = 0xFF336699,
         .bottomLeft = 0xFF336699,
         .bottomRight = 0xFF336699},
    };
    // 4 x 4 cells of 20 make an 80 x 80 canvas; (20, 20), (60, 20), (20, 60) and (60, 60) are the
    // centres of its four quarters.
    MakeGridProject(*ws, 4, 4, 20);
    library({Tile("red.png", kRed)});
    // The 40 x 40 main image is half the canvas side, yet each quadrant colour must reach the
    // centre of its quarter, so the background stretches it.
    SetMainImage(*ws, Quadrants(40, 40, kRed, kGreen, kBlue, kWhite));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PlainOptions runs on each pass and zeroes every option, so only BgMainImage differs
        // between the cases.
        PlainOptions(*ws, 0xFF336699);
        ws->moptions.BgMainImage = c.bgMainImage;
        FinalMosaicCounters counters;
        const QImage view = render(nullptr, &counters);
        EXPECT_EQ(counters.cellsDrawn, 0);
        EXPECT_EQ(Hex(PixelAt(view, 20, 20)), Hex(c.topLeft));
        EXPECT_EQ(Hex(PixelAt(view, 60, 20)), Hex(c.topRight));
        EXPECT_EQ(Hex(PixelAt(view, 20, 60)), Hex(c.bottomLeft));
        EXPECT_EQ(Hex(PixelAt(view, 60, 60)), Hex(c.bottomRight));
    }
}

TEST_F(FinalMosaic, ColourShiftAndBlendStartAbove005)
{
    // Two cells of one grey tile over a main image white on the left, black on the right:
    // the blend shows each cell's own part of the main image.
    struct Case {
        const char* name;
        double colorAdjust, alphaBlend;
    };
    // A value of 0.05 counts as off and 0.06 as on, for each option on its own.
    const Case cases[] = {
        {"both off at 0.05", 0.05, 0.05},
        {"colour shift at 0.06", 0.06, 0.05},
        {"blend at 0.06", 0.05, 0.06},
        {"both at 0.06", 0.06, 0.06},
    };
    // Two 20-pixel cells make a 40 x 20 canvas; the 20 x 10 main image is white on its left half
    // and black on its right, so cell 0 sits over white and cell 1 over black.
    MakeGridProject(*ws, 2, 1, 20);
    library({Tile("grey.png", 0xFF646464)});
    SetMainImage(*ws, Quadrants(20, 10, kWhite, kBlack, kWhite, kBlack));
    // Cell colour (210, 0, 100) against the tile's (100, 100, 100).
    SetCellTile(*ws, 0, 0, 0, 0xFFD20064);
    SetCellTile(*ws, 1, 0, 0, 0xFFD20064);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainOptions(*ws);
        ws->moptions.ColorAdjust = c.colorAdjust;
        ws->moptions.AlphaBlend = c.alphaBlend;
        const QImage view = render();
        // Trunc(0.06 * 110) = 6 and Trunc(0.06 * -100) = -6.
        double r = 100, g = 100, b = 100;
        // Blue stays 100 because the cell and the tile both have blue 100, so the shift is
        // Trunc(0.06 * 0) = 0.
        if (c.colorAdjust > 0.05) r = 106, g = 94;
        for (int cell = 0; cell < 2; ++cell) {
            SCOPED_TRACE(cell == 0 ? "over white" : "over black");
            // `under` is the main image's channel value beneath this cell.
            const double under = cell == 0 ? 255 : 0;
            // At 0.05 or below the blend is off, so the tile colour passes unchanged.
            const double a = c.alphaBlend > 0.05 ? c.alphaBlend : 0;
            // Worked case with both at 0.06 over white: red 106 + 0.06 * 149 = 114.94 rounds to
            // 115, green 94 + 0.06 * 161 = 103.66 rounds to 104, blue 100 + 0.06 * 155 = 109.3
            // rounds to 109.
            const TAlphaColor expected =
                qRgb(int(r + a * (under - r) + 0.5), int(g + a * (under - g) + 0.5), int(b + a * (under - b) + 0.5));
            // Samples the centre of each cell, (10, 10) and (30, 10).
            const TAlphaColor got = PixelAt(view, 10 + 20 * cell, 10);
            // The painter's 8-bit opacity and the final shrink each round by about one unit.
            EXPECT_TRUE(Near(got, expected, 2)) << Hex(got) << " expected " << Hex(expected);
        }
    }
}

TEST_F(FinalMosaic, GridCellsTurnFromARotationOf001)
{
    // The tile is red above blue; at 0.5 rad the boundary through the centre tilts
    // clockwise, so a point left of the centre slightly above it turns blue, one right of
    // it slightly below turns red, and the canvas corner falls outside the turned square.
    struct Case {
        const char* name;
        double rotate;
        TAlphaColor leftUpper, rightLower, corner;
    };
    // Per these cases a negative turn and a turn of 0.005 both leave the tile upright; only 0.5
    // turns it.
    const Case cases[] = {
        {"-0.5 unrotated", -0.5, kRed, kBlue, kRed},
        {"0.005 unrotated", 0.005, kRed, kBlue, kRed},
        {"0.5 rotated and centred", 0.5, kBlue, kRed, kBlack},
    };
    // One 40 x 40 cell whose 40 x 40 tile is red on its upper half and blue on its lower half.
    MakeGridProject(*ws, 1, 1, 40);
    library({PictureTile("updown.png", Quadrants(40, 40, kRed, kRed, kBlue, kBlue))});
    SetCellTile(*ws, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A black background shows wherever the turned square no longer covers the canvas.
        PlainOptions(*ws, kBlack);
        ws->mproject.Cells[0][0].Rotate = c.rotate;
        const QImage view = render();
        // (8, 17) lies 12 left of the centre (20, 20) and 3 above it; (32, 23) lies 12 right and 3
        // below.
        EXPECT_TRUE(Near(PixelAt(view, 8, 17), c.leftUpper, 2)) << Hex(PixelAt(view, 8, 17));
        EXPECT_TRUE(Near(PixelAt(view, 32, 23), c.rightLower, 2)) << Hex(PixelAt(view, 32, 23));
        EXPECT_TRUE(Near(PixelAt(view, 1, 1), c.corner, 2)) << Hex(PixelAt(view, 1, 1));
    }
}

TEST_F(FinalMosaic, AddonCellsOfAGridTurnWithinTheirRectangle)
{
    // Cell (0, 0) of a 2 x 2 grid has the rectangle 0..20; a turned grid cell grows past
    // its bottom edge, a turned add-on cell with the same rectangle does not and loses its
    // corners.
    struct Case {
        const char* name;
        bool addon;
        double rotate;
        TAlphaColor belowEdge, corner;
    };
    // A turned grid cell reaches below its edge and uncovers its corner; an add-on only uncovers
    // its corner when turned and never leaves its rectangle.
    const Case cases[] = {
        {"grid cell turned", false, 0.5, kRed, kBlack},
        {"add-on turned", true, 0.5, kBlack, kBlack},
        {"add-on upright", true, 0.0, kBlack, kRed},
    };
    MakeGridProject(*ws, 2, 2, 20);
    library({Tile("red.png", kRed)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainOptions(*ws, kBlack);
        TMosaicProject& prj = ws->mproject;
        TCell& grid = prj.Cells[0][0];
        // In the add-on cases the grid cell has no tile, so only the add-on can paint.
        grid.TileID = c.addon ? -1 : 0;
        grid.Rotate = c.rotate;
        // The count makes the renderer read exactly one entry of AddonTiles, and none in the grid
        // case.
        prj.cfg.AddonTilesCount = c.addon ? 1 : 0;
        TCell& addon = prj.AddonTiles[0];
        // Copying the grid cell gives the add-on the same rectangle, centre and turn; only its
        // tile and CellAID are then set.
        addon = grid;
        addon.TileID = 0;
        addon.CellAID = 0;
        const QImage view = render();
        // The cell's centre is red in every case.
        EXPECT_TRUE(Near(PixelAt(view, 10, 10), kRed, 2)) << Hex(PixelAt(view, 10, 10));
        // (13, 21) is one pixel below the cell's bottom edge at 20, inside cell (0, 1), which has
        // no tile.
        EXPECT_TRUE(Near(PixelAt(view, 13, 21), c.belowEdge, 2)) << Hex(PixelAt(view, 13, 21));
        EXPECT_TRUE(Near(PixelAt(view, 1, 1), c.corner, 2)) << Hex(PixelAt(view, 1, 1));
    }
}

TEST_F(FinalMosaic, GridCellsTakeTheMaskOfTheirGroupElement)
{
    // Two group elements, rectangles and ellipses in alternate columns; a cell whose
    // shape is in no element is not drawn.
    MakeGridProject(*ws, 3, 1, 20);
    TMosaicProject& prj = ws->mproject;
    // Two horizontal group elements, the second a copy of the first given the ellipse shape, so
    // columns alternate rectangle, ellipse, rectangle.
    prj.patterncfg.HorzGroupCount = 2;
    prj.patterncfg.CellGroup[0][1] = prj.patterncfg.CellGroup[0][0];
    prj.patterncfg.CellGroup[0][1].Shape = kShapeEllipse;
    // Cell_Reset has to run after the pattern change to give the cells their new shapes, and the
    // masks are rebuilt from the same pattern after it.
    prj.Cell_Reset();
    BuildPatternShapeMasks(ws->shapeMasks, prj.patterncfg);
    // Confirms the reset gave column 1 the ellipse before anything is drawn.
    ASSERT_EQ(prj.Cells[0][1].CellShape, kShapeEllipse);
    library({Tile("red.png", kRed)});
    PlainOptions(*ws, kBlack);
    for (int x = 0; x < 3; ++x)
        SetCellTile(*ws, x, 0, 0);
    // Column 2 gets a shape neither group element has, so its tile is not drawn even though it is
    // valid.
    prj.Cells[0][2].CellShape = kShapeHexagonFlat;
    const QImage view = render();
    EXPECT_TRUE(Near(PixelAt(view, 1, 1), kRed)) << "a rectangle fills its corner";
    EXPECT_TRUE(Near(PixelAt(view, 21, 1), kBlack)) << "an ellipse leaves its corner";
    EXPECT_TRUE(Near(PixelAt(view, 30, 10), kRed)) << "the ellipse's centre";
    EXPECT_TRUE(Near(PixelAt(view, 50, 10), kBlack)) << "a shape of no group element";
}

TEST_F(FinalMosaic, AFreePatternMasksEveryCellWithTheBaseShape)
{
    struct Case {
        const char* name;
        std::int32_t baseShape, cellShape;
        TAlphaColor corner;
    };
    const Case cases[] = {
        {"ellipse base, rectangle cells", kShapeEllipse, kShapeRect, kBlack},
        {"rectangle base, ellipse cells", kShapeRect, kShapeEllipse, kRed},
    };
    library({Tile("red.png", kRed)});
    TprojectCFG& cfg = ws->mproject.cfg;
    // A circles pattern with no grid cells at all; the only cell is one add-on covering the whole
    // 40 x 40 canvas.
    cfg.ProjectPatternType = kPatternCircles;
    cfg.Hcc = cfg.Vcc = 0;
    cfg.FullWidthF = cfg.FullHeightF = 40;
    cfg.WidthPx = cfg.HeightPx = 40;
    cfg.CanvasScale = 1;
    cfg.CellWdf = cfg.CellHtf = cfg.CellWdPx = cfg.CellHtPx = 40;
    cfg.AddonTilesCount = 1;
    TCell& cell = ws->mproject.AddonTiles[0];
    cell.enable = 1;
    cell.TileID = 0;
    cell.CellRectReal = cell.CellRect = TRectF{0, 0, 40, 40};
    cell.CellCenterReal = TPointF{20, 20};
    cell.Rotate = 0;
    // The cases show the base shape rules, not the cell's: an ellipse base clears the corner of a
    // rectangle cell, and a rectangle base fills the corner of an ellipse cell.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainOptions(*ws, kBlack);
        cfg.BaseTileShape = c.baseShape;
        cell.CellShape = c.cellShape;
        const QImage view = render();
        EXPECT_TRUE(Near(PixelAt(view, 20, 20), kRed)) << Hex(PixelAt(view, 20, 20));
        EXPECT_TRUE(Near(PixelAt(view, 2, 2), c.corner)) << Hex(PixelAt(view, 2, 2));
    }
}

TEST_F(FinalMosaic, EachTileIsLoadedOncePerRenderUsedOrNot)
{
    // 10 x 10 cells of 4 make a 40 x 40 canvas.
    MakeGridProject(*ws, 10, 10, 4);
    library({Tile("red.png", kRed), Tile("green.png", kGreen), Tile("blue.png", kBlue)});
    PlainOptions(*ws);
    // Every cell uses tile 1 (green); red and blue are unused yet still loaded.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            SetCellTile(*ws, x, y, 1);
    CountingPump pump;
    ws->platform.events = &pump;
    RecordingProgress progress;
    FinalMosaicCounters counters;
    const QImage view = render(&progress, &counters);
    // Each of the three tiles is loaded once and all 100 cells are drawn with it.
    EXPECT_EQ(counters.tilesLoaded, 3);
    EXPECT_EQ(counters.cellsDrawn, 100);
    // Three calls to the event pump, one for each loaded tile.
    EXPECT_EQ(pump.calls, 3);
    // 0, 33 and 66 are 100 * i / 3 truncated for tiles i = 0, 1, 2, and the closing 0 resets the
    // bar.
    EXPECT_EQ(progress.values, (std::vector<int>{0, 33, 66, 0}));
    // (38, 38) lies in the last cell, drawn green.
    EXPECT_TRUE(Near(PixelAt(view, 38, 38), kGreen));
}

TEST_F(FinalMosaic, CellsWithoutAValidTileOrDisabledAreNotDrawn)
{
    MakeGridProject(*ws, 3, 1, 20);
    library({Tile("red.png", kRed)});
    PlainOptions(*ws, kBlack);
    SetCellTile(*ws, 0, 0, 1); // beyond the library's one tile
    // An id of -1 marks a cell with no tile.
    SetCellTile(*ws, 1, 0, -1);
    SetCellTile(*ws, 2, 0, 0);
    // The third cell has a valid tile but is disabled.
    ws->mproject.Cells[0][2].enable = 0;
    FinalMosaicCounters counters;
    const QImage view = render(nullptr, &counters);
    EXPECT_EQ(counters.cellsDrawn, 0);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(Hex(PixelAt(view, 10 + 20 * x, 10)), Hex(kBlack)) << "cell " << x;
}

TEST_F(FinalMosaic, GrayscaleTurnsTheTileGrey)
{
    MakeGridProject(*ws, 1, 1, 20);
    library({Tile("red.png", kRed)});
    PlainOptions(*ws);
    // Grayscale is the only option switched on beyond PlainOptions' defaults.
    ws->moptions.Grayscale = 1;
    SetCellTile(*ws, 0, 0, 0);
    const QImage view = render();
    EXPECT_EQ(Hex(PixelAt(view, 10, 10)), Hex(0xFF4C4C4C)); // Trunc(0.299 * 255) = 76
}

TEST_F(FinalMosaic, AMissingTilePictureStopsTheRenderNamingIt)
{
    MakeGridProject(*ws, 2, 1, 20);
    library({Tile("red.png", kRed), Tile("green.png", kGreen), Tile("blue.png", kBlue)});
    PlainOptions(*ws, kBlack);
    SetCellTile(*ws, 0, 0, 0);
    // The cells use tiles 0 and 2, not tile 1.
    SetCellTile(*ws, 1, 0, 2);
    // The missing picture belongs to a tile no cell uses: every tile is loaded.
    ASSERT_TRUE(QFile::remove(ws->mtilelib.GetFullName(1)));
    RecordingProgress progress;
    Status st;
    // The status is taken back so the expected failure does not fail the test inside render().
    const QImage view = render(&progress, nullptr, &st);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("green.png"))) << st.error().toStdString();
    // Tiles load in id order: tile 0 is drawn, loading tile 1 fails, and tile 2 is never reached.
    EXPECT_TRUE(Near(PixelAt(view, 10, 10), kRed)) << "drawn before the failure";
    EXPECT_EQ(Hex(PixelAt(view, 30, 10)), Hex(kBlack)) << "not drawn after it";
    // The progress stops at 33 and never gets the closing 0 that a finished render sends.
    EXPECT_EQ(progress.values, (std::vector<int>{0, 33})) << "the progress keeps its value";
}

TEST_F(FinalMosaic, AnEmptyLibraryDrawsNothingAndResetsTheProgress)
{
    // library() is never called, so the library has no tiles even though cell 0 asks for tile 0.
    MakeGridProject(*ws, 2, 1, 20);
    PlainOptions(*ws, kBlack);
    SetCellTile(*ws, 0, 0, 0);
    RecordingProgress progress;
    const QImage view = render(&progress);
    // Only the opening 0 is sent, and the background alone shows.
    EXPECT_EQ(progress.values, (std::vector<int>{0}));
    EXPECT_EQ(Hex(PixelAt(view, 10, 10)), Hex(kBlack));
}

TEST_F(FinalMosaic, TileBitmapsAreFourTimesTheTruncatedCellSize)
{
    // 20.9 truncates to 20 and 15.2 to 15; times four these give 80 and 60.
    ws->mproject.cfg.CellWdPx = 20.9;
    ws->mproject.cfg.CellHtPx = 15.2;
    EXPECT_EQ(FinalTileSize(*ws), QSize(80, 60));
}

TEST_F(FinalMosaic, OneCellIsRepaintedWithItsOwnShapeAndTheOffset)
{
    struct Case {
        const char* name;
        QPointF offset;
        QPoint inside, outside;
    };
    const Case cases[] = {
        {"in place", QPointF(0, 0), QPoint(30, 30), QPoint(10, 10)},
        {"moved by the offset", QPointF(-20, -20), QPoint(10, 10), QPoint(30, 30)},
    };
    // Cell (1, 1) covers 20..40 on both axes, centre (30, 30); (10, 10) lies in cell (0, 0).
    MakeGridProject(*ws, 2, 2, 20);
    library({Tile("red.png", kRed)});
    PlainOptions(*ws);
    SetCellTile(*ws, 1, 1, 0);
    // A copy of the cell, so the shape change never reaches the project.
    TCell cell = ws->mproject.Cells[1][1];
    // An ellipse that shows the cell's own shape is used, not the pattern's.
    cell.CellShape = kShapeEllipse; // not the pattern's rectangle
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage view(40, 40, QImage::Format_ARGB32_Premultiplied);
        // Black with no background painted, so only the cell's drawing can change a pixel.
        view.fill(Qt::black);
        Canvas canvas(view);
        // The offset is added to the cell's position: (-20, -20) moves it to 0..20, so (10, 10)
        // turns red and (30, 30) stays black.
        const Status st = Draw_FinalMosaic_OneCell(*ws, canvas, cell, 1.0, c.offset);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        EXPECT_TRUE(Near(PixelAt(view, c.inside.x(), c.inside.y()), kRed));
        EXPECT_EQ(Hex(PixelAt(view, c.outside.x(), c.outside.y())), Hex(kBlack));
        // Nine pixels up and left of the centre, e.g. (21, 21), is inside the cell's square but
        // outside its ellipse.
        const QPoint corner = c.inside - QPoint(9, 9);
        EXPECT_EQ(Hex(PixelAt(view, corner.x(), corner.y())), Hex(kBlack)) << "an ellipse leaves its corner";
    }
}

TEST_F(FinalMosaic, OneCellWithoutAValidTileDrawsNothing)
{
    MakeGridProject(*ws, 1, 1, 20);
    library({Tile("red.png", kRed)});
    PlainOptions(*ws);
    // -1 is no tile and 1 is past the library's single tile.
    for (int id : {-1, 1}) {
        SCOPED_TRACE(id);
        TCell cell = ws->mproject.Cells[0][0];
        cell.TileID = id;
        QImage view(20, 20, QImage::Format_ARGB32_Premultiplied);
        view.fill(Qt::black);
        Canvas canvas(view);
        // An invalid id is not an error: the call succeeds and draws nothing.
        EXPECT_TRUE(Draw_FinalMosaic_OneCell(*ws, canvas, cell, 1.0, QPointF()).ok());
        EXPECT_EQ(Hex(PixelAt(view, 10, 10)), Hex(kBlack));
    }
}

TEST_F(FinalMosaic, OneCellReportsAMissingPicture)
{
    MakeGridProject(*ws, 1, 1, 20);
    library({Tile("red.png", kRed)});
    PlainOptions(*ws);
    SetCellTile(*ws, 0, 0, 0);
    // Removing tile 0's picture makes the one drawn cell fail to load.
    ASSERT_TRUE(QFile::remove(ws->mtilelib.GetFullName(0)));
    QImage view(20, 20, QImage::Format_ARGB32_Premultiplied);
    Canvas canvas(view);
    const Status st = Draw_FinalMosaic_OneCell(*ws, canvas, ws->mproject.Cells[0][0], 1.0, QPointF());
    ASSERT_FALSE(st.ok());
    // The error names the missing picture's file.
    EXPECT_TRUE(st.error().contains(QStringLiteral("red.png"))) << st.error().toStdString();
}

} // namespace

/*
 * Checks the guide renderer: Cells_boundary_PX for a block's outer rectangle,
 * Draw_GuideCellsByRange for a page of cells scaled into a box, and Draw_FinalMosaic_OneCell_Guide
 * for a single numbered cell on a caller's canvas. The fixture builds a grid with ten tiles of
 * distinct colours, and guide() renders a block of columns x1..x2 and rows y1..y2, keeping only
 * cells whose tile id is in idMin..idMax. Tests then check the image size the renderer chose,
 * pixel colours, the number's colour, and the maximums and values sent to a RecordingProgress and
 * the calls made to an event pump.
 */
#include "render/guide_rendering.h"

#include "tests/render/working_view_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

using namespace wvtest;

namespace {

class GuideRendering : public testing::Test {
protected:
    // `owned` is declared before `ws` and `prj`, so the Workspace exists before the references to
    // it are bound.
    std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
    Workspace& ws = *owned;
    TMosaicProject& prj = ws.mproject;
    // Records both the maximums and the values the renderer sends.
    RecordingProgress progress;

    // cols x rows square cells of 20 layout units, 40 x 40 output pixels each, and ten
    // tiles of distinct colours (tile i: red 20 i, green 200, blue 0).
    void grid(int cols, int rows, std::int32_t shape = kShapeRect)
    {
        MakeGrid(ws, cols, rows, 20, shape);
        // Each cell is 20 layout units but 40 output pixels on each side.
        prj.cfg.CellWdPx = prj.cfg.CellHtPx = 40;
        // Tile i is (20 i, 200, 0): tile 4 is (80, 200, 0), tile 7 (140, 200, 0) and tile 9 (180,
        // 200, 0).
        for (int i = 0; i < 10; ++i)
            SetTileColor(ws, i, 20 * i, 200, 0);
    }

    QImage guide(int x1, int y1, int x2, int y2, int idMin, int idMax, int boxW, int boxH, bool fillcolor,
                 int fontsize = 16)
    {
        // The image starts empty; Draw_GuideCellsByRange gives it the size that the tests then
        // check.
        QImage image;
        Draw_GuideCellsByRange(ws, x1, y1, x2, y2, idMin, idMax, boxW, boxH, fontsize, fillcolor, image, progress);
        return image;
    }
};

} // namespace

TEST_F(GuideRendering, BoundaryOfOneCellIsItsRectangle)
{
    grid(3, 3);
    prj.Cells[1][2].CellRectReal = TRectF{41.5f, 18, 63, 44};
    // Arguments run column then row, while Cells is indexed [row][column], so (2, 1, 2, 1) reads
    // Cells[1][2].
    const TRectF r = Cells_boundary_PX(ws, 2, 1, 2, 1);
    EXPECT_FLOAT_EQ(r.Left, 41.5f);
    EXPECT_FLOAT_EQ(r.Top, 18);
    EXPECT_FLOAT_EQ(r.Right, 63);
    EXPECT_FLOAT_EQ(r.Bottom, 44);
}

// Only the outer edge of the border cells counts: the top row's tops, the left column's lefts, and
// so on.
TEST_F(GuideRendering, BoundaryLooksAtTheBorderCellsOnly)
{
    grid(3, 3);
    prj.Cells[1][1].CellRectReal = TRectF{-100, -100, 100, 100}; // inner cell: ignored
    prj.Cells[0][1].CellRectReal.Top = -5;                       // top row
    prj.Cells[2][0].CellRectReal.Left = -3;                      // left column
    prj.Cells[1][2].CellRectReal.Right = 61;                     // right column
    prj.Cells[2][1].CellRectReal.Bottom = 62;                    // bottom row
    const TRectF r = Cells_boundary_PX(ws, 0, 0, 2, 2);
    EXPECT_FLOAT_EQ(r.Left, -3);
    EXPECT_FLOAT_EQ(r.Top, -5);
    EXPECT_FLOAT_EQ(r.Right, 61);
    EXPECT_FLOAT_EQ(r.Bottom, 62);
}

TEST_F(GuideRendering, OneCellBlockFillsTheBoxAlongItsLongerSide)
{
    struct Case {
        const char* name;
        float w, h;
        int boxW, boxH;
        QSize image;
    };
    // The longer side fills its box side and the other is scaled to match: 30 x 20 in a 1000 box
    // gives 1000 x 666.67, truncated to 666, with the width kept whole at 1000.
    const Case cases[] = {
        {.name = "wide cell in a square box", .w = 20, .h = 10, .boxW = 200, .boxH = 200, .image = QSize(200, 100)},
        {.name = "tall cell in a wide box", .w = 10, .h = 20, .boxW = 300, .boxH = 200, .image = QSize(100, 200)},
        {.name = "square cell, height limits", .w = 20, .h = 20, .boxW = 301, .boxH = 150, .image = QSize(150, 150)},
        {.name = "thirds do not lose a pixel", .w = 30, .h = 20, .boxW = 1000, .boxH = 1000, .image = QSize(1000, 666)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid(2, 2);
        TCell& cell = prj.Cells[1][1];
        // The expected colour Rgb(80, 200, 0) is tile 4's, the id given to MakeCell.
        cell = MakeCell(kShapeRect, TRectF{20, 20, 20 + c.w, 20 + c.h}, 4);
        prj.cfg.CellWdf = c.w;
        // Output pixels are twice the cell's layout size on each side.
        prj.cfg.CellWdPx = 2 * c.w;
        prj.cfg.CellHtPx = 2 * c.h;
        // A fresh recorder per case, so maximums and values hold only this case's calls.
        progress = RecordingProgress();
        const QImage img = guide(1, 1, 1, 1, 0, 9, c.boxW, c.boxH, /*fillcolor=*/true);
        ASSERT_EQ(img.size(), c.image);
        EXPECT_EQ(img.devicePixelRatio(), 1.0);
        const TAlphaColor tile = Rgb(80, 200, 0);
        // The cell covers the whole picture, corner to corner.
        EXPECT_TRUE(Near(img.pixel(2, 2), tile, 4));
        EXPECT_TRUE(Near(img.pixel(img.width() - 3, img.height() - 3), tile, 4));
        EXPECT_TRUE(Near(img.pixel(img.width() - 3, 2), tile, 4));
        // One cell in the block gives a maximum of 1, then values 0 and 1.
        EXPECT_EQ(progress.maximums, std::vector<int>{1});
        EXPECT_EQ(progress.values, (std::vector<int>{0, 1}));
    }
}

TEST_F(GuideRendering, NumberIsWhiteOnDarkTilesAndBlackOtherwise)
{
    struct Case {
        const char* name;
        float lightness;
        bool fillcolor;
        bool white;
    };
    const Case cases[] = {
        {"lightness 50 with fill", 50, true, true},
        {"lightness 51 with fill", 51, true, false},
        {"dark tile without fill", 10, false, false},
    };
    // Loose thresholds let antialiased edges of the number count as white or black.
    auto whitePx = [](QRgb p) { return qRed(p) > 220 && qGreen(p) > 220 && qBlue(p) > 220; };
    auto blackPx = [](QRgb p) { return qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid(1, 1);
        SetTileColor(ws, 3, 120, 120, 120);
        // The tile's Lab.X decides the number's colour: 50 gives white and 51 black.
        ws.mtilelib.items[3].ColorInfo.ci1.Lab.X = c.lightness;
        prj.Cells[0][0].TileID = 3;
        const QImage img = guide(0, 0, 0, 0, 0, 9, 80, 80, c.fillcolor, 20);
        ASSERT_EQ(img.size(), QSize(80, 80));
        // A 4-pixel margin keeps the cell's edges out of the count.
        const QRect inside(4, 4, 72, 72);
        if (c.fillcolor) {
            EXPECT_TRUE(Near(img.pixel(5, 5), Rgb(120, 120, 120), 4)) << "filled with the tile colour";
        }
        if (c.white) {
            EXPECT_GT(CountPixels(img, inside, whitePx), 10);
            EXPECT_EQ(CountPixels(img, inside, blackPx), 0);
        } else {
            EXPECT_GT(CountPixels(img, inside, blackPx), 10);
            // Without fill the cell is white, so white pixels are expected and this check is only
            // made with fill.
            if (c.fillcolor) {
                EXPECT_EQ(CountPixels(img, inside, whitePx), 0);
            }
        }
    }
}

TEST_F(GuideRendering, WithoutFillEveryCellIsWhiteInItsShapeWithABlackNumber)
{
    grid(1, 1, kShapeTriangleUp);
    prj.Cells[0][0].TileID = 9;
    QImage image = WhiteImage(40, 40);
    // Red, not white, so pixels the cell leaves alone differ from the white it paints inside its
    // shape.
    image.fill(0xFFFF0000);
    {
        Canvas canvas(image);
        // Scale 2.0 turns the 20-unit cell into 40 pixels; without fill the tile colour must not
        // appear.
        Draw_FinalMosaic_OneCell_Guide(ws, canvas, prj.Cells[0][0], 2.0, QPointF(0, 0), 14, /*fillcolor=*/false);
    }
    // (10, 36) and (30, 36) lie near the base of the upward triangle.
    EXPECT_TRUE(IsWhite(image.pixel(10, 36))) << "inside the triangle: white, not the tile colour";
    EXPECT_TRUE(IsWhite(image.pixel(30, 36)));
    EXPECT_TRUE(Near(image.pixel(2, 2), 0xFFFF0000)) << "outside the shape the canvas shows";
    EXPECT_TRUE(Near(image.pixel(37, 2), 0xFFFF0000));
    auto blackPx = [](QRgb p) { return qRed(p) < 50 && qGreen(p) < 50 && qBlue(p) < 50; };
    EXPECT_GT(CountPixels(image, QRect(10, 12, 20, 20), blackPx), 5) << "the number";
    auto tilePx = [](QRgb p) { return qGreen(p) > 150 && qBlue(p) < 60; }; // tile 9 is (180, 200, 0)
    EXPECT_EQ(CountPixels(image, image.rect(), tilePx), 0);
}

TEST_F(GuideRendering, IdRangeSelectsTheCellsAndProgressCountsOnlyThose)
{
    grid(3, 2);
    const int ids[2][3] = {{7, 3, 7}, {-1, 8, 7}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            prj.Cells[y][x].TileID = ids[y][x];
    // Disabled, yet it is still drawn, since its tile is 7.
    prj.Cells[1][2].enable = 0; // not consulted
    CountingPump pump;
    ws.platform.events = &pump;

    // 3 x 2 cells in a 300 box are 100 pixels each, so the image is 300 x 200.
    const QImage img = guide(0, 0, 2, 1, 7, 7, 300, 300, /*fillcolor=*/true);
    ASSERT_EQ(img.size(), QSize(300, 200));
    // The maximum counts all six cells of the block, but the values advance only for the three
    // cells with id 7.
    EXPECT_EQ(progress.maximums, std::vector<int>{6});
    EXPECT_EQ(progress.values, (std::vector<int>{0, 1, 2, 3}));
    // One pump call for each drawn cell.
    EXPECT_EQ(pump.count, 3);
    const TAlphaColor tile7 = Rgb(140, 200, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
            // Five pixels in from each cell's top-left corner.
            const QRgb corner = img.pixel(x * 100 + 5, y * 100 + 5);
            if (ids[y][x] == 7)
                EXPECT_TRUE(Near(corner, tile7, 4));
            else
                EXPECT_TRUE(IsWhite(corner));
        }
}

TEST_F(GuideRendering, CellsWithoutATileAreSkipped)
{
    grid(3, 1);
    prj.Cells[0][0].TileID = -1;
    // The id range -1..100 lets every id through, so only the tile's validity decides what is
    // skipped.
    prj.Cells[0][1].TileID = 50; // beyond the library's 10 tiles
    prj.Cells[0][2].TileID = 2;
    const QImage img = guide(0, 0, 2, 0, -1, 100, 300, 100, /*fillcolor=*/false);
    // Only the cell with tile 2 advances the progress.
    EXPECT_EQ(progress.values, (std::vector<int>{0, 1}));
    // The first two 100-pixel cells are wholly white.
    EXPECT_EQ(CountPixels(img, QRect(0, 0, 200, 100), IsWhite), 200 * 100);
    EXPECT_GT(CountPixels(img, QRect(200, 0, 100, 100), IsDark), 10) << "the number of tile 2";
}

TEST_F(GuideRendering, ARotatedCellIsDrawnTurnedAboutItsCentre)
{
    // Rebuilds a one-cell grid with tile 5 (Rgb(100, 200, 0)), renders it in a 200 box with font
    // size 1 so the number hardly shows, and tests the pixel at the centre (100, 100) plus
    // `relative`.
    auto filledAt = [&](double rotate, QPoint relative) {
        grid(1, 1, kShapeTriangleUp);
        TCell& cell = prj.Cells[0][0];
        cell = MakeCell(kShapeTriangleUp, TRectF{0, 0, 20, 20}, 5, rotate);
        progress = RecordingProgress();
        const QImage img = guide(0, 0, 0, 0, 0, 9, 200, 200, /*fillcolor=*/true, 1);
        return Near(img.pixel(QPoint(100, 100) + relative), Rgb(100, 200, 0), 6);
    };
    // Apex up: filled near the top, empty right of the centre.
    EXPECT_TRUE(filledAt(0, QPoint(0, -60)));
    EXPECT_FALSE(filledAt(0, QPoint(60, 0)));
    // A quarter turn clockwise puts the apex to the right.
    EXPECT_FALSE(filledAt(std::numbers::pi / 2, QPoint(0, -60)));
    EXPECT_TRUE(filledAt(std::numbers::pi / 2, QPoint(60, 0)));
    EXPECT_TRUE(filledAt(std::numbers::pi / 2, QPoint(-90, 80))) << "the base on the left";
}

TEST_F(GuideRendering, ARotatedRectangleKeepsItsSizeTurned)
{
    grid(1, 1);
    prj.cfg.CellWdf = 20;
    prj.cfg.CellWdPx = 40;
    prj.cfg.CellHtPx = 20;
    // A 20 x 10 rectangle at scale 2.0 over 40 x 20 output pixels per cell, turned a quarter; its
    // tile 1 is (20, 200, 0).
    TCell cell = MakeCell(kShapeRect, TRectF{0, 5, 20, 15}, 1, std::numbers::pi / 2);
    QImage image = WhiteImage(40, 40);
    {
        Canvas canvas(image);
        Draw_FinalMosaic_OneCell_Guide(ws, canvas, cell, 2.0, QPointF(0, 0), 1, /*fillcolor=*/true);
    }
    // 40 x 20 canvas units turned: 20 wide, 40 high, centred on (20, 20).
    const TAlphaColor tile = Rgb(20, 200, 0);
    EXPECT_TRUE(Near(image.pixel(20, 2), tile, 4));
    EXPECT_TRUE(Near(image.pixel(20, 37), tile, 4));
    EXPECT_TRUE(Near(image.pixel(12, 20), tile, 4));
    // (7, 20) and (33, 20) lie outside the turned width 10..30.
    EXPECT_TRUE(IsWhite(image.pixel(7, 20)));
    EXPECT_TRUE(IsWhite(image.pixel(33, 20)));
}

TEST_F(GuideRendering, OffsetMovesTheCell)
{
    grid(1, 1);
    TCell cell = MakeCell(kShapeRect, TRectF{0, 0, 20, 20}, 1);
    QImage image = WhiteImage(60, 60);
    {
        Canvas canvas(image);
        // At scale 1 the cell's 0..20 moves by (30, 25) to 30..50 across and 25..45 down.
        Draw_FinalMosaic_OneCell_Guide(ws, canvas, cell, 1.0, QPointF(30, 25), 1, /*fillcolor=*/true);
    }
    EXPECT_TRUE(Near(image.pixel(32, 27), Rgb(20, 200, 0), 4));
    EXPECT_TRUE(Near(image.pixel(48, 43), Rgb(20, 200, 0), 4));
    // (28, 27) lies just left of the moved cell and (51, 43) just right of it.
    EXPECT_TRUE(IsWhite(image.pixel(28, 27)));
    EXPECT_TRUE(IsWhite(image.pixel(51, 43)));
}

TEST_F(GuideRendering, EmptyInvertedOrOutsideBlocksLeaveTheImageAlone)
{
    grid(3, 2);
    for (int x = 0; x < 3; ++x)
        prj.Cells[0][x].TileID = 1;
    struct Case {
        const char* name;
        int x1, y1, x2, y2, boxW, boxH;
    };
    // The grid has columns 0..2 and rows 0..1, so column 3 and row 2 are past it; a zero-width box
    // is empty.
    const Case cases[] = {
        {.name = "inverted columns", .x1 = 2, .y1 = 0, .x2 = 1, .y2 = 1, .boxW = 100, .boxH = 100},
        {.name = "inverted rows", .x1 = 0, .y1 = 1, .x2 = 2, .y2 = 0, .boxW = 100, .boxH = 100},
        {.name = "page beyond the last column", .x1 = 3, .y1 = 0, .x2 = 5, .y2 = 1, .boxW = 100, .boxH = 100},
        {.name = "page beyond the last row", .x1 = 0, .y1 = 2, .x2 = 2, .y2 = 3, .boxW = 100, .boxH = 100},
        {.name = "wholly before the grid", .x1 = -4, .y1 = -4, .x2 = -1, .y2 = -1, .boxW = 100, .boxH = 100},
        {.name = "empty box", .x1 = 0, .y1 = 0, .x2 = 2, .y2 = 1, .boxW = 0, .boxH = 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(7, 7, QImage::Format_ARGB32);
        image.fill(0xFF0000FF);
        RecordingProgress untouched;
        const double t =
            Draw_GuideCellsByRange(ws, c.x1, c.y1, c.x2, c.y2, 0, 9, c.boxW, c.boxH, 12, true, image, untouched);
        EXPECT_EQ(t, 0.0);
        EXPECT_EQ(image.size(), QSize(7, 7));
        EXPECT_EQ(image.pixel(3, 3), 0xFF0000FFu);
        EXPECT_TRUE(untouched.values.empty());
        EXPECT_TRUE(untouched.maximums.empty());
    }
}

TEST_F(GuideRendering, ABlockReachingPastTheGridIsCutToIt)
{
    grid(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            prj.Cells[y][x].TileID = 2;
    // The block is cut to columns 1..2 and rows 0..1: 2 x 2 cells, 200 pixels each in the 400 box.
    const QImage img = guide(1, 0, 9, 9, 0, 9, 400, 400, /*fillcolor=*/true);
    EXPECT_EQ(img.size(), QSize(400, 400)) << "columns 1..2, rows 0..1";
    // The maximum counts the four cells that remain after the cut.
    EXPECT_EQ(progress.maximums, std::vector<int>{4});
    EXPECT_EQ(progress.values.back(), 4);
}

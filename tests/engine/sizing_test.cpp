/*
 * Tests the project sizing of a Workspace. GetProjectSize derives a layout's real extent from its
 * kind, counts, cell sizes and gaps, and MainSize_Update turns the real size into pixel sizes by
 * unit and PPI and fits the preview and cell-plan bitmaps to it. RingCellCount,
 * GetProjectCellCount and the two Cell_ conversions cover cell counts. The fixture helpers keep
 * the order the code needs: set the layout, copy GetProjectSize into FullWidthF/FullHeightF, then
 * call MainSize_Update, which reads them. Table cases share one fixture, so each iteration sets
 * every field its expectation depends on.
 */
#include "engine/builtin_patterns.h"
#include "engine/patterns.h"
#include "engine/workspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Each TEST_F builds a fresh fixture and so a fresh Workspace; only the cases inside one test
// share state.
class Sizing : public testing::Test {
protected:
    // ws is declared before the two references, so it is constructed first and prj and cfg bind
    // into the heap Workspace for the fixture's whole life.
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    TMosaicProject& prj = ws->mproject;
    TprojectCFG& cfg = ws->mproject.cfg;

    // Square cells and equal gaps in both directions; the kind is set to grid so GetProjectSize
    // takes the grid path.
    void grid(int cols, int rows, double cell, double gap)
    {
        cfg.ProjectPatternType = kPatternGrid;
        cfg.Hcc = cols;
        cfg.Vcc = rows;
        cfg.CellWdf = cfg.CellHtf = cell;
        cfg.CellgapwdF = cfg.CellgaphtF = gap;
    }
    // Call after the layout is set: the project size read here becomes the real full size that
    // MainSize_Update works from. Preview 8000 and cell plan 400 x 300 are the bitmap limits the
    // expected scales are computed from.
    void canvas(std::int32_t unit, double ppi)
    {
        const TPointF size = prj.GetProjectSize();
        cfg.FullWidthF = size.X;
        cfg.FullHeightF = size.Y;
        cfg.CanvasUnit = unit;
        cfg.CanvasPPI = ppi;
        cfg.PreviewBMPsize = 8000;
        cfg.CellPlanBMPsizeWD = 400;
        cfg.CellPlanBMPsizeHT = 300;
        prj.MainSize_Update();
    }
};

// False if any of the nine derived sizes and scales is NaN or infinite, which is what a division
// by a zero size or count would leave.
bool allFinite(const TprojectCFG& c)
{
    for (double v : {c.WidthPx, c.HeightPx, c.CanvasScale, c.CellPlanScale, c.PreviewScale, c.FullWidthPX,
                     c.FullHeightpx, c.CellWdPx, c.CellHtPx})
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// 48 cells of 60 plus 47 gaps of 2 give 2880 + 94 = 2974 per side. In pixel units real and pixel
// sizes match, the side is stretched to the 8000 preview, and the cell-plan scale is 300 / 2974,
// the smaller cell-plan limit over the side.
TEST_F(Sizing, SquareGridOfPixelCellsFillsTheWorkingCanvas)
{
    grid(48, 48, 60, 2);
    canvas(kUnitPixel, 300);
    EXPECT_FLOAT_EQ(cfg.FullWidthF, 2974);
    EXPECT_FLOAT_EQ(cfg.FullHeightF, 2974);
    EXPECT_DOUBLE_EQ(cfg.FullWidthPX, 2974);
    EXPECT_DOUBLE_EQ(cfg.FullHeightpx, 2974);
    EXPECT_DOUBLE_EQ(cfg.CellWdPx, 60);
    EXPECT_DOUBLE_EQ(cfg.CellgapwdPX, 2);
    EXPECT_EQ(cfg.WidthPx, 8000);
    EXPECT_EQ(cfg.HeightPx, 8000);
    EXPECT_DOUBLE_EQ(cfg.CanvasScale, 8000.0 / 2974.0);
    EXPECT_EQ(cfg.PreviewScale, 1.0);
    EXPECT_NEAR(cfg.CellPlanScale, 300.0 / 2974.0, 1e-6);
}

TEST_F(Sizing, LongerSideIsAlwaysThePreviewSize)
{
    struct Case {
        const char* name;
        std::int32_t unit;
        double ppi, w, h;
        double widthPx, heightPx, fullW;
    };
    const Case cases[] = {
        {.name = "2:1 inch at 72 ppi",
         .unit = kUnitInch,
         .ppi = 72,
         .w = 20,
         .h = 10,
         .widthPx = 8000,
         .heightPx = 4000,
         .fullW = 1440},
        {.name = "2:1 inch at 300 ppi",
         .unit = kUnitInch,
         .ppi = 300,
         .w = 20,
         .h = 10,
         .widthPx = 8000,
         .heightPx = 4000,
         .fullW = 6000},
        {.name = "1:2 mm",
         .unit = kUnitMm,
         .ppi = 100,
         .w = 127,
         .h = 254,
         .widthPx = 4000,
         .heightPx = 8000,
         .fullW = 500},
        {.name = "254 mm at 100 ppi",
         .unit = kUnitMm,
         .ppi = 100,
         .w = 254,
         .h = 254,
         .widthPx = 8000,
         .heightPx = 8000,
         .fullW = 1000},
        {.name = "small pixel mosaic is scaled up",
         .unit = kUnitPixel,
         .ppi = 96,
         .w = 100,
         .h = 25,
         .widthPx = 8000,
         .heightPx = 2000,
         .fullW = 100},
    };
    // The longer real side maps to the 8000 preview and the shorter keeps the ratio, so 20 x 10
    // inches give 8000 x 4000 at any ppi. FullWidthPX follows the unit: 20 in x 72 = 1440, and 127
    // mm at 100 ppi = 5 in = 500. CanvasScale is preview pixels per real unit (8000 / 20 = 400).
    // The 400 cell plan is a twentieth of the 8000 preview, so its scale is a twentieth too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.FullWidthF = c.w;
        cfg.FullHeightF = c.h;
        cfg.CanvasUnit = c.unit;
        cfg.CanvasPPI = c.ppi;
        cfg.PreviewBMPsize = 8000;
        cfg.CellPlanBMPsizeWD = 400;
        cfg.CellPlanBMPsizeHT = 400;
        prj.MainSize_Update();
        EXPECT_NEAR(cfg.FullWidthPX, c.fullW, 1e-9);
        EXPECT_NEAR(cfg.WidthPx, c.widthPx, 1e-3);
        EXPECT_NEAR(cfg.HeightPx, c.heightPx, 1e-3);
        EXPECT_NEAR(cfg.CanvasScale, c.widthPx / c.w, 1e-4);
        EXPECT_NEAR(cfg.CellPlanScale, c.widthPx / 20 / c.w, 1e-4);
    }
}

TEST_F(Sizing, ConvertsEveryRealSizeByTheUnit)
{
    struct Case {
        const char* name;
        std::int32_t unit;
        double ppi, real, pixels;
    };
    const Case cases[] = {
        {"inch", kUnitInch, 300, 2.5, 750},
        {"mm", kUnitMm, 100, 25.4, 100},
        {"pixel", kUnitPixel, 300, 37, 37},
    };
    // All real sizes, cells and gaps included, use one rule. Inches are multiplied by ppi (2.5 x
    // 300 = 750), millimetres divided by 25.4 first (25.4 mm at 100 ppi = 100), and pixels stay
    // unchanged whatever the ppi.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.CanvasUnit = c.unit;
        cfg.CanvasPPI = c.ppi;
        cfg.FullWidthF = cfg.FullHeightF = cfg.CellWdf = cfg.CellHtf = cfg.CellgapwdF = cfg.CellgaphtF = c.real;
        cfg.PreviewBMPsize = 8000;
        prj.MainSize_Update();
        for (double v :
             {cfg.FullWidthPX, cfg.FullHeightpx, cfg.CellWdPx, cfg.CellHtPx, cfg.CellgapwdPX, cfg.cellgapHtpx})
            EXPECT_NEAR(v, c.pixels, 1e-9);
    }
}

// Unit 7 matches no known unit, so the pixel sizes set by hand stay as they are. The preview still
// fits their 400 x 200 ratio as 8000 x 4000, while CanvasScale divides by the real width: 8000 /
// 10 = 800.
TEST_F(Sizing, UnknownUnitKeepsThePixelSizes)
{
    cfg.CanvasUnit = 7;
    cfg.CanvasPPI = 300;
    cfg.FullWidthF = cfg.FullHeightF = 10;
    cfg.FullWidthPX = 400;
    cfg.FullHeightpx = 200;
    cfg.CellWdPx = 33;
    cfg.PreviewBMPsize = 8000;
    prj.MainSize_Update();
    EXPECT_EQ(cfg.FullWidthPX, 400);
    EXPECT_EQ(cfg.FullHeightpx, 200);
    EXPECT_EQ(cfg.CellWdPx, 33);
    EXPECT_NEAR(cfg.WidthPx, 8000, 1e-3);
    EXPECT_NEAR(cfg.HeightPx, 4000, 1e-3);
    EXPECT_NEAR(cfg.CanvasScale, 800, 1e-3);
}

TEST_F(Sizing, MosaicWithoutSizeGetsZeroCanvasAndScales)
{
    struct Case {
        const char* name;
        std::int32_t type;
        int cols, rows;
        int preview;
    };
    const Case cases[] = {
        {"no cells", kPatternGrid, 0, 0, 8000},
        {"no columns", kPatternGrid, 0, 5, 8000},
        {"unknown layout kind", 3, 5, 5, 8000},
        {"no preview size", kPatternGrid, 5, 5, 0},
    };
    // Every case must end with zero canvas sizes and scales and nothing non-finite. The 99s
    // written first prove the fields are overwritten rather than left alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid(c.cols, c.rows, 10, 1);
        cfg.ProjectPatternType = c.type;
        cfg.WidthPx = cfg.HeightPx = cfg.CanvasScale = cfg.CellPlanScale = 99;
        const TPointF size = prj.GetProjectSize();
        cfg.FullWidthF = size.X;
        cfg.FullHeightF = size.Y;
        cfg.CanvasUnit = kUnitPixel;
        cfg.PreviewBMPsize = c.preview;
        cfg.CellPlanBMPsizeWD = cfg.CellPlanBMPsizeHT = 0;
        prj.MainSize_Update();
        EXPECT_TRUE(allFinite(cfg));
        EXPECT_EQ(cfg.WidthPx, 0);
        EXPECT_EQ(cfg.HeightPx, 0);
        EXPECT_EQ(cfg.CanvasScale, 0);
        EXPECT_EQ(cfg.CellPlanScale, 0);
    }
}

TEST_F(Sizing, GridSizeRunsToTheFarEdgeOfTheOutermostCell)
{
    struct Case {
        const char* name;
        const char* pattern;
        int cols, rows;
        double cell, gap;
        float w, h;
    };
    // Expected sizes by arithmetic: squares give 3 x 10 + 2 x 1 = 32 by 2 x 10 + 1 = 21. Two
    // hexagon rows give 210, three cells of 60 plus half a cell, by 105, one cell plus three
    // quarters of one, while a single row is just 180 x 60. Four triangles of 40 give 40 + 3 x 20
    // = 100.
    const Case cases[] = {
        {.name = "squares with gaps",
         .pattern = "10_Rectangle.pat",
         .cols = 3,
         .rows = 2,
         .cell = 10,
         .gap = 1,
         .w = 32,
         .h = 21},
        {.name = "hexagons",
         .pattern = "60_hexagon.pat",
         .cols = 3,
         .rows = 2,
         .cell = 60,
         .gap = 0,
         .w = 210,
         .h = 105},
        {.name = "one hexagon row",
         .pattern = "60_hexagon.pat",
         .cols = 3,
         .rows = 1,
         .cell = 60,
         .gap = 0,
         .w = 180,
         .h = 60},
        {.name = "triangles",
         .pattern = "30_triangle_2.pat",
         .cols = 4,
         .rows = 1,
         .cell = 40,
         .gap = 0,
         .w = 100,
         .h = 40},
        {.name = "flat hexagons with gaps",
         .pattern = "61_hexagon.pat",
         .cols = 2,
         .rows = 2,
         .cell = 60,
         .gap = 2,
         .w = 107,
         .h = 152},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selects the built-in pattern by file name; a name that matches nothing leaves the
        // previous case's pattern in place.
        for (const BuiltinPattern& b : BuiltinPatterns())
            if (b.fileName == QLatin1String(c.pattern)) prj.patterncfg = b.pattern;
        grid(c.cols, c.rows, c.cell, c.gap);
        const TPointF s = prj.GetProjectSize();
        EXPECT_FLOAT_EQ(s.X, c.w);
        EXPECT_FLOAT_EQ(s.Y, c.h);
    }
}

TEST_F(Sizing, CircleLayoutIsTheOuterDiameterPlusOneCell)
{
    // Rings sit at radius 100 and 100 + 64 = 164, an outer diameter of 328, and one cell of 64 on
    // top makes 392.
    cfg.ProjectPatternType = kPatternCircles;
    cfg.CircleCount = 2;
    cfg.Rstart = 100;
    cfg.Rinc = 64;
    cfg.CellWdf = 40;
    cfg.CellHtf = 64;
    const TPointF s = prj.GetProjectSize();
    EXPECT_FLOAT_EQ(s.X, 2 * 164 + 64);
    EXPECT_FLOAT_EQ(s.Y, 2 * 164 + 64);
}

TEST_F(Sizing, RingCellCountRoundsDownToTheDivisor)
{
    struct Case {
        const char* name;
        int ring;
        double rstart, rinc, space;
        int divisor, count;
    };
    const Case cases[] = {
        {.name = "radius 100", .ring = 0, .rstart = 100, .rinc = 64, .space = 64, .divisor = 0, .count = 9},
        {.name = "radius 100 divisor 3", .ring = 0, .rstart = 100, .rinc = 64, .space = 64, .divisor = 3, .count = 9},
        {.name = "radius 100 divisor 4", .ring = 0, .rstart = 100, .rinc = 64, .space = 64, .divisor = 4, .count = 8},
        {.name = "radius 164", .ring = 1, .rstart = 100, .rinc = 64, .space = 64, .divisor = 0, .count = 16},
        {.name = "radius 164 divisor 3", .ring = 1, .rstart = 100, .rinc = 64, .space = 64, .divisor = 3, .count = 15},
        {.name = "negative divisor is ignored",
         .ring = 0,
         .rstart = 100,
         .rinc = 64,
         .space = 64,
         .divisor = -2,
         .count = 9},
        {.name = "no arc length", .ring = 0, .rstart = 100, .rinc = 64, .space = 0, .divisor = 0, .count = 0},
        {.name = "radius 0", .ring = 0, .rstart = 0, .rinc = 64, .space = 64, .divisor = 0, .count = 0},
    };
    // Radius 100 gives a circumference of 628.3, and 628.3 / 64 = 9.8 rounds down to 9, or to 8
    // for divisor 4. Ring 1 at radius 164 gives 1030.4 / 64 = 16.1, so 16, or 15 for divisor 3. A
    // negative divisor changes nothing, and zero spacing or zero radius gives no cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.Rstart = c.rstart;
        cfg.Rinc = c.rinc;
        cfg.CellSpace = c.space;
        cfg.Commondivisor = c.divisor;
        EXPECT_EQ(prj.RingCellCount(c.ring), c.count);
    }
}

TEST_F(Sizing, CellCountFollowsTheLayoutKind)
{
    struct Case {
        const char* name;
        std::int32_t type;
        int count;
    };
    cfg.Hcc = 7;
    cfg.Vcc = 5;
    cfg.CircleCount = 2;
    cfg.Rstart = 100;
    cfg.Rinc = 64;
    cfg.CellSpace = 64;
    cfg.Commondivisor = 3;
    // A 7 x 5 grid has 35 cells. Circles sum both rings with divisor 3, 9 + 15 = 24, and any other
    // kind has none.
    const Case cases[] = {{"grid", kPatternGrid, 35}, {"circles", kPatternCircles, 24}, {"other", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cfg.ProjectPatternType = c.type;
        EXPECT_EQ(prj.GetProjectCellCount(), c.count);
    }
}

TEST_F(Sizing, CountsAndCellSizesConvertBothWays)
{
    cfg.WidthPx = 8000;
    cfg.HeightPx = 4000;
    prj.patterncfg.Hscale = 1.0f;
    prj.patterncfg.Vscale = 0.75f;
    cfg.Hcc = 40;
    cfg.Vcc = 20;
    // Canvas over pattern scale over count: 8000 / 1 / 40 = 200 and 4000 / 0.75 / 20 = 266.7.
    prj.Cell_Counttosize();
    EXPECT_DOUBLE_EQ(cfg.CellWdPx, 200);
    EXPECT_NEAR(cfg.CellHtPx, 4000 / 0.75 / 20, 1e-9);

    cfg.CellWdPx = 190;
    cfg.CellHtPx = 300;
    // The reverse rounds down: 8000 / 190 = 42.1 gives 42 columns and 4000 / 0.75 / 300 = 17.8
    // gives 17 rows.
    prj.Cell_Sizetocount();
    EXPECT_EQ(cfg.Hcc, 42);
    EXPECT_EQ(cfg.Vcc, 17);
}

TEST_F(Sizing, CountConversionsStayWithinTheGrid)
{
    cfg.WidthPx = 8000;
    cfg.HeightPx = 8000;
    prj.patterncfg.Hscale = 1.0f;
    prj.patterncfg.Vscale = 1.0f;
    cfg.CellWdPx = 10; // 800 columns would not fit the 101 x 101 grid
    cfg.CellHtPx = 0;
    // 8000 / 10 = 800 columns is capped at 100, and a zero cell height gives zero rows instead of
    // a division by zero.
    prj.Cell_Sizetocount();
    EXPECT_EQ(cfg.Hcc, 100);
    EXPECT_EQ(cfg.Vcc, 0);

    cfg.Hcc = 0;
    cfg.Vcc = 10;
    prj.patterncfg.Vscale = 0;
    // Zero columns give a zero cell width, and a zero vertical scale gives a zero cell height.
    prj.Cell_Counttosize();
    EXPECT_EQ(cfg.CellWdPx, 0);
    EXPECT_EQ(cfg.CellHtPx, 0);
}

/*
 * Tests colour histograms and wheel charts. CountColor puts one colour into one HSV bucket (a
 * 6-degree hue step, a saturation band and a value band) and into one hue bucket. The project and
 * library histograms clear first, then count cells or items up to clamped counts. DrawColorWheel
 * draws either three wheels of 360 px side by side or a single one. A dot's angle is its hue and
 * its distance its saturation band, with the wheel chosen by value band. Reference dots and
 * outline circles come with an empty histogram too.
 */
#include "render/color_charts.h"

#include "tests/render/working_view_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

using namespace wvtest;

namespace {

// Sums every HSV bucket. Each counted colour adds exactly 1, so the total equals the number of
// cells or items counted.
int total(const TColorHistogram& h)
{
    int n = 0;
    for (const auto& hue : h.HSVCount)
        for (const auto& s : hue)
            for (int v : s)
                n += v;
    return n;
}

int hueTotal(const TColorHistogram& h)
{
    int n = 0;
    for (int v : h.HueCount)
        n += v;
    return n;
}

QPoint onWheel(QPointF centre, int bucketIndex, double distance)
{
    // Bucket j sits at j * 6 degrees. QImage's y axis points down, so growing angles turn
    // clockwise on screen. For example, j = 15 at distance 160 from (180, 180) is (180, 340).
    const double t = bucketIndex * 6 * std::numbers::pi / 180;
    return (centre + distance * QPointF(std::cos(t), std::sin(t))).toPoint();
}

TAlphaColor hsv(double h, double s, double v)
{
    int r, g, b, gray;
    // gray is required by HSVToRGB but is not used here.
    HSVToRGB(h, s, v, r, g, b, gray);
    return Rgb(r, g, b);
}

class ColorCharts : public testing::Test {
protected:
    std::unique_ptr<Workspace> owned = std::make_unique<Workspace>();
    Workspace& ws = *owned;
    TColorHistogram hist;

    // A 3 x 2 grid and 4 add-on cells, all of one measured colour.
    void allCells(int r, int g, int b)
    {
        // 3 × 2 grid cells plus 4 add-on cells makes the 10 counts the project tests expect.
        MakeGrid(ws, 3, 2, 10);
        ws.mproject.cfg.AddonTilesCount = 4;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                SetMeasured(ws.mproject.Cells[y][x], r, g, b);
        for (int j = 0; j < 4; ++j) {
            ws.mproject.AddonTiles[j] = MakeCell(kShapeRect, TRectF{0, 0, 1, 1});
            SetMeasured(ws.mproject.AddonTiles[j], r, g, b);
        }
    }
};

} // namespace

TEST(CountColor, PutsEachColourIntoItsBuckets)
{
    struct Case {
        const char* name;
        int r, g, b;
        int hue, s, v, hueBucket;
    };
    // Worked values: (250, 25, 0) has hue 60 * 25/250 = 6, which falls in bucket 1, so a boundary
    // belongs to the upper bucket. (255, 0, 1) has hue 359.76, which stays in bucket 59 and does
    // not wrap to 0. (255, 169, 169) has saturation 86/255 = 33.7%, band 0, while 168 gives 34.1%,
    // band 1. (100, 200, 0) has hue 90, bucket 15, and value 78%, band 2.
    const Case cases[] = {
        {.name = "pure red", .r = 255, .g = 0, .b = 0, .hue = 0, .s = 2, .v = 2, .hueBucket = 0},
        {.name = "mid grey", .r = 128, .g = 128, .b = 128, .hue = 0, .s = 0, .v = 1, .hueBucket = 0},
        {.name = "black", .r = 0, .g = 0, .b = 0, .hue = 0, .s = 0, .v = 0, .hueBucket = 0},
        {.name = "hue exactly 6", .r = 250, .g = 25, .b = 0, .hue = 1, .s = 2, .v = 2, .hueBucket = 1},
        {.name = "hue 359.76", .r = 255, .g = 0, .b = 1, .hue = 59, .s = 2, .v = 2, .hueBucket = 59},
        {.name = "saturation 33.7 is band 0", .r = 255, .g = 169, .b = 169, .hue = 0, .s = 0, .v = 2, .hueBucket = 0},
        {.name = "saturation 34.1 is band 1", .r = 255, .g = 168, .b = 168, .hue = 0, .s = 1, .v = 2, .hueBucket = 0},
        {.name = "green at value 78", .r = 100, .g = 200, .b = 0, .hue = 15, .s = 2, .v = 2, .hueBucket = 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TColorHistogram h;
        ClearColorHistogram(h);
        CountColor(h, Rgb(c.r, c.g, c.b));
        // Each colour must land in exactly one HSV bucket and one hue bucket, with nothing counted
        // anywhere else.
        EXPECT_EQ(h.HSVCount[c.hue][c.s][c.v], 1);
        EXPECT_EQ(h.HueCount[c.hueBucket], 1);
        EXPECT_EQ(total(h), 1);
        EXPECT_EQ(hueTotal(h), 1);
    }
}

TEST_F(ColorCharts, ProjectHistogramCountsGridAndAddOnCellsEnabledOrNot)
{
    allCells(255, 0, 0);
    // Disabled cells are still counted, so all 10 cells count as red.
    ws.mproject.Cells[0][1].enable = 0;
    ws.mproject.AddonTiles[2].enable = 0;
    SetMeasured(ws.mproject.Cells[2][0], 0, 0, 255);   // beyond Vcc: not counted
    SetMeasured(ws.mproject.AddonTiles[4], 0, 0, 255); // beyond AddonTilesCount
    // A stale count placed before the call, which must be gone once the histogram is cleared.
    hist.HueCount[30] = 77;                            // cleared first
    ProjectColorHistogram(hist, ws.mproject);
    EXPECT_EQ(hist.HSVCount[0][2][2], 10);
    EXPECT_EQ(hist.HueCount[0], 10);
    EXPECT_EQ(total(hist), 10);
    EXPECT_EQ(hueTotal(hist), 10);
}

TEST_F(ColorCharts, ProjectHistogramClampsItsCounts)
{
    allCells(0, 255, 0);
    // A 1 × 1000 grid and a negative add-on count. The total must equal kGridCapacity exactly, so
    // the grid count is capped and the negative count adds nothing.
    ws.mproject.cfg.Vcc = 1000;
    ws.mproject.cfg.Hcc = 1;
    ws.mproject.cfg.AddonTilesCount = -5;
    ProjectColorHistogram(hist, ws.mproject);
    EXPECT_EQ(total(hist), kGridCapacity);
}

TEST_F(ColorCharts, LibraryHistogramCountsItemsUpToCountAndPicksTheSource)
{
    SetTileColor(ws, 0, 255, 0, 0);
    SetTileColor(ws, 1, 128, 128, 128);
    SetTileColor(ws, 2, 255, 0, 0);
    // A disabled library item is still counted, so the red count below is 2.
    ws.mtilelib.ItemEnable[2] = 0;
    CompleteColorInfo(ws.mtilelib.items[3].ColorInfo.ci1, 0, 0, 255); // beyond Count
    CompleteColorInfo(ws.mbrowselib.items[0].ColorInfo.ci1, 0, 0, 255);
    ws.mbrowselib.Count = 1;

    TileLibColorHistogram(hist, ws.mtilelib);
    EXPECT_EQ(hist.HSVCount[0][2][2], 2);
    EXPECT_EQ(hist.HSVCount[0][0][1], 1);
    EXPECT_EQ(total(hist), 3);

    TColorHistogram fromSource;
    TileLibColorHistogram(fromSource, ws, kChartSourceWorking);
    // memcmp compares the whole struct, so the working-library source must fill exactly the same
    // counts as the direct call.
    EXPECT_EQ(std::memcmp(&fromSource, &hist, sizeof hist), 0);
    TileLibColorHistogram(fromSource, ws, kChartSourceBrowse);
    // The one browse item is blue, hue 240, which falls in bucket 40.
    EXPECT_EQ(fromSource.HSVCount[40][2][2], 1);
    EXPECT_EQ(total(fromSource), 1);
    // An unknown source index leaves an empty histogram.
    TileLibColorHistogram(fromSource, ws, 30);
    EXPECT_EQ(total(fromSource), 0);

    // A count far beyond the item array is capped, so the total equals kTileCapacity.
    ws.mtilelib.Count = 1 << 20;
    TileLibColorHistogram(hist, ws.mtilelib);
    EXPECT_EQ(total(hist), kTileCapacity);
}

TEST_F(ColorCharts, AllRedProjectShowsOneBigDotAtAngleZero)
{
    allCells(255, 0, 0);
    ProjectColorHistogram(hist, ws.mproject);
    const TAlphaColor dotColor = hsv(0, 99, 99);

    QImage three;
    DrawColorWheel(three, hist, kChartThreeWheels);
    ASSERT_EQ(three.size(), QSize(1080, 360));
    const QPointF left(180, 180), middle(540, 180), right(900, 180);
    // (340, 180) is the left centre (180, 180) moved 160 px at angle 0. Saturation band 2 sits at
    // distance 160 and value band 2 is drawn on the left wheel.
    EXPECT_TRUE(Near(three.pixel(340, 180), dotColor, 3)) << "value band 2 on the leftmost wheel at 160";
    EXPECT_TRUE(Near(three.pixel(340, 187), dotColor, 3)) << "a big dot (radius 9)";
    for (QPointF c : {left, middle, right})
        for (int j = 0; j < 60; ++j)
            for (double d : {120.0, 140.0, 160.0}) {
                // The one position where the red dot is expected is skipped. Every other bucket at
                // 120, 140 and 160 on all three wheels must stay white.
                if (c == left && j == 0 && d == 160.0) continue;
                const QPoint p = onWheel(c, j, d);
                ASSERT_TRUE(IsWhite(three.pixel(p))) << "no other dot: " << p.x() << ", " << p.y();
            }

    QImage one;
    DrawColorWheel(one, hist, kChartHueWheel);
    ASSERT_EQ(one.size(), QSize(360, 360));
    EXPECT_TRUE(Near(one.pixel(340, 180), dotColor, 3)) << "right of the centre";
    EXPECT_TRUE(Near(one.pixel(340, 172), dotColor, 3));
    for (int j = 1; j < 60; ++j)
        ASSERT_TRUE(IsWhite(one.pixel(onWheel(QPointF(180, 180), j, 160)))) << j;
}

TEST_F(ColorCharts, GreyCellsShowOnTheInnerRingOfTheirValueBand)
{
    allCells(128, 128, 128);
    ProjectColorHistogram(hist, ws.mproject);
    QImage three;
    DrawColorWheel(three, hist, kChartThreeWheels);
    // Grey has saturation band 0 and value band 1, so its dot is on the middle wheel at the inner
    // distance 120. The same distance on the other two wheels, and distance 140 on the middle one,
    // stay empty.
    EXPECT_TRUE(Near(three.pixel(540 + 120, 180), hsv(0, 33, 66), 3)) << "middle wheel, distance 120, angle 0";
    EXPECT_TRUE(IsWhite(three.pixel(180 + 120, 180)));
    EXPECT_TRUE(IsWhite(three.pixel(900 + 120, 180)));
    EXPECT_TRUE(IsWhite(three.pixel(540 + 140, 180)));
}

TEST_F(ColorCharts, HuesRunClockwiseFromTheRight)
{
    allCells(100, 200, 0); // hue 90, bright and saturated
    ProjectColorHistogram(hist, ws.mproject);
    QImage three;
    DrawColorWheel(three, hist, kChartThreeWheels);
    // Hue 90 is bucket 15, at 90 degrees clockwise, which puts the dot below the centre. The point
    // above the centre must stay white.
    EXPECT_TRUE(Near(three.pixel(180, 340), hsv(90, 99, 99), 3)) << "below the centre";
    EXPECT_TRUE(IsWhite(three.pixel(180, 20)));
    QImage one;
    DrawColorWheel(one, hist, kChartHueWheel);
    EXPECT_TRUE(Near(one.pixel(180, 340), hsv(90, 99, 99), 3));
    EXPECT_TRUE(IsWhite(one.pixel(180, 20)));
}

TEST_F(ColorCharts, EmptyLibraryDrawsOnlyCirclesAndReferenceDots)
{
    TileLibColorHistogram(hist, ws.mtilelib);
    QImage three;
    DrawColorWheel(three, hist, kChartThreeWheels);
    for (QPointF c : {QPointF(180, 180), QPointF(540, 180), QPointF(900, 180)}) {
        for (int j = 0; j < 60; ++j) {
            SCOPED_TRACE(j);
            // Reference dots sit at distance 175 in the full colour of each bucket's hue, j * 6
            // degrees, even when nothing was counted.
            EXPECT_TRUE(Near(three.pixel(onWheel(c, j, 175)), hsv(j * 6, 99, 99), 3)) << "reference dot";
            for (double d : {120.0, 140.0, 160.0})
                EXPECT_TRUE(IsWhite(three.pixel(onWheel(c, j, d))));
        }
        // The outline circles cross the vertical through the centre; the lower half of a
        // wheel has no reference dot there.
        for (int radius : {150, 130, 110})
            EXPECT_TRUE(IsLine(three.pixel(QPointF(c.x(), c.y() + radius - 0.5).toPoint()))) << radius;
        EXPECT_TRUE(IsWhite(three.pixel(QPointF(c.x(), c.y() + 100).toPoint())));
        EXPECT_TRUE(IsWhite(three.pixel(c.toPoint())));
    }
    // Radius 180 touches the top and bottom edges.
    EXPECT_TRUE(IsLine(three.pixel(180, 0)));
    EXPECT_TRUE(IsLine(three.pixel(540, 359)));

    QImage one;
    DrawColorWheel(one, hist, kChartHueWheel);
    for (int j = 0; j < 60; ++j) {
        EXPECT_TRUE(Near(one.pixel(onWheel(QPointF(180, 180), j, 175)), hsv(j * 6, 99, 99), 3)) << j;
        EXPECT_TRUE(IsWhite(one.pixel(onWheel(QPointF(180, 180), j, 160)))) << j;
    }
    EXPECT_TRUE(IsLine(one.pixel(180, 180 + 150)));
}

TEST_F(ColorCharts, OtherKindsLeaveTheBitmapAlone)
{
    allCells(255, 0, 0);
    ProjectColorHistogram(hist, ws.mproject);
    // Any kind other than the two chart kinds must leave the image's size and every pixel
    // unchanged.
    for (int kind : {0, 15, 30}) {
        QImage img(5, 5, QImage::Format_ARGB32);
        img.fill(0xFF0000FF);
        DrawColorWheel(img, hist, kind);
        EXPECT_EQ(img.size(), QSize(5, 5));
        EXPECT_EQ(img.pixel(2, 2), 0xFF0000FFu);
    }
}

/*
 * Tests for Cell_ReadColorFromMI_2017 and AddonCell_ReadColorFromMI_2017, which fill each cell's
 * ICinfo from the workspace's fullSizeImage. The CellColour fixture gives each test a fresh
 * Workspace. useImage sets the grid, the enhancement factor, the image and mainImageScale before a
 * test calls the reader. The tests then check the whole-cell colour ci1, the quadrants ci4 and the
 * 8 x 8 sub-colours ci64. The thread test repeats one reading at several thread counts and
 * requires byte-equal results.
 */
#include "imaging/color_convert.h"

#include "tests/engine/search_fixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Fills a premultiplied ARGB image; an alpha of FF leaves every channel as given, so the stored
// pixels equal the colour passed in.
QImage solid(int w, int h, TAlphaColor color)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    return img;
}

struct Rgb {
    int r, g, b;
};
// Drops alpha so that cases compare only the three colour channels.
Rgb rgbaOf(const TColorInfo15& e)
{
    return Rgb{e.rgba.r, e.rgba.g, e.rgba.b};
}

// The stored fields of a whole-cell colour agree with its rgba channels.
void expectComplete(const TColorInfo15& e)
{
    // The reference is zeroed first so that padding or fields CompleteColorInfo leaves unset
    // cannot make the byte compare of Lab fail.
    TColorInfo15 ref;
    std::memset(&ref, 0, sizeof ref);
    CompleteColorInfo(ref, e.rgba.r, e.rgba.g, e.rgba.b);
    EXPECT_EQ(e.rgb, ref.rgb);
    EXPECT_EQ(e.rgba.a, 255);
    EXPECT_EQ(std::memcmp(&e.Lab, &ref.Lab, sizeof ref.Lab), 0);
}

class CellColour : public testing::Test {
protected:
    // ws must be declared before prj, because prj is a reference into ws->mproject and members
    // initialise in declaration order.
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    TMosaicProject& prj = ws->mproject;

    // A 4 x 3 grid of 20-pixel cells over an 80 x 60 canvas read from a 40 x 30 image.
    void useImage(const QImage& image, double enhance)
    {
        SetUpGrid(prj, 4, 3, 20);
        prj.cfg.SrcColorEnhance = enhance;
        ws->fullSizeImage = image;
        // A scale of 0.5 maps the 80 x 60 canvas onto the 40 x 30 image, so a 20-pixel cell reads
        // a 10 x 10 block.
        ws->mainImageScale = 0.5;
    }
};

TEST_F(CellColour, AUniformImageGivesEveryCellItsColourOrOneBelow)
{
    // 0xFFC86432 is opaque (200, 100, 50).
    useImage(solid(40, 30, 0xFFC86432), 1.0);
    prj.Cell_ReadColorFromMI_2017();
    const TColorInfo15 first = prj.Cells[0][0].ICinfo.ci1;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            const TColorInfo15& c = prj.Cells[y][x].ICinfo.ci1;
            // Every cell must match the first byte for byte; the ranges allow rounding to give,
            // for example, 199 instead of 200.
            EXPECT_EQ(std::memcmp(&c, &first, sizeof c), 0);
            EXPECT_GE(c.rgba.r, 199);
            EXPECT_LE(c.rgba.r, 200);
            EXPECT_GE(c.rgba.g, 99);
            EXPECT_LE(c.rgba.g, 100);
            EXPECT_GE(c.rgba.b, 49);
            EXPECT_LE(c.rgba.b, 50);
            expectComplete(c);
        }
}

TEST_F(CellColour, GreyAndPureColoursDoNotMoveUnderAnyEnhancement)
{
    struct Case {
        const char* name;
        TAlphaColor color;
        Rgb expected;
    };
    const Case cases[] = {
        {"grey", 0xFF808080, {128, 128, 128}},
        {"pure red", 0xFFFF0000, {255, 0, 0}},
        {"pure blue", 0xFF0000FF, {0, 0, 255}},
        {"white", 0xFFFFFFFF, {255, 255, 255}},
    };
    for (const Case& c : cases)
        for (double enhance : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " x" << enhance);
            useImage(solid(40, 30, c.color), enhance);
            prj.Cell_ReadColorFromMI_2017();
            // Cell (2, 1) and sub-colour 27 are arbitrary interior samples; under a uniform image
            // any cell and sub-colour would do.
            const TimgColorInfo& info = prj.Cells[1][2].ICinfo;
            const Rgb got = rgbaOf(info.ci1);
            EXPECT_EQ(got.r, c.expected.r);
            EXPECT_EQ(got.g, c.expected.g);
            EXPECT_EQ(got.b, c.expected.b);
            const Rgb sub = rgbaOf(info.ci64[27]);
            EXPECT_EQ(sub.r, c.expected.r);
            EXPECT_EQ(sub.g, c.expected.g);
            EXPECT_EQ(sub.b, c.expected.b);
        }
}

TEST_F(CellColour, BoostsTheSubColoursAndTheWholeColourButNotTheQuadrants)
{
    useImage(solid(40, 30, 0xFFC86432), 2.0);
    // hsl is preset so that the test can see the reading leave its h and l as they were.
    prj.Cells[0][0].ICinfo.ci1.hsl = THSL{1, 2, 3};
    prj.Cell_ReadColorFromMI_2017();
    const TimgColorInfo& info = prj.Cells[0][0].ICinfo;

    // (200, 100, 50) has saturation 75 %; doubled it is capped at 100 %, which sends the
    // smallest channel to 0.
    double H, S, V;
    // The expected boosted channels come from the same HSV round trip, with S raised to the 100 %
    // cap.
    RGBToHSV(200, 100, 50, H, S, V);
    int r, g, b, gray;
    HSVToRGB(H, 100.0, V, r, g, b, gray);
    ASSERT_EQ(b, 0);
    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(info.ci64[k].rgba.r, r);
        EXPECT_EQ(info.ci64[k].rgba.g, g);
        EXPECT_EQ(info.ci64[k].rgba.b, 0);
        EXPECT_EQ(info.ci64[k].rgba.a, 255);
        // rgb and Lab of the sub-colours stay as measured.
        EXPECT_EQ(info.ci64[k].rgb, 0xFFC86432u);
        EXPECT_EQ(info.ci64[k].Lab.X, 74);
        EXPECT_EQ(info.ci64[k].Lab.Z, 32);
    }
    EXPECT_EQ(info.ci1.rgba.r, r);
    EXPECT_EQ(info.ci1.rgba.g, g);
    EXPECT_EQ(info.ci1.rgba.b, 0);
    expectComplete(info.ci1);
    EXPECT_EQ(info.ci1.hsl.h, 1);
    EXPECT_EQ(info.ci1.hsl.l, 3);
    // Quadrants keep the measured colour: rgb unchanged and blue still 50, not 0.
    for (const TColorInfo15& q : info.ci4) {
        EXPECT_EQ(q.rgb, 0xFFC86432u);
        EXPECT_EQ(q.rgba.b, 50);
    }
}

// At scale 1.0 the single 8-pixel cell reads image columns 0 to 7, with columns 4 to 7 white. ci1
// is 255 * 212 / 424 = 127.5, which is expected as 127. Black and white carry no saturation, so
// 1.5 does not change them. The top-left quadrant is black and the top-right one is white.
TEST_F(CellColour, TheWholeColourIsTheCentreWeightedMeanOfTheBoostedGrid)
{
    // Left half black, right half white, one to one: 212 of the 424 weight units are white.
    QImage image = solid(16, 8, 0xFF000000);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image.setPixel(x, y, 0xFFFFFFFF);
    SetUpGrid(prj, 1, 1, 8);
    prj.cfg.SrcColorEnhance = 1.5;
    ws->fullSizeImage = image;
    ws->mainImageScale = 1.0;
    prj.Cell_ReadColorFromMI_2017();
    const TimgColorInfo& info = prj.Cells[0][0].ICinfo;
    EXPECT_EQ(info.ci1.rgba.r, 127);
    EXPECT_EQ(info.ci4[0].rgba.r, 0);
    EXPECT_EQ(info.ci4[1].rgba.r, 255);
}

// Column 1 covers canvas x 20 to 40, which is image x 10 to 20 (red). Column 2 covers canvas x 40
// to 60, which is image x 20 to 30 (blue).
TEST_F(CellColour, ScalesTheCellRectangleIntoTheImage)
{
    // Canvas 80 wide, image 40 wide: the left cells read red, the right ones blue.
    QImage image = solid(40, 30, 0xFFFF0000);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, 0xFF0000FF);
    useImage(image, 1.0);
    prj.Cell_ReadColorFromMI_2017();
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(prj.Cells[y][1].ICinfo.ci1.rgba.r, 255);
        EXPECT_EQ(prj.Cells[y][1].ICinfo.ci1.rgba.b, 0);
        EXPECT_EQ(prj.Cells[y][2].ICinfo.ci1.rgba.r, 0);
        EXPECT_EQ(prj.Cells[y][2].ICinfo.ci1.rgba.b, 255);
    }
}

TEST_F(CellColour, CellsPartlyOutsideAreMeasuredOverTheirInsideAndCellsOutsideAreBlack)
{
    struct Case {
        const char* name;
        TRectF rect; // canvas pixels, image = canvas / 2
        int expected;
    };
    // For example, "right edge" spans canvas x 60 to 100, which is image x 30 to 50. Only x 30 to
    // 40 lies inside, and it is white, so 255 is expected. A rectangle with nothing inside,
    // including zero width, is expected to read 0.
    const Case cases[] = {
        {"right edge", {60, 20, 100, 40}, 255},       {"bottom edge", {20, 40, 40, 90}, 255},
        {"top-left corner", {-30, -30, 10, 10}, 255}, {"wholly right", {200, 0, 240, 20}, 0},
        {"wholly below", {0, 200, 20, 220}, 0},       {"zero width", {10, 10, 10, 30}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useImage(solid(40, 30, 0xFFFFFFFF), 1.0);
        prj.Cells[0][0].CellRect = c.rect;
        prj.Cell_ReadColorFromMI_2017();
        const TimgColorInfo& info = prj.Cells[0][0].ICinfo;
        EXPECT_EQ(info.ci1.rgba.r, c.expected);
        EXPECT_EQ(info.ci1.rgba.g, c.expected);
        EXPECT_EQ(info.ci4[3].rgba.b, c.expected);
        // For a cell with nothing inside, the sub-colours are checked too: their rgb must be 0.
        if (c.expected == 0) {
            EXPECT_EQ(info.ci64[20].rgb, 0u);
        }
    }
}

TEST_F(CellColour, GridAndAddOnReadingsVisitOnlyTheirOwnCells)
{
    // The marker is a recognisable ICinfo. A cell that keeps it byte for byte was not visited by
    // the reader.
    const TimgColorInfo marker = UniformInfo(1, 2, 3);
    SetUpAddons(prj, 3);
    for (int i = 0; i < 4; ++i)
        prj.AddonTiles[i].ICinfo = marker;
    prj.Cells[0][0].ICinfo = marker;
    prj.cfg.SrcColorEnhance = 1.0;
    ws->fullSizeImage = solid(40, 30, 0xFFFFFFFF);
    ws->mainImageScale = 1.0;

    prj.Cell_ReadColorFromMI_2017(); // Vcc = Hcc = 0
    EXPECT_EQ(std::memcmp(&prj.Cells[0][0].ICinfo, &marker, sizeof marker), 0);
    EXPECT_EQ(std::memcmp(&prj.AddonTiles[0].ICinfo, &marker, sizeof marker), 0);

    prj.AddonCell_ReadColorFromMI_2017();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(prj.AddonTiles[i].ICinfo.ci1.rgba.r, 255) << i;
    EXPECT_EQ(std::memcmp(&prj.AddonTiles[3].ICinfo, &marker, sizeof marker), 0);
    EXPECT_EQ(std::memcmp(&prj.Cells[0][0].ICinfo, &marker, sizeof marker), 0);
}

} // namespace

namespace {

// The rows shared out over threads give every cell the bytes the plain loop gives.
TEST(CellColourThreads, EveryThreadCountReadsThePlainColours)
{
    struct Case {
        const char* name;
        int cols, rows;
        float side;
        double enhance;
        int imageW, imageH; // fullSizeImage; the canvas is twice its size
    };
    const Case cases[] = {
        {"one row of many cells", 100, 1, 8, 1.0, 400, 4},
        {"48 x 48 cells", 48, 48, 10, 1.3, 240, 240},
        {"100 x 100 cells, strong enhance", 100, 100, 6, 2.0, 300, 300},
        {"more columns than rows, grid over the edge", 90, 7, 12, 1.0, 500, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.imageW, c.imageH, QImage::Format_ARGB32_Premultiplied);
        // A fixed-seed linear congruential generator puts deterministic noise in blue, over red
        // and green gradients across the image. This gives every run identical input.
        std::uint32_t state = 12345;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                image.setPixel(x, y, 0xFF000000u | ((x * 255 / c.imageW) << 16) | ((y * 255 / c.imageH) << 8) |
                                         (state >> 24));
            }
        std::vector<std::vector<TimgColorInfo>> results;
        // The single-thread run is stored first and becomes the reference, results[0], for the
        // other thread counts.
        for (const int threads : {1, 2, 3, 0}) {
            auto ws = std::make_unique<Workspace>();
            TMosaicProject& prj = ws->mproject;
            SetUpGrid(prj, c.cols, c.rows, c.side);
            prj.cfg.SrcColorEnhance = c.enhance;
            ws->fullSizeImage = image;
            ws->mainImageScale = 0.5;
            // The second argument is the thread count; the first is passed as null.
            prj.Cell_ReadColorFromMI_2017(nullptr, threads);
            std::vector<TimgColorInfo> cells;
            for (int y = 0; y < c.rows; ++y)
                for (int x = 0; x < c.cols; ++x)
                    cells.push_back(prj.Cells[y][x].ICinfo);
            results.push_back(std::move(cells));
        }
        // Without distinct cells, equal results would not show that each row went to the right
        // cell.
        ASSERT_NE(results[0].front().ci1.rgb, results[0].back().ci1.rgb); // the cells differ
        for (std::size_t k = 1; k < results.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "run " << k);
            ASSERT_EQ(results[k].size(), results[0].size());
            // The whole result vectors are compared as raw bytes, so every field and all padding
            // must match the single-thread run.
            EXPECT_EQ(std::memcmp(results[k].data(), results[0].data(), results[0].size() * sizeof(TimgColorInfo)), 0);
        }
    }
}

} // namespace

/*
 * Checks the mosaic drawing entry points on small projects built by the final-render fixtures.
 * Draw_MosaicToView sizes its image from three things: the project's full size, the given scale
 * and the workspace's screenScale. Draw_MosaicToBitmap reshapes a caller's bitmap to the aspect of
 * the project's pixel size and returns the fitting scale. Draw_MosaicToImage does the same for a
 * control's logical size on a high-density display. Modes 50 and kDrawFinal start from the
 * options' background, while mode 10 starts a view from white and a bitmap from light blue.
 */
#include "render/mosaic_views.h"

#include "render/final_mosaic.h"
#include "render/working_views.h"
#include "tests/render/final_render_fixtures.h"

using namespace final_render_test;

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000;
// Background given to PlainOptions in most tests; a pixel of this colour shows where no tile was
// drawn.
constexpr TAlphaColor kGroutGrey = 0xFF445566;

class MosaicViews : public testing::Test {
protected:
    // Fresh for each test, so settings made by one test never reach the next.
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    // Holds the tile libraries the tests create; it is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(MosaicViews, AViewIsSizedByScaleAndScreenScale)
{
    TprojectCFG& cfg = ws->mproject.cfg;
    // A full size of 1000 x 800 at scale 0.5 is 500 x 400 logical units, and the screen scale of 2
    // doubles that to 1000 x 800 device pixels.
    cfg.FullWidthF = 1000;
    cfg.FullHeightF = 800;
    ws->screenScale = 2;
    PlainOptions(*ws, kGroutGrey);
    QImage view;
    const Status st = Draw_MosaicToView(*ws, 50, view, 0.5, nullptr);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(view.size(), QSize(1000, 800));
    EXPECT_EQ(view.devicePixelRatio(), 2.0);
    EXPECT_EQ(view.deviceIndependentSize(), QSizeF(500, 400));
    EXPECT_EQ(MosaicViewSize(*ws, 0.5), QSize(500, 400));
    // The last device pixel is still background, so the background covers the whole device-pixel
    // image and not only its logical top-left part.
    EXPECT_EQ(Hex(PixelAt(view, 999, 799)), Hex(kGroutGrey));
}

TEST_F(MosaicViews, OtherModesStartFromWhite)
{
    TprojectCFG& cfg = ws->mproject.cfg;
    cfg.FullWidthF = 30;
    cfg.FullHeightF = 20;
    PlainOptions(*ws, kGroutGrey);
    QImage view;
    ASSERT_TRUE(Draw_MosaicToView(*ws, 10, view, 1.0, nullptr).ok());
    EXPECT_EQ(view.size(), QSize(30, 20));
    // Mode 10 starts from white; at the default screen scale the view is the full size times 1.0,
    // 30 x 20.
    EXPECT_EQ(Hex(PixelAt(view, 0, 0)), Hex(0xFFFFFFFF));
}

// The final view on a plain background is that background in every pixel, whatever its
// alpha and whatever the memory of the new bitmap held before (it is not drawn over white
// first, the background replaces every pixel).
TEST_F(MosaicViews, AFinalViewOnAPlainBackgroundIsThatBackgroundEverywhere)
{
    struct Case {
        const char* name;
        TAlphaColor background;
    };
    const Case cases[] = {
        {"opaque", kGroutGrey},
        {"half transparent", 0x80336699},
        {"transparent", 0x00000000},
    };
    TprojectCFG& cfg = ws->mproject.cfg;
    cfg.FullWidthF = 64;
    cfg.FullHeightF = 48;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainOptions(*ws, c.background);
        {
            // Freed just before, so that the view's new bitmap is likely to get this memory.
            QImage garbage(64, 48, QImage::Format_ARGB32_Premultiplied);
            garbage.fill(0xFF12AB34);
        }
        QImage view;
        ASSERT_TRUE(Draw_MosaicToView(*ws, kDrawFinal, view, 1.0, nullptr).ok());
        ASSERT_EQ(view.size(), QSize(64, 48));
        ASSERT_EQ(view.format(), QImage::Format_ARGB32_Premultiplied);
        int other = 0;
        for (int y = 0; y < view.height(); ++y)
            for (int x = 0; x < view.width(); ++x)
                other += reinterpret_cast<const QRgb*>(view.constScanLine(y))[x] != qPremultiply(c.background);
        EXPECT_EQ(other, 0);
    }
}

TEST_F(MosaicViews, TheViewDrawsTheMosaicAtItsScaleInLogicalUnits)
{
    // 2 x 1 cells of 20 at scale 2 on a display of scale 2: the second cell covers
    // logical 40..80, pixels 80..160.
    MakeGridProject(*ws, 2, 1, 20);
    FixtureLibraryOptions o;
    o.widthPx = o.heightPx = 20;
    ASSERT_TRUE(UseLibrary(*ws, dir.filePath(QStringLiteral("lib")), {Tile("red.png", kRed)}, o));
    PlainOptions(*ws, kGroutGrey);
    SetCellTile(*ws, 1, 0, 0);
    ws->screenScale = 2;
    QImage view;
    ASSERT_TRUE(Draw_MosaicToView(*ws, 50, view, 2.0, nullptr).ok());
    // A full size of 40 x 20, times scale 2, times screen scale 2, gives 160 x 80 pixels.
    ASSERT_EQ(view.size(), QSize(160, 80));
    // Pixel 40 is logical 20, mosaic unit 10, which lies inside the first cell, and that cell has
    // no tile.
    EXPECT_EQ(Hex(PixelAt(view, 40, 40)), Hex(kGroutGrey));
    EXPECT_TRUE(Near(PixelAt(view, 120, 40), kRed)) << Hex(PixelAt(view, 120, 40));
    // Pixel 82 is logical 41, mosaic unit 20.5, just past the second cell's left edge, so the tile
    // starts where its cell starts.
    EXPECT_TRUE(Near(PixelAt(view, 82, 2), kRed)) << Hex(PixelAt(view, 82, 2));
}

TEST_F(MosaicViews, AProjectWithoutSizeGivesAnEmptyView)
{
    // A non-null image goes in, which shows that the call nulls it and still reports success when
    // the project has no size.
    QImage view(10, 10, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(Draw_MosaicToView(*ws, 50, view, 1.0, nullptr).ok());
    EXPECT_TRUE(view.isNull());
}

TEST_F(MosaicViews, AnOversizedViewIsRefused)
{
    // A width of 1e9 units at scale 1 is more than the call accepts, so it returns an error that
    // names the limit.
    ws->mproject.cfg.FullWidthF = 1e9;
    ws->mproject.cfg.FullHeightF = 10;
    QImage view;
    const Status st = Draw_MosaicToView(*ws, 50, view, 1.0, nullptr);
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("at most"))) << st.error().toStdString();
}

TEST_F(MosaicViews, ABitmapIsFittedToTheProjectsPixelSize)
{
    struct Case {
        const char* name;
        double widthPx, heightPx;
        QSize bitmap, fitted;
        double scale;
    };
    // The scale is the smaller of bitmap width over WidthPx and bitmap height over HeightPx. Wide:
    // min(1000 / 4000, 1000 / 2000) = 0.25, giving 1000 x 500. Tall: min(300 / 6000, 1000 / 8000)
    // = 0.05, giving 300 x 400. Scaled up: min(400 / 100, 400 / 50) = 4, giving 400 x 200.
    const Case cases[] = {
        {.name = "wide",
         .widthPx = 4000,
         .heightPx = 2000,
         .bitmap = QSize(1000, 1000),
         .fitted = QSize(1000, 500),
         .scale = 0.25},
        {.name = "tall",
         .widthPx = 6000,
         .heightPx = 8000,
         .bitmap = QSize(300, 1000),
         .fitted = QSize(300, 400),
         .scale = 0.05},
        {.name = "scaled up",
         .widthPx = 100,
         .heightPx = 50,
         .bitmap = QSize(400, 400),
         .fitted = QSize(400, 200),
         .scale = 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TprojectCFG& cfg = ws->mproject.cfg;
        cfg.WidthPx = c.widthPx;
        cfg.HeightPx = c.heightPx;
        // FullWidthF is half of WidthPx, so the expected scales show the bitmap is fitted to the
        // pixel size and not to the full size.
        cfg.FullWidthF = c.widthPx / 2;
        cfg.FullHeightF = c.heightPx / 2;
        PlainOptions(*ws, kGroutGrey);
        QImage bitmap(c.bitmap, QImage::Format_ARGB32_Premultiplied);
        const Result<double> scale = Draw_MosaicToBitmap(*ws, 50, bitmap, nullptr);
        ASSERT_TRUE(scale.ok()) << scale.error().toStdString();
        EXPECT_DOUBLE_EQ(*scale, c.scale);
        EXPECT_EQ(bitmap.size(), c.fitted);
        EXPECT_EQ(Hex(PixelAt(bitmap, c.fitted.width() - 1, c.fitted.height() - 1)), Hex(kGroutGrey))
            << "the background covers the fitted bitmap";
    }
}

TEST_F(MosaicViews, TheMosaicFillsTheFittedBitmap)
{
    // 2 x 2 cells of 20 on a working canvas of 160 pixels (CanvasScale 4) fitted into 100
    // pixels: the bottom-right cell covers the bitmap's bottom-right quarter.
    MakeGridProject(*ws, 2, 2, 20);
    TprojectCFG& cfg = ws->mproject.cfg;
    cfg.PreviewBMPsize = 160;
    ws->mproject.MainSize_Update();
    // PreviewBMPsize 160 over the 40-unit full size gives CanvasScale 4; fitting 160 into 100
    // gives the 0.625 checked below.
    ASSERT_DOUBLE_EQ(cfg.CanvasScale, 4.0);
    FixtureLibraryOptions o;
    o.widthPx = o.heightPx = 20;
    ASSERT_TRUE(UseLibrary(*ws, dir.filePath(QStringLiteral("lib")), {Tile("red.png", kRed)}, o));
    PlainOptions(*ws, kGroutGrey);
    SetCellTile(*ws, 1, 1, 0);
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    const Result<double> scale = Draw_MosaicToBitmap(*ws, 50, bitmap, nullptr);
    ASSERT_TRUE(scale.ok()) << scale.error().toStdString();
    EXPECT_DOUBLE_EQ(*scale, 100.0 / 160);
    ASSERT_EQ(bitmap.size(), QSize(100, 100));
    EXPECT_TRUE(Near(PixelAt(bitmap, 95, 95), kRed)) << Hex(PixelAt(bitmap, 95, 95));
    EXPECT_TRUE(Near(PixelAt(bitmap, 55, 55), kRed)) << Hex(PixelAt(bitmap, 55, 55));
    // Pixel 45 lies left of and above the red cell's start at 50, so it keeps the background.
    EXPECT_EQ(Hex(PixelAt(bitmap, 45, 45)), Hex(kGroutGrey));
}

TEST_F(MosaicViews, AWorkingViewFillsTheFittedBitmap)
{
    // Mode 10 of 2 x 2 cells of 20 (working canvas 160, CanvasScale 4) into 100 pixels:
    // each cell's measured colour covers a quarter of the bitmap, as at scale 100 / 40.
    MakeGridProject(*ws, 2, 2, 20);
    ws->mproject.cfg.PreviewBMPsize = 160;
    ws->mproject.MainSize_Update();
    // Each cell gets a distinct colour, so a quadrant drawn in the wrong place shows.
    const TAlphaColor colours[2][2] = {{0xFF102030, 0xFF405060}, {0xFF708090, 0xFFA0B0C0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            ws->mproject.Cells[y][x].ICinfo.ci1.rgb = colours[y][x];
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    const Result<double> scale = Draw_MosaicToBitmap(*ws, 10, bitmap, nullptr);
    ASSERT_TRUE(scale.ok()) << scale.error().toStdString();
    ASSERT_EQ(bitmap.size(), QSize(100, 100));
    // Pixel 25 + 50 x is the centre of each 50-pixel quadrant, away from cell edges.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(Near(PixelAt(bitmap, 25 + 50 * x, 25 + 50 * y), colours[y][x]))
                << x << "," << y << ": " << Hex(PixelAt(bitmap, 25 + 50 * x, 25 + 50 * y));
}

TEST_F(MosaicViews, ABitmapOfAnotherModeIsClearedLightBlue)
{
    TprojectCFG& cfg = ws->mproject.cfg;
    cfg.WidthPx = 400;
    cfg.HeightPx = 200;
    cfg.FullWidthF = 40;
    cfg.FullHeightF = 20;
    // With no PlainOptions and no cells, mode 10 draws nothing over its clear colour.
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    const Result<double> scale = Draw_MosaicToBitmap(*ws, 10, bitmap, nullptr);
    ASSERT_TRUE(scale.ok());
    // min(100 / 400, 100 / 200) = 0.25, so the 100 x 100 bitmap becomes 100 x 50.
    EXPECT_DOUBLE_EQ(*scale, 0.25);
    EXPECT_EQ(bitmap.size(), QSize(100, 50));
    EXPECT_EQ(Hex(PixelAt(bitmap, 0, 0)), Hex(0xFF66CCFF));
}

TEST_F(MosaicViews, AnImageIsMadeAtTheControlsSizeOnTheDisplay)
{
    TprojectCFG& cfg = ws->mproject.cfg;
    cfg.WidthPx = 4000;
    cfg.HeightPx = 2000;
    cfg.FullWidthF = 400;
    cfg.FullHeightF = 200;
    ws->screenScale = 2;
    PlainOptions(*ws, kGroutGrey);
    QImage image;
    const Result<double> scale = Draw_MosaicToImage(*ws, 50, image, QSize(300, 300), nullptr);
    ASSERT_TRUE(scale.ok()) << scale.error().toStdString();
    // The scale is min(300 / 4000, 300 / 2000) = 0.075 and is measured in logical units; the
    // screen scale of 2 only doubles the device pixels, so 300 x 150 logical becomes 600 x 300.
    EXPECT_DOUBLE_EQ(*scale, 300.0 / 4000);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(300, 150));
    EXPECT_EQ(image.size(), QSize(600, 300));
}

} // namespace

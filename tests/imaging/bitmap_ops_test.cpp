/*
 * Tests the bitmap operations in imaging/bitmap_ops.h on small Qt pictures. Each test builds
 * inputs with the helpers below, runs one operation and probes chosen pixels. Inputs are
 * premultiplied ARGB32, the format several tests also require of the results. Probes read
 * straight, unpremultiplied colours and compare them channel by channel within a tolerance. Case
 * tables run under SCOPED_TRACE, so a failure names its case, and tests that draw on a Canvas also
 * check whether a scene is left open afterwards.
 */
#include "imaging/bitmap_ops.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// QColor::fromRgba reads the colour as straight ARGB, so a fill such as 0x80FF0000 is stored with
// red premultiplied to about half.
QImage solid(int w, int h, QRgb straight)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromRgba(straight));
    return img;
}

// A picture whose pixel (x, y) is colourOf(x, y), straight ARGB.
QImage painted(int w, int h, const std::function<QRgb(int, int)>& colourOf)
{
    // Pixels are set in straight ARGB32 and converted afterwards, so colourOf may return
    // unpremultiplied colours even when alpha is below 255.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colourOf(x, y));
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// pixelColor unpremultiplies, so this reads the straight colour whatever the picture's format.
QRgb straightAt(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y).rgba();
}

::testing::AssertionResult colourNear(const QImage& img, int x, int y, QRgb expected, int tolerance = 0)
{
    // Every channel, alpha included, may differ by at most tolerance; with the default of 0 the
    // match must be exact.
    const QRgb got = straightAt(img, x, y);
    const int d[] = {qRed(got) - qRed(expected), qGreen(got) - qGreen(expected), qBlue(got) - qBlue(expected),
                     qAlpha(got) - qAlpha(expected)};
    // The first channel beyond tolerance fails the check and prints both colours in hex.
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is " << std::hex << got << ", expected " << expected;
    return ::testing::AssertionSuccess();
}

// Area averaging of a uniform region may round one unit off; a misplaced source
// rectangle costs a third of a channel or more in these tests.
constexpr int kAveraging = 1;

// Opaque straight colours in 0xAARRGGBB form, used both as fills and as expected values.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Value-initialised, so every other field is zero; only ci1.rgb carries the colour the shift tests
// read.
TimgColorInfo infoWithColour(TAlphaColor rgb)
{
    TimgColorInfo info{};
    info.ci1.rgb = rgb;
    return info;
}

} // namespace

// Bands: red outside the expected source rectangle, green and blue halves inside it. A
// rectangle off by one source pixel brings red into the outermost target pixels.
TEST(ResizeFill, ShowsTheLargestCentredPartWithTheTargetProportions)
{
    // The largest centred square of a 400x300 picture spans columns 50..349. The 50 red columns on
    // each side fall outside it, and green 50..199 and blue 200..349 are each half of the 300 kept
    // columns.
    auto landscapeBands = [](int x, int) { return x < 50 ? kRed : x < 200 ? kGreen : x < 350 ? kBlue : kRed; };
    // The same bands in rows, for the 300x400 portrait, whose centred square spans rows 50..349.
    auto portraitBands = [](int, int y) { return y < 50 ? kRed : y < 200 ? kGreen : y < 350 ? kBlue : kRed; };
    struct Case {
        const char* name;
        int w, h;
        std::function<QRgb(int, int)> colourOf;
        int W, H;
        bool bandsAcross; // true: green left, blue right; false: green top, blue bottom
    };
    // 300 kept source pixels become 100 or 200 target pixels, a reduction by 3 and by 1.5.
    const Case cases[] = {
        {"400x300 to 100x100, area-averaged", 400, 300, landscapeBands, 100, 100, true},
        {"400x300 to 200x200, interpolated", 400, 300, landscapeBands, 200, 200, true},
        {"300x400 to 100x100, area-averaged", 300, 400, portraitBands, 100, 100, false},
        {"300x400 to 200x200, interpolated", 300, 400, portraitBands, 200, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = ResizeFill(painted(c.w, c.h, c.colourOf), c.W, c.H);
        ASSERT_EQ(out.size(), QSize(c.W, c.H));
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        // Half the target side divides green from blue. Probes stay 3 pixels clear of the divide,
        // where averaging mixes both colours, and include the outermost two pixels, where a
        // misplaced rectangle would bring in red.
        const int half = c.W / 2;
        // Every seventh row (or column) across the other axis is probed.
        for (int i = 0; i < c.H; i += 7) {
            for (int along : {0, 1, half - 3, half + 3, c.W - 2, c.W - 1}) {
                const QRgb expected = along < half ? kGreen : kBlue;
                // along runs across the bands and i picks the row or column, so portrait cases
                // swap x and y.
                const int x = c.bandsAcross ? along : i;
                const int y = c.bandsAcross ? i : along;
                EXPECT_TRUE(colourNear(out, x, y, expected, kAveraging));
            }
        }
    }
}

TEST(ResizeFill, APictureWithTheTargetProportionsIsScaledWhole)
{
    // An 8-pixel red frame: every border pixel of a 4x reduction is red only if nothing
    // was cut.
    const QImage src =
        painted(400, 300, [](int x, int y) { return (x < 8 || y < 8 || x >= 392 || y >= 292) ? kRed : kGreen; });
    // 400x300 and 100x75 share the 4:3 proportions, so a 4x reduction makes the 8-pixel frame 2
    // target pixels wide: pixels 0..1 on each edge are red, and (2, 2) is already inside.
    const QImage out = ResizeFill(src, 100, 75);
    ASSERT_EQ(out.size(), QSize(100, 75));
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(99, 74), QPoint(98, 73), QPoint(50, 0), QPoint(0, 40)})
        EXPECT_TRUE(colourNear(out, p.x(), p.y(), kRed, kAveraging));
    for (QPoint p : {QPoint(2, 2), QPoint(97, 72), QPoint(50, 37)})
        EXPECT_TRUE(colourNear(out, p.x(), p.y(), kGreen, kAveraging));
}

TEST(ResizeFill, MayReplaceItsOwnSourceAndRefusesEmptyTargets)
{
    // Blue rows 50..349 are exactly the centred 300x300 square of a 300x400 picture, so after the
    // cut and the 10x reduction even the target corners are blue.
    QImage img = painted(300, 400, [](int, int y) { return y < 50 || y >= 350 ? kRed : kBlue; });
    // The result is assigned back to the very picture passed in as the source.
    img = ResizeFill(img, 30, 30);
    ASSERT_EQ(img.size(), QSize(30, 30));
    EXPECT_TRUE(colourNear(img, 0, 0, kBlue, kAveraging));
    EXPECT_TRUE(colourNear(img, 29, 29, kBlue, kAveraging));
    // A zero-width target yields a null picture.
    EXPECT_TRUE(ResizeFill(img, 0, 30).isNull());
    // An empty source still yields a picture of the target size.
    const QImage fromEmpty = ResizeFill(QImage(), 5, 4);
    ASSERT_EQ(fromEmpty.size(), QSize(5, 4));
    // Its pixels are 0, transparent black.
    EXPECT_EQ(fromEmpty.pixel(2, 2), 0u);
}

TEST(FitBitmap, SizeIsTheTruncatedFitWithTheLimitingSideExact)
{
    struct Case {
        const char* name;
        int w, h, W, H;
        QSize expected;
    };
    // 400x300 into 32x32: width limits, 32 / 400 = 0.08, so the height is 300 * 0.08 = 24. 3x1
    // into 10x10: 10 wide, and 10 / 3 = 3.33 truncated to 3 high.
    const Case cases[] = {
        {.name = "landscape into square", .w = 400, .h = 300, .W = 32, .H = 32, .expected = QSize(32, 24)},
        {.name = "portrait into square", .w = 300, .h = 400, .W = 32, .H = 32, .expected = QSize(24, 32)},
        {.name = "enlarged", .w = 10, .h = 10, .W = 100, .H = 50, .expected = QSize(50, 50)},
        {.name = "truncated side", .w = 3, .h = 1, .W = 10, .H = 10, .expected = QSize(10, 3)},
        // 49 / 11 * 11 is 48.99999 in floating point; the fit is still 49 wide.
        {.name = "limiting side free of rounding", .w = 11, .h = 5, .W = 49, .H = 49, .expected = QSize(49, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitBitmap(solid(c.w, c.h, kRed), c.W, c.H).size(), c.expected);
    }
}

TEST(FitBitmap, DrawsOverOpaqueWhiteAndIgnoresEmptyPictures)
{
    // A transparent 400x300 picture whose left half is then painted opaque blue.
    QImage src = solid(400, 300, 0x00000000);
    QPainter(&src).fillRect(0, 0, 200, 300, QColor(0, 0, 255)); // left half blue, right half transparent
    const QImage out = FitBitmap(src, 32, 32);
    // The fit is 32x24, as for the landscape case above.
    ASSERT_EQ(out.size(), QSize(32, 24));
    EXPECT_TRUE(colourNear(out, 2, 12, kBlue, kAveraging));
    // At x = 30 the source is transparent, so the opaque white underneath shows.
    EXPECT_TRUE(colourNear(out, 30, 12, kWhite, kAveraging));
    EXPECT_TRUE(FitBitmap(QImage(), 32, 32).isNull());
    // 1000x1 scaled to 32 wide is 0.032 high, truncated to 0, and gives a null picture.
    EXPECT_TRUE(FitBitmap(solid(1000, 1, kRed), 32, 32).isNull()) << "a fit 0 pixels high";
}

TEST(FitBitmapPadded, CentresTheFitOnBandsOfTheBackground)
{
    struct Case {
        const char* name;
        TAlphaColor background;
    };
    const Case cases[] = {{"opaque blue", 0xFF0000FF}, {"transparent white", 0x00FFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 400x300 fits 32x32 as 32x24, centred with 4-row bands: rows 0..3 and 28..31 show the
        // background and rows 4..27 the picture.
        const QImage out = FitBitmapPadded(solid(400, 300, kGreen), 32, 32, c.background);
        ASSERT_EQ(out.size(), QSize(32, 32));
        // A background with alpha 0 reads back as 0 from premultiplied pixel(), whatever its
        // colour channels.
        const QRgb band = qAlpha(c.background) == 0 ? 0u : c.background;
        for (int x : {0, 15, 31}) {
            for (int y : {0, 3, 28, 31})
                EXPECT_EQ(out.pixel(x, y), band) << x << "," << y;
            for (int y : {4, 16, 27})
                EXPECT_TRUE(colourNear(out, x, y, kGreen, kAveraging));
        }
    }
    // Without a picture, the result is a target-sized picture filled with the background alone.
    const QImage plain = FitBitmapPadded(QImage(), 8, 6, 0xFF123456);
    ASSERT_EQ(plain.size(), QSize(8, 6));
    EXPECT_TRUE(colourNear(plain, 4, 3, 0xFF123456));
}

TEST(DrawBitmapFit, CentresInABoxAtTheCanvasOrigin)
{
    QImage target = solid(64, 64, kWhite);
    Canvas canvas(target);
    // The 32x24 fit of 400x300 is centred vertically in the 32x32 box, with 4 rows above it.
    DrawBitmapFit(canvas, solid(400, 300, kRed), QRect(10, 10, 32, 32));
    // The call opens and closes its own scene.
    EXPECT_FALSE(canvas.inScene());
    // 32 x 24 at (0, 4): the box's own position is not used.
    EXPECT_TRUE(colourNear(target, 0, 4, kRed, kAveraging));
    EXPECT_TRUE(colourNear(target, 31, 27, kRed, kAveraging));
    // These points lie outside the 32x24 area drawn at (0, 4), so they keep the white fill.
    for (QPoint p : {QPoint(5, 2), QPoint(5, 29), QPoint(33, 20), QPoint(40, 40)})
        EXPECT_TRUE(colourNear(target, p.x(), p.y(), kWhite)) << p.x() << "," << p.y();
}

TEST(GrayscaleBitmap, UsesTruncatedLumaOfTheStraightColour)
{
    struct Case {
        const char* name;
        QRgb in;
        int grey;
        int tolerance;
    };
    // Grey is 0.299 R + 0.587 G + 0.114 B, truncated: red gives 76.245, so 76; green 149.685, so
    // 149; blue 29.07, so 29.
    const Case cases[] = {
        {"red", 0xFFFF0000, 76, 0},
        {"green", 0xFF00FF00, 149, 0},
        {"blue", 0xFF0000FF, 29, 0},
        {"white stays white", kWhite, 255, 0},
        {"grey stays grey", 0xFF646464, 100, 0},
        // In floating point 0.299 * 8 + 0.587 * 8 + 0.114 * 8 is 7.9999999.
        {"dark grey stays grey", 0xFF080808, 8, 0},
        {"grey 64 stays grey", 0xFF404040, 64, 0},
        {"half-transparent red", 0x80FF0000, 76, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = solid(3, 2, c.in);
        GrayscaleBitmap(img);
        EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(colourNear(img, 1, 1, qRgba(c.grey, c.grey, c.grey, qAlpha(c.in)), c.tolerance));
        // Alpha passes through unchanged.
        EXPECT_EQ(qAlpha(img.pixel(2, 0)), qAlpha(c.in));
    }
}

TEST(GrayscaleBitmap, ConvertsOtherFormatsFirst)
{
    // An RGB888 input, which has no alpha channel.
    QImage img(2, 2, QImage::Format_RGB888);
    img.fill(QColor(255, 0, 0));
    GrayscaleBitmap(img);
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    // 0x4C is 76, red's grey.
    EXPECT_TRUE(colourNear(img, 0, 0, 0xFF4C4C4C));
}

TEST(ApplyAlphaMask, WeakAlphaBecomesTransparentBlackAndTheRestIsKept)
{
    struct Case {
        const char* name;
        int maskAlpha;
        bool cut;
    };
    // The cut threshold lies between mask alpha 127 and 128.
    const Case cases[] = {{"alpha 0", 0, true},
                          {"alpha 127", 127, true},
                          {"alpha 128", 128, false},
                          {"alpha 200", 200, false},
                          {"alpha 255", 255, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0xFFC86432 is the straight colour (200, 100, 50).
        QImage target = solid(8, 8, 0xFFC86432);
        // The mask's colour channels differ from the target's, which shows that only the mask's
        // alpha is used.
        ApplyAlphaMask(target, solid(8, 8, qRgba(102, 204, 255, c.maskAlpha)));
        ASSERT_EQ(target.size(), QSize(8, 8));
        if (c.cut) {
            // A cut pixel becomes 0, transparent black.
            EXPECT_EQ(target.pixel(3, 3), 0u);
        } else {
            // A kept pixel takes the mask's alpha and keeps its own straight colour.
            EXPECT_EQ(qAlpha(target.pixel(3, 3)), c.maskAlpha);
            EXPECT_TRUE(colourNear(target, 3, 3, qRgba(200, 100, 50, c.maskAlpha), 1));
        }
    }
}

TEST(ApplyAlphaMask, AStretchedMaskEndsSharplyAtHalfOpacity)
{
    // Left column opaque, right column transparent: smoothing gives a ramp, the threshold
    // cuts it at 128.
    QImage mask = solid(2, 2, 0x00000000);
    // Only the left column of the 2x2 mask is opaque; stretched over 64x64 it fades toward the
    // right.
    mask.setPixel(0, 0, 0xFF000000);
    mask.setPixel(0, 1, 0xFF000000);
    QImage target = solid(64, 64, 0xFF204060);
    ApplyAlphaMask(target, mask);
    // Near the opaque side the pixel is fully kept; at the far right it is cut to 0.
    EXPECT_EQ(qAlpha(target.pixel(0, 10)), 255);
    EXPECT_EQ(target.pixel(63, 10), 0u);
    int seenKept = 0;
    for (int x = 0; x < 64; ++x) {
        const int a = qAlpha(target.pixel(x, 30));
        // No alpha from 1 to 127 may survive the threshold.
        EXPECT_TRUE(a == 0 || a >= 128) << "x " << x << " alpha " << a;
        // Counts partly opaque pixels on the kept part of the ramp.
        seenKept += a >= 128 && a < 255;
    }
    EXPECT_GT(seenKept, 0) << "the smooth edge down to half opacity is kept";
}

TEST(ApplyAlphaMask, ATranslucentTargetKeepsItsStraightColourWithTheMasksAlpha)
{
    // An alpha 0x80 target under an opaque mask becomes opaque with its own straight colour; 1 of
    // tolerance covers premultiplied rounding.
    QImage target = solid(4, 4, 0x80C86432);
    ApplyAlphaMask(target, solid(4, 4, 0xFF000000));
    EXPECT_TRUE(colourNear(target, 1, 1, 0xFFC86432, 1));
    // A target at alpha 0x10 under a mask at 0xC0: 0xC0 is at least 128, so the pixel is kept.
    QImage faint = solid(4, 4, 0x10C86432);
    ApplyAlphaMask(faint, solid(4, 4, 0xC0000000));
    EXPECT_EQ(qAlpha(faint.pixel(1, 1)), 0xC0);
    EXPECT_TRUE(colourNear(faint, 1, 1, 0xC0C86432, 8)) << "the colour is as exact as 16 alpha levels allow";
}

TEST(ApplyAlphaMask, ANullMaskLeavesTheTarget)
{
    QImage target = solid(4, 4, 0xFF010203);
    // A null mask must leave every pixel as it was.
    ApplyAlphaMask(target, QImage());
    EXPECT_TRUE(colourNear(target, 1, 1, 0xFF010203));
}

TEST(ShiftRGB, MovesChannelsThroughClampedTables)
{
    struct Case {
        const char* name;
        int dR, dG, dB;
        QRgb in, out;
    };
    // Saturating: 10 + 300 clamps to 255, 200 - 300 clamps to 0, and 30 is untouched. Small
    // offsets: 250 + 10 clamps to 255, 5 - 10 to 0, and 100 + 5 = 105 = 0x69.
    const Case cases[] = {
        {.name = "saturating", .dR = 300, .dG = -300, .dB = 0, .in = 0xFF0AC81E, .out = 0xFFFF001E},
        {.name = "saturating, other colour", .dR = 300, .dG = -300, .dB = 0, .in = 0xFFFA0580, .out = 0xFFFF0080},
        {.name = "small offsets clamp at the ends", .dR = 10, .dG = -10, .dB = 5, .in = 0xFFFA0564, .out = 0xFFFF0069},
        {.name = "none", .dR = 0, .dG = 0, .dB = 0, .in = 0xFF123456, .out = 0xFF123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = solid(4, 3, c.in);
        ShiftRGB(img, c.dR, c.dG, c.dB);
        EXPECT_TRUE(colourNear(img, 0, 0, c.out));
        EXPECT_TRUE(colourNear(img, 3, 2, c.out));
    }
    // At alpha 0x80 the alpha is kept and the straight channels are shifted, as in the saturating
    // case.
    QImage translucent = solid(2, 2, 0x800A141E);
    ShiftRGB(translucent, 300, -300, 0);
    EXPECT_EQ(qAlpha(translucent.pixel(0, 0)), 0x80);
    EXPECT_TRUE(colourNear(translucent, 0, 0, 0x80FF001E, 1));
}

TEST(ShiftTowardColor, MovesAFractionOfTheWayTruncatingTowardZero)
{
    struct Case {
        const char* name;
        TAlphaColor from, to;
        float factor;
        QRgb in, out;
    };
    // From (100, 100, 100) to (200, 50, 100) the difference is (100, -50, 0). Adding 0.4 of it to
    // (50, 150, 60) gives (90, 130, 60) = 0x5A823C.
    const Case cases[] = {
        // (40, -20, 0): 0.4 of (100, -50, 0).
        {.name = "tile grey toward cell colour",
         .from = 0xFF646464,
         .to = 0xFFC83264,
         .factor = 0.4f,
         .in = 0xFF32963C,
         .out = 0xFF5A823C},
        // 0.5 * -3 = -1.5 moves by -1, not -2.
        {.name = "negative halves truncate",
         .from = 0xFF646464,
         .to = 0xFF616161,
         .factor = 0.5f,
         .in = 0xFF646464,
         .out = 0xFF636363},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img = solid(2, 2, c.in);
        // Only ci1.rgb of each info carries a colour.
        ShiftTowardColor(img, infoWithColour(c.from), infoWithColour(c.to), c.factor);
        EXPECT_TRUE(colourNear(img, 1, 1, c.out));
    }
}

TEST(BlendBitmap, DrawsAPartOverTheTargetAtOpacity)
{
    QImage dst = solid(10, 10, kRed);
    // The rectangles read as left, top, right, bottom: the whole 4x4 source goes over the left
    // 5x10 of the target.
    BlendBitmap(dst, solid(4, 4, kBlue), TRectF{0, 0, 4, 4}, TRectF{0, 0, 5, 10}, 0.25f);
    // At 0.25 opacity, red is 255 * 0.75 = 191.25, so 191, and blue is 255 * 0.25 = 63.75, so 64.
    EXPECT_TRUE(colourNear(dst, 2, 5, qRgb(191, 0, 64), 1));
    EXPECT_TRUE(colourNear(dst, 8, 5, kRed));
}

TEST(BlendBitmap, WorksInsideTheCallersScene)
{
    QImage dst = solid(10, 10, kRed);
    Canvas canvas(dst);
    {
        // The outer scene is open during the call; BlendBitmap draws into it and leaves it open.
        Canvas::Scene outer(canvas);
        BlendBitmap(canvas, solid(4, 4, kBlue), TRectF{0, 0, 4, 4}, TRectF{5, 0, 10, 10}, 1.0f);
        EXPECT_TRUE(canvas.inScene());
    }
    // Checked after the outer scene closes: the right half, 5..10, is blue.
    EXPECT_TRUE(colourNear(dst, 8, 5, kBlue));
    EXPECT_TRUE(colourNear(dst, 2, 5, kRed));
}

TEST(RotateBitmap, QuarterTurnKeepsTheSizeWithBlackBands)
{
    QImage img = solid(200, 100, kWhite);
    // A quarter turn of 200x100 about its centre covers columns 50..149 over the full height. The
    // size is kept, and everything outside that band is black.
    RotateBitmap(img, 90.0f);
    ASSERT_EQ(img.size(), QSize(200, 100));
    for (int y : {0, 50, 99}) {
        for (int x : {0, 45, 155, 199})
            EXPECT_TRUE(colourNear(img, x, y, kBlack));
        for (int x : {55, 100, 145})
            EXPECT_TRUE(colourNear(img, x, y, kWhite));
    }
}

TEST(RotateBitmap, PositiveAnglesTurnClockwise)
{
    // Top half red, bottom half blue: a clockwise quarter turn puts red on the right.
    QImage img = painted(40, 40, [](int, int y) { return y < 20 ? kRed : kBlue; });
    RotateBitmap(img, 90.0f);
    // The red top half ends up on the right, at x = 35.
    EXPECT_TRUE(colourNear(img, 35, 20, kRed));
    EXPECT_TRUE(colourNear(img, 4, 20, kBlue));
}

TEST(RotateBitmap, ZeroChangesNothing)
{
    QImage img = painted(20, 10, [](int x, int) { return x < 3 ? kRed : kGreen; });
    const QImage before = img;
    RotateBitmap(img, 0.0f);
    // The whole picture must compare equal, pixel for pixel.
    EXPECT_EQ(img, before);
}

TEST(RotateBitmap, IntoAReusedPictureGivesWhatACopyGives)
{
    // Turns of one picture drawn one after another into one bitmap (stale pixels, another
    // size, a bitmap shared with another picture) are each the turn of a fresh copy.
    const QImage src = painted(61, 47, [](int x, int y) { return qRgb(x * 4, y * 5, (x * y) % 256); });
    // The target starts as a stale 10x10 red picture, a different size from the result.
    QImage turned = solid(10, 10, kRed);
    QImage sharedWithCaller;
    for (float angle : {30.0f, 0.0f, 90.0f, 210.0f, 330.0f}) {
        SCOPED_TRACE(angle);
        QImage expected = src;
        RotateBitmap(expected, angle);
        // At 210 degrees the target's bitmap is shared with sharedWithCaller before the call. kept
        // is a deep copy, so it can show whether the shared picture changed.
        if (angle == 210.0f) sharedWithCaller = turned;
        const QImage kept = sharedWithCaller.copy();
        RotateBitmapInto(src, angle, turned);
        EXPECT_EQ(turned, expected);
        EXPECT_EQ(sharedWithCaller, kept); // a picture sharing the bitmap is left alone
    }
    QImage self = src;
    // Source and target are the same object.
    RotateBitmapInto(self, 60.0f, self);
    QImage expected = src;
    RotateBitmap(expected, 60.0f);
    EXPECT_EQ(self, expected);
}

TEST(RotateBitmapTransparent, UncoveredCornersAreTransparent)
{
    QImage img = solid(200, 100, kWhite);
    // As in the quarter turn above, the turned content covers columns 50..149; here the uncovered
    // columns are 0 instead of black.
    RotateBitmapTransparent(img, 90.0);
    ASSERT_EQ(img.size(), QSize(200, 100));
    EXPECT_EQ(img.pixel(10, 50), 0u);
    EXPECT_EQ(img.pixel(190, 50), 0u);
    EXPECT_TRUE(colourNear(img, 100, 50, kWhite));
}

TEST(RotatedBitmapGrown, GrowsToTheBoundingBox)
{
    struct Case {
        const char* name;
        int w, h;
        double degrees;
        QSize expected;
    };
    // The bounding box is rounded up. 100x100 at 45 degrees: 141.42 becomes 142. 200x100 at 30
    // degrees: 200 cos 30 + 100 sin 30 = 223.2 becomes 224, and 200 sin 30 + 100 cos 30 = 186.6
    // becomes 187.
    const Case cases[] = {
        {"zero", 200, 100, 0.0, QSize(200, 100)},        {"quarter turn", 200, 100, 90.0, QSize(100, 200)},
        {"half turn", 200, 100, 180.0, QSize(200, 100)}, {"minus quarter turn", 200, 100, -90.0, QSize(100, 200)},
        {"45 degrees", 100, 100, 45.0, QSize(142, 142)}, {"30 degrees", 200, 100, 30.0, QSize(224, 187)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = RotatedBitmapGrown(solid(c.w, c.h, kGreen), c.degrees);
        EXPECT_EQ(out.size(), c.expected);
        EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(colourNear(out, out.width() / 2, out.height() / 2, kGreen));
    }
}

TEST(RotatedBitmapGrown, IsTransparentOutsideThePicture)
{
    const QImage diamond = RotatedBitmapGrown(solid(100, 100, kGreen), 45.0);
    // In the 142x142 box the diamond's vertices touch the edge midpoints, so the corners and (20,
    // 20) lie outside it, while (71, 10) lies just below the top vertex.
    for (QPoint p : {QPoint(0, 0), QPoint(141, 0), QPoint(0, 141), QPoint(141, 141), QPoint(20, 20)})
        EXPECT_EQ(diamond.pixel(p), 0u) << p.x() << "," << p.y();
    EXPECT_TRUE(colourNear(diamond, 71, 10, kGreen));
    // A quarter turn of 200x100 fills its 100x200 box, corners included.
    const QImage turned = RotatedBitmapGrown(solid(200, 100, kGreen), 90.0);
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 199), QPoint(99, 199)})
        EXPECT_TRUE(colourNear(turned, p.x(), p.y(), kGreen)) << "a quarter turn fills the box exactly";
}

// A one-pixel checkerboard read from half a pixel off: every 8 x 8 area holds exactly half
// black and half white, while point samples land on pixel centres and alias.
TEST(DrawScaled, ShrinkingByMoreThanTwoAveragesAreas)
{
    // 257 pixels, so the source rectangle from 0.5 to 256.5 stays inside the board.
    const QImage board = painted(257, 257, [](int x, int y) { return (x + y) % 2 ? kWhite : kBlack; });
    struct Case {
        const char* name;
        qreal dpr;
        int pixels;
    };
    // Both targets are 32 device pixels square. At ratio 2 that is 16 logical units.
    const Case cases[] = {{"plain bitmap", 1.0, 32}, {"high-DPI canvas", 2.0, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target = solid(c.pixels, c.pixels, kRed);
        target.setDevicePixelRatio(c.dpr);
        {
            Canvas canvas(target);
            Canvas::Scene scene(canvas);
            const double side = c.pixels / c.dpr;
            // 256 source units onto 32 device pixels means each target pixel averages an 8x8
            // source area.
            DrawScaled(scene.painter(), QRectF(0, 0, side, side), board, QRectF(0.5, 0.5, 256, 256));
        }
        for (int y = 0; y < c.pixels; ++y)
            for (int x = 0; x < c.pixels; ++x)
                ASSERT_TRUE(colourNear(target, x, y, qRgb(128, 128, 128), 1));
    }
}

TEST(DrawScaled, EnlargingInterpolatesSmoothly)
{
    // Two pixels, black then white, enlarged tenfold to 20 wide.
    const QImage two = painted(2, 1, [](int x, int) { return x == 0 ? kBlack : kWhite; });
    QImage target = solid(20, 1, kRed);
    {
        QPainter p(&target);
        DrawScaled(p, QRectF(0, 0, 20, 1), two);
    }
    int intermediate = 0;
    for (int x = 0; x < 20; ++x) {
        const int g = qGreen(target.pixel(x, 0));
        // Red equal to green means grey: every target pixel was drawn over, and no red is left.
        EXPECT_EQ(qRed(target.pixel(x, 0)), g) << "no red left at " << x;
        // Counts pixels strictly between near-black and near-white.
        intermediate += g > 10 && g < 245;
    }
    EXPECT_GE(intermediate, 4) << "a smooth ramp, not nearest-neighbour blocks";
}

TEST(DrawScaled, AveragesAtTheDeviceResolutionOfAHighDpiCanvas)
{
    // Black left half, white right half: averaged to the 32 device pixels the edge stays
    // sharp; averaged to the 16 logical units and enlarged it would blur.
    const QImage src = painted(256, 4, [](int x, int) { return x < 128 ? kBlack : kWhite; });
    // 32x2 device pixels at ratio 2 are 16 logical units wide.
    QImage target = solid(32, 2, kRed);
    target.setDevicePixelRatio(2.0);
    {
        Canvas canvas(target);
        Canvas::Scene scene(canvas);
        // 256 source pixels onto 32 device pixels is 8 per device pixel, so the edge at source
        // column 128 falls exactly between device pixels 15 and 16.
        DrawScaled(scene.painter(), QRectF(0, 0, 16, 1), src);
    }
    for (int y = 0; y < 2; ++y) {
        EXPECT_TRUE(colourNear(target, 15, y, kBlack, 1));
        EXPECT_TRUE(colourNear(target, 16, y, kWhite, 1));
    }
}

TEST(DrawScaled, OnACanvasOpensItsOwnSceneOrJoinsTheCallers)
{
    QImage target = solid(8, 8, kRed);
    Canvas canvas(target);
    // With no scene open, DrawScaled opens and closes its own.
    DrawScaled(canvas, QRectF(0, 0, 4, 8), solid(2, 2, kBlue));
    EXPECT_FALSE(canvas.inScene());
    {
        Canvas::Scene outer(canvas);
        // Green at opacity 0.5 over red gives 127.5 for each channel, hence 128 within a tolerance
        // of 1.
        DrawScaled(canvas, QRectF(4, 0, 4, 8), solid(2, 2, kGreen), 0.5);
        EXPECT_TRUE(canvas.inScene());
    }
    EXPECT_TRUE(colourNear(target, 1, 4, kBlue));
    EXPECT_TRUE(colourNear(target, 6, 4, qRgb(128, 128, 0), 1));
}

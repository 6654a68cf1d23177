/*
 * Checks the main photo's path through the Workspace. LoadMainImage and LoadMainImageFromStream
 * keep the photo in mainImage and a copy fitted to the requested box, times screenScale, in
 * zoomedImage. AutoCropRect fits a crop of the mosaic's WidthPx:HeightPx proportions into the view
 * and averages the zoomedImage colour under it. CropMouseDown, CropMouseMove, CropMouseUp and
 * CropMouseLeave each take a CropState and return the next one, so a drag is a chain of such
 * calls. MakeFullSize draws the cropped part of the photo into fullSizeImage; crop coordinates are
 * logical view units throughout.
 */
#include "engine/main_image.h"

#include "engine/workspace.h"
#include "tests/support/exif_bytes.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Columns from w / 2 onwards get the right colour, so with an odd width the right part is one
// column wider.
QImage halves(int w, int h, QRgb left, QRgb right)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(left);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            img.setPixel(x, y, right);
    return img;
}

// A failed save is recorded as a test failure, and whatever bytes were written are still returned.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void expectRect(const TRectF& r, float l, float t, float rr, float b)
{
    EXPECT_FLOAT_EQ(r.Left, l);
    EXPECT_FLOAT_EQ(r.Top, t);
    EXPECT_FLOAT_EQ(r.Right, rr);
    EXPECT_FLOAT_EQ(r.Bottom, b);
}

// Colour distance small enough for a smooth or area-averaged draw of a flat region.
void expectNear(QRgb got, QRgb want)
{
    EXPECT_NEAR(qRed(got), qRed(want), 1);
    EXPECT_NEAR(qGreen(got), qGreen(want), 1);
    EXPECT_NEAR(qBlue(got), qBlue(want), 1);
    EXPECT_EQ(qAlpha(got), 255);
}

class MainImage : public testing::Test {
protected:
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    TprojectCFG& cfg = ws->mproject.cfg;
    QTemporaryDir dir;

    // WidthPx and HeightPx are the mosaic size from which the crop proportions and the full-size
    // picture are derived.
    void mosaic(double w, double h)
    {
        cfg.WidthPx = w;
        cfg.HeightPx = h;
    }
    QString path(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
};

// For a 4000 × 3000 photo in a 400 × 300 box, zoomedImage has the box times screenScale in pixels
// (600 × 450 at 1.5) while CropViewBounds stays the logical 400 × 300. A square mosaic gets a side
// of 0.9 × 300 = 270, centred at left (400 − 270) / 2 = 65 and top 15. The colour is packed as
// 0xAARRGGBB.
TEST_F(MainImage, APhotoInASquareMosaicGetsACentredSquareOfNinetyPercent)
{
    ASSERT_TRUE(dir.isValid());
    const QString file = path("photo.jpg");
    ASSERT_TRUE(halves(4000, 3000, 0xFF3080C0, 0xFF3080C0).save(file));
    mosaic(8000, 8000);
    for (float scale : {1.0f, 2.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        ws->screenScale = scale;
        const Result<bool> loaded = LoadMainImage(*ws, file, 400, 300);
        ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
        EXPECT_TRUE(loaded.value());
        EXPECT_EQ(ws->mainImage.size(), QSize(4000, 3000));
        EXPECT_EQ(ws->zoomedImage.size(), QSize(int(400 * scale), int(300 * scale)));
        const QSizeF view = CropViewBounds(*ws);
        EXPECT_DOUBLE_EQ(view.width(), 400);
        EXPECT_DOUBLE_EQ(view.height(), 300);

        CropState crop;
        // cropCorners run left-top, right-top, right-bottom, left-bottom.
        const std::optional<TAlphaColor> colour = AutoCropRect(*ws, crop);
        // 90 % of the smaller side, centred.
        expectRect(crop.cropRect, 65, 15, 335, 285);
        EXPECT_FLOAT_EQ(crop.cropCorners[0].X, 65);
        EXPECT_FLOAT_EQ(crop.cropCorners[1].X, 335);
        EXPECT_FLOAT_EQ(crop.cropCorners[2].Y, 285);
        EXPECT_FLOAT_EQ(crop.cropCorners[3].X, 65);
        EXPECT_FLOAT_EQ(crop.cropCorners[3].Y, 285);
        ASSERT_TRUE(colour.has_value());
        // The photo's colour, after the JPEG round trip.
        EXPECT_NEAR(int((*colour >> 16) & 0xFF), 0x30, 3);
        EXPECT_NEAR(int((*colour >> 8) & 0xFF), 0x80, 3);
        EXPECT_NEAR(int(*colour & 0xFF), 0xC0, 3);
        EXPECT_EQ(*colour >> 24, 0xFFu);
    }
}

// The expected crop is the largest rectangle of the mosaic's proportions that fits the view, cut
// to 90 % and centred: a 2:1 mosaic fits 400 × 200 and becomes 360 × 180 at 20..380 by 60..240; a
// 1:2 mosaic fits 150 × 300 and becomes 135 × 270 from 132.5. A zero mosaic side or view gives an
// empty rectangle.
TEST_F(MainImage, AutoCropFitsTheMosaicProportionsAndMeasuresTheCropInViewPixels)
{
    struct Case {
        const char* name;
        double W, H;
        TRectF expected;
    };
    const Case cases[] = {
        {"wide mosaic", 8000, 4000, {20, 60, 380, 240}},
        {"tall mosaic", 4000, 8000, {132.5f, 15, 267.5f, 285}},
        {"same proportions as the view", 8000, 6000, {20, 15, 380, 285}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRectF r = AutoCropRectFor(c.W, c.H, QSizeF(400, 300));
        expectRect(r, c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom);
    }
    expectRect(AutoCropRectFor(0, 4000, QSizeF(400, 300)), 0, 0, 0, 0);
    expectRect(AutoCropRectFor(8000, 4000, QSizeF(0, 0)), 0, 0, 0, 0);

    // A red and a blue half; the 2:1 crop (20..380) covers 180 units of each.
    ws->zoomedImage = halves(400, 300, 0xFFFF0000, 0xFF0000FF);
    mosaic(8000, 4000);
    CropState crop;
    const std::optional<TAlphaColor> colour = AutoCropRect(*ws, crop);
    ASSERT_TRUE(colour.has_value());
    // Each half covers 180 of the 360 crop columns, so red and blue average 127.5, which comes out
    // as 0x7F.
    EXPECT_EQ(*colour, 0xFF7F007Fu);

    // On a display of scale 2 the view picture has twice the pixels; the crop still
    // covers both halves equally.
    ws->screenScale = 2.0f;
    ws->zoomedImage = halves(800, 600, 0xFFFF0000, 0xFF0000FF);
    const std::optional<TAlphaColor> hiDpi = AutoCropRect(*ws, crop);
    ASSERT_TRUE(hiDpi.has_value());
    EXPECT_EQ(*hiDpi, 0xFF7F007Fu);
    ws->screenScale = 1.0f;

    // An empty zoomedImage gives no colour and also clears the crop rectangle passed in.
    ws->zoomedImage = QImage();
    EXPECT_FALSE(AutoCropRect(*ws, crop).has_value());
    expectRect(crop.cropRect, 0, 0, 0, 0);
}

TEST(FitCropRect, KeepsTheAnchorCornerAndTruncatesTheLongSide)
{
    struct Case {
        const char* name;
        TRectF rect;
        int anchor;
        double W, H;
        TRectF expected;
    };
    const Case cases[] = {
        {.name = "too wide, left-top",
         .rect = {10, 20, 110, 70},
         .anchor = 0,
         .W = 1,
         .H = 1,
         .expected = {10, 20, 60, 70}},
        {.name = "too wide, right-top",
         .rect = {10, 20, 110, 70},
         .anchor = 1,
         .W = 1,
         .H = 1,
         .expected = {60, 20, 110, 70}},
        {.name = "too tall, right-bottom",
         .rect = {10, 20, 60, 120},
         .anchor = 2,
         .W = 1,
         .H = 1,
         .expected = {10, 70, 60, 120}},
        {.name = "too tall, left-bottom",
         .rect = {10, 20, 60, 120},
         .anchor = 3,
         .W = 1,
         .H = 1,
         .expected = {10, 70, 60, 120}},
        {.name = "3:2, truncated height",
         .rect = {0, 0, 100, 100},
         .anchor = 0,
         .W = 3,
         .H = 2,
         .expected = {0, 0, 100, 66}},
        {.name = "2:3, truncated width",
         .rect = {0, 0, 100, 100},
         .anchor = 2,
         .W = 2,
         .H = 3,
         .expected = {34, 0, 100, 100}},
        {.name = "already right", .rect = {5, 5, 45, 25}, .anchor = 1, .W = 2, .H = 1, .expected = {5, 5, 45, 25}},
        {.name = "inside out shrinks to the anchor",
         .rect = {50, 50, 30, 80},
         .anchor = 0,
         .W = 1,
         .H = 1,
         .expected = {50, 50, 50, 50}},
        {.name = "no mosaic size", .rect = {0, 0, 10, 20}, .anchor = 0, .W = 0, .H = 1, .expected = {0, 0, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRectF r = FitCropRect(c.rect, c.anchor, c.W, c.H);
        expectRect(r, c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom);
    }
}

CropState cropAt(TRectF r)
{
    CropState crop;
    crop.cropRect = r;
    SetCropCorners(crop);
    return crop;
}

// A point closer than 20 units to a corner selects it, and exactly 20 selects none. A later
// matching corner replaces an earlier one, so in the 5 × 5 rectangle, where (102, 102) is near all
// four, corner 3 wins.
TEST(CropCornerAt, FindsTheHandleWithinTwentyUnitsTheLaterOneWinning)
{
    const CropState crop = cropAt({100, 100, 200, 150});
    struct Case {
        const char* name;
        TPointF p;
        int expected;
    };
    const Case cases[] = {
        {"on the left-top", {100, 100}, 0}, {"near the right-top", {190, 110}, 1},
        {"right-bottom", {205, 155}, 2},    {"left-bottom", {85, 150}, 3},
        {"exactly 20 away", {80, 100}, -1}, {"inside, far from all", {150, 125}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CropCornerAt(crop, c.p), c.expected);
    }
    // A tiny rectangle: every corner is near, the last one wins.
    EXPECT_EQ(CropCornerAt(cropAt({100, 100, 105, 105}), TPointF{102, 102}), 3);
}

// A corner drag clamps the pointer to the view, keeps the opposite corner fixed and refits the
// square proportions of the 8000 × 8000 mosaic. Right-bottom dragged to (500, 400) clamps to (400,
// 300), giving 335 × 285, cut to 285 square so Right is 65 + 285 = 350; dragged inwards to (200,
// 250) it gives 135 × 235, cut to 135 so Bottom is 15 + 135 = 150.
TEST(CropDrag, CornerDragsStopAtTheViewEdgeWithTheOppositeCornerFixed)
{
    const QSizeF view(400, 300);
    struct Case {
        const char* name;
        TPointF grab, to;
        TRectF expected;
    };
    const Case cases[] = {
        {"right-bottom past the edge", {335, 285}, {500, 400}, {65, 15, 350, 300}},
        {"left-top past the edge", {65, 15}, {-50, -50}, {50, 0, 335, 285}},
        {"right-top past the edge", {335, 15}, {450, -10}, {65, 0, 350, 285}},
        {"left-bottom past the edge", {65, 285}, {-10, 350}, {50, 15, 335, 300}},
        {"right-bottom inwards", {335, 285}, {200, 250}, {65, 15, 200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CropState crop = cropAt({65, 15, 335, 285});
        crop = CropMouseDown(crop, c.grab);
        ASSERT_TRUE(crop.cornerDrag);
        EXPECT_FALSE(crop.rectDrag);
        crop = CropMouseMove(crop, c.to, view, 8000, 8000);
        expectRect(crop.cropRect, c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom);
        EXPECT_FLOAT_EQ(crop.cropCorners[2].X, c.expected.Right);
        EXPECT_FLOAT_EQ(crop.cropCorners[0].Y, c.expected.Top);
        crop = CropMouseUp(crop);
        EXPECT_FALSE(crop.cornerDrag);
    }
}

// A grab inside the rectangle starts a move, tested per axis: an axis that would carry an edge
// past the view is refused while the other still moves. Left 65 − 100 = −35 is refused at the
// first step, and Bottom 295 + 40 = 335 beyond 300 at the second.
TEST(CropDrag, MovesAreRefusedPerAxisAtTheViewEdges)
{
    const QSizeF view(400, 300);
    CropState crop = cropAt({65, 15, 335, 285});
    crop = CropMouseDown(crop, TPointF{200, 150});
    ASSERT_TRUE(crop.rectDrag);
    EXPECT_FALSE(crop.cornerDrag);

    // Left by 100 would leave the view; down by 10 fits.
    crop = CropMouseMove(crop, TPointF{100, 160}, view, 8000, 8000);
    expectRect(crop.cropRect, 65, 25, 335, 295);
    // The refused move still moved the reference: right by 10 follows at once, down by 40
    // is refused.
    crop = CropMouseMove(crop, TPointF{110, 200}, view, 8000, 8000);
    expectRect(crop.cropRect, 75, 25, 345, 295);
    // Up to the edges exactly: inclusive.
    crop = CropMouseMove(crop, TPointF{165, 205}, view, 8000, 8000);
    expectRect(crop.cropRect, 130, 30, 400, 300);
    EXPECT_FLOAT_EQ(crop.cropCorners[1].X, 400);

    // After CropMouseLeave no drag is active, so a move changes nothing.
    crop = CropMouseLeave(crop);
    EXPECT_FALSE(crop.rectDrag);
    const TRectF before = crop.cropRect;
    crop = CropMouseMove(crop, TPointF{0, 0}, view, 8000, 8000);
    expectRect(crop.cropRect, before.Left, before.Top, before.Right, before.Bottom);
}

// A move starts only inside the rectangle, left edge included and right edge excluded, and only
// when it is more than 20 wide and more than 20 high; none of these points is near enough to a
// corner for a corner drag.
TEST(CropDrag, OnlyRectanglesWiderAndHigherThanTwentyCanBeMoved)
{
    struct Case {
        const char* name;
        TRectF rect;
        TPointF p;
        bool moves;
    };
    const Case cases[] = {
        {"20 wide", {100, 100, 120, 150}, {110, 125}, false},
        {"21 wide", {100, 100, 121, 150}, {110.5f, 125}, true},
        {"20 high", {100, 100, 150, 120}, {125, 110}, false},
        {"outside", {100, 100, 200, 200}, {250, 150}, false},
        {"on the right edge", {100, 100, 200, 200}, {200, 150}, false},
        {"on the left edge", {100, 100, 200, 200}, {100, 150}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CropState crop = CropMouseDown(cropAt(c.rect), c.p);
        EXPECT_EQ(crop.rectDrag, c.moves);
        EXPECT_FALSE(crop.cornerDrag);
    }
}

// fullSizeImage is the mosaic size halved and truncated, 2975.7 / 2 = 1487.85 giving 1487, and
// mainImageScale is its width over WidthPx, 4000 / 8000 = 0.5 in each case here.
TEST_F(MainImage, FullSizeImageIsHalfTheWorkingCanvas)
{
    struct Case {
        const char* name;
        double W, H;
        QSize expected;
    };
    const Case cases[] = {
        {"square 8000", 8000, 8000, {4000, 4000}},
        {"wide", 8000, 4000, {4000, 2000}},
        {"odd sizes truncate", 8000, 2975.7, {4000, 1487}},
    };
    ws->mainImage = halves(400, 300, 0xFF102030, 0xFF102030);
    ws->zoomedImage = ws->mainImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mosaic(c.W, c.H);
        MakeFullSize(*ws, TRectF{10, 10, 110, 110});
        EXPECT_EQ(ws->fullSizeImage.size(), c.expected);
        EXPECT_DOUBLE_EQ(ws->mainImageScale, c.expected.width() / c.W);
    }
}

// The 400 × 200 view shows the whole photo, so view x 200..400 is the blue half: 2000 photo pixels
// for the 4000-wide photo, 200 for the 400-wide one. It fills a side × side picture with side =
// canvas / 2; the crop at 300..500 has its right half beyond the photo, which stays white.
TEST_F(MainImage, FullSizeImageShowsTheCropShrunkOrEnlargedOnWhite)
{
    struct Case {
        const char* name;
        int photoW, photoH; // red left half, blue right half
        double canvas;      // square working canvas
    };
    const Case cases[] = {
        {"shrinking", 4000, 2000, 1000}, // 2000 photo pixels into 500
        {"enlarging", 400, 200, 8000},   // 200 photo pixels into 4000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws->mainImage = halves(c.photoW, c.photoH, 0xFFFF0000, 0xFF0000FF);
        ws->zoomedImage = halves(400, 200, 0xFFFF0000, 0xFF0000FF);
        mosaic(c.canvas, c.canvas);
        const int side = int(c.canvas / 2);

        MakeFullSize(*ws, TRectF{200, 0, 400, 200}); // the blue half
        ASSERT_EQ(ws->fullSizeImage.size(), QSize(side, side));
        for (QPoint p : {QPoint(side / 10, side / 10), QPoint(side / 2, side / 2), QPoint(side - 2, side - 2)})
            expectNear(ws->fullSizeImage.pixel(p), 0xFF0000FF);

        MakeFullSize(*ws, TRectF{300, 0, 500, 200}); // half of it beyond the photo
        expectNear(ws->fullSizeImage.pixel(side / 4, side / 2), 0xFF0000FF);
        expectNear(ws->fullSizeImage.pixel(3 * side / 4, side / 2), 0xFFFFFFFF);
        expectNear(ws->fullSizeImage.pixel(side - 1, side - 1), 0xFFFFFFFF);
    }
}

TEST_F(MainImage, FullSizeUsesTheDisplayScaleOfTheView)
{
    // A view at display scale 2: zoomedImage has twice the logical size in pixels.
    ws->screenScale = 2;
    ws->mainImage = halves(400, 200, 0xFFFF0000, 0xFF0000FF);
    ws->zoomedImage = QImage(800, 400, QImage::Format_ARGB32_Premultiplied);
    mosaic(1000, 1000);
    // Logical units of the 400-unit view are photo pixels here; without the display scale
    // the crop would land in the red half.
    MakeFullSize(*ws, TRectF{250, 0, 350, 100});
    // Crop x 250..350 falls within the photo's blue columns 200..399, so both the centre and a
    // corner of the result are blue.
    expectNear(ws->fullSizeImage.pixel(250, 250), 0xFF0000FF);
    expectNear(ws->fullSizeImage.pixel(20, 20), 0xFF0000FF);
}

// Without mainImage, fullSizeImage and mainImageScale keep their earlier values; with a photo but
// a 0 × 0 mosaic the picture becomes null and the scale 0.
TEST_F(MainImage, WithoutAPhotoOrACanvasNothingIsDrawn)
{
    ws->fullSizeImage = QImage(7, 7, QImage::Format_ARGB32_Premultiplied);
    ws->mainImageScale = 0.25;
    mosaic(8000, 8000);
    MakeFullSize(*ws, TRectF{0, 0, 10, 10});
    EXPECT_EQ(ws->fullSizeImage.size(), QSize(7, 7));
    EXPECT_EQ(ws->mainImageScale, 0.25);

    ws->mainImage = halves(40, 20, 0xFFFF0000, 0xFF0000FF);
    ws->zoomedImage = ws->mainImage;
    mosaic(0, 0);
    MakeFullSize(*ws, TRectF{0, 0, 10, 10});
    EXPECT_TRUE(ws->fullSizeImage.isNull());
    EXPECT_EQ(ws->mainImageScale, 0);
}

// zoomedImage is fitted from the upright 40 × 80 size: 100 / 80 = 1.25 gives 50 × 100.
TEST_F(MainImage, AnExifRotatedPhotoLoadsUpright)
{
    ASSERT_TRUE(dir.isValid());
    // Stored 80 x 40, red left, blue right; orientation 6 turns it clockwise for display,
    // so upright it is 40 x 80 with red on top.
    const QByteArray stored = encoded(halves(80, 40, 0xFFFF0000, 0xFF0000FF), "JPG");
    const QString file = path("phone.jpg");
    ASSERT_TRUE(writeBytes(file, WithExifOrientation(stored, 6)));
    const Result<bool> loaded = LoadMainImage(*ws, file, 100, 100);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_EQ(ws->mainImage.size(), QSize(40, 80));
    // Forcing full alpha lets expectNear's opaque check pass whatever alpha the decoded pixel
    // carries.
    expectNear(ws->mainImage.pixel(20, 10) | 0xFF000000, 0xFFFF0000);
    EXPECT_GT(qBlue(ws->mainImage.pixel(20, 70)), 200);
    EXPECT_LT(qRed(ws->mainImage.pixel(20, 70)), 60);
    EXPECT_EQ(ws->zoomedImage.size(), QSize(50, 100));
}

// A file that exists but cannot be decoded is an error naming the file, while a missing file is ok
// with value false; unchanged cacheKey values show neither picture was replaced in either case.
TEST_F(MainImage, AnUnreadablePictureIsAnErrorAndKeepsThePreviousImage)
{
    ASSERT_TRUE(dir.isValid());
    const QString good = path("good.png");
    ASSERT_TRUE(halves(60, 30, 0xFF00FF00, 0xFF00FF00).save(good));
    ASSERT_TRUE(LoadMainImage(*ws, good, 120, 120).ok());
    const qint64 mainKey = ws->mainImage.cacheKey(), zoomKey = ws->zoomedImage.cacheKey();

    const QString bad = path("broken.jpg");
    ASSERT_TRUE(writeBytes(bad, QByteArray("this is not a picture at all")));
    const Result<bool> loaded = LoadMainImage(*ws, bad, 120, 120);
    ASSERT_FALSE(loaded.ok());
    EXPECT_TRUE(loaded.error().contains(QLatin1String("broken.jpg"))) << loaded.error().toStdString();
    EXPECT_EQ(ws->mainImage.cacheKey(), mainKey);
    EXPECT_EQ(ws->zoomedImage.cacheKey(), zoomKey);

    const Result<bool> missing = LoadMainImage(*ws, path("nothing-here.jpg"), 120, 120);
    ASSERT_TRUE(missing.ok());
    EXPECT_FALSE(missing.value());
    EXPECT_EQ(ws->mainImage.cacheKey(), mainKey);
}

// An empty stream is ok with value false and loads nothing. A 64 × 32 PNG is fitted into 100 × 100
// as 100 × 50 (scale 100 / 64), and being lossless its flat red stays exact. Undecodable bytes are
// an error and keep the picture loaded before.
TEST_F(MainImage, LoadsFromAStreamAndIgnoresAnEmptyOne)
{
    QByteArray none;
    QBuffer empty(&none);
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    const Result<bool> nothing = LoadMainImageFromStream(*ws, empty, 100, 100);
    ASSERT_TRUE(nothing.ok());
    EXPECT_FALSE(nothing.value());
    EXPECT_TRUE(ws->mainImage.isNull());

    QByteArray png = encoded(halves(64, 32, 0xFFFF0000, 0xFF0000FF), "PNG");
    QBuffer stream(&png);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    const Result<bool> loaded = LoadMainImageFromStream(*ws, stream, 100, 100);
    ASSERT_TRUE(loaded.ok()) << loaded.error().toStdString();
    EXPECT_TRUE(loaded.value());
    EXPECT_EQ(ws->mainImage.size(), QSize(64, 32));
    EXPECT_EQ(ws->zoomedImage.size(), QSize(100, 50));
    EXPECT_EQ(ws->zoomedImage.pixel(10, 10), 0xFFFF0000u);

    QByteArray junk("garbage bytes");
    QBuffer bad(&junk);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_FALSE(LoadMainImageFromStream(*ws, bad, 100, 100, QStringLiteral("sample")).ok());
    EXPECT_EQ(ws->mainImage.size(), QSize(64, 32));
}

} // namespace

// The one-pass blend, cut and reduction of a cell picture against the three steps it
// stands for: BlendBitmap (Qt's smooth scaling at an opacity), ApplyStretchedAlphaMask
// and AreaResampleVectorised. Wherever the pass gives a picture it must be the steps'
// picture bit for bit; where it cannot promise that it must give none.

#include "imaging/area_resample.h"
#include "imaging/bitmap_ops.h"
#include "imaging/cell_reduce.h"
#include "imaging/shapes.h"
#include "tests/support/picture_compare.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

// A photo with smooth gradients, hard edges and noise, so that every weight of the
// sampling shows in the result.
QImage photo(int w, int h, std::mt19937& rng)
{
    // Drawn opaque in RGB32, then painted over, noised and converted to premultiplied.
    QImage img(w, h, QImage::Format_RGB32);
    {
        QPainter p(&img);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor(250, 30, 20));
        g.setColorAt(0.5, QColor(20, 200, 90));
        g.setColorAt(1, QColor(10, 40, 230));
        p.fillRect(img.rect(), g);
        // A white block a third of the way across and a quarter of the way down adds hard edges.
        p.fillRect(w / 3, h / 4, w / 5, h / 3, QColor(255, 255, 255));
    }
    // Noise on every third row, every fifth pixel. The starting column (y * 7) % 5 shifts from row
    // to row.
    for (int y = 0; y < h; y += 3)
        for (int x = (y * 7) % 5; x < w; x += 5)
            img.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A cell picture: noise, with transparent and half-transparent pixels when asked.
QImage picture(int w, int h, std::mt19937& rng, bool withAlpha)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = 255;
            // Within each 8x8 block, (x / 8 + y / 8) % 5 == 1 makes the block fully transparent,
            // == 3 gives it a random alpha, and the rest stay opaque.
            if (withAlpha && (x / 8 + y / 8) % 5 == 1) a = 0;
            if (withAlpha && (x / 8 + y / 8) % 5 == 3) a = int(rng() % 256);
            img.setPixel(x, y, qRgba(int(rng() % 256), int(rng() % 256), int(rng() % 256), a));
        }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The reference picture: the separate steps run one after another on a copy, so the caller's
// picture is untouched. The last step is an area reduction to a quarter of each side, e.g. 240x240
// to 60x60.
QImage throughTheSteps(const QImage& cellPicture, const PhotoOverlay& overlay, const QImage& cut,
                       ChannelShift shift = {})
{
    QImage w = cellPicture.copy();
    // The shift runs only when it is switched on.
    if (shift.on) ShiftRGB(w, shift.red, shift.green, shift.blue);
    BlendPhotoOverlay(w, overlay);
    ApplyStretchedAlphaMask(w, cut);
    return AreaResampleVectorised(w, QRectF(w.rect()), w.width() / 4, w.height() / 4);
}

TEST(BlendCutReduce4, GivesTheStepsPictureBitForBit)
{
    struct Case {
        const char* name;
        int w, h;             // the cell picture
        TRectF part;          // of the 200 x 150 photo
        float opacity;        // 0: no blend
        std::int32_t shape;   // -1: no cut
        bool withAlpha;       // transparent and half-transparent picture pixels
        ChannelShift shift;   // on the fly: for opaque pictures only
    };
    // Parts read as left, top, right, bottom. The first part spans 71.25 - 40.25 = 31 photo pixels
    // and is enlarged onto 240 picture pixels.
    const Case cases[] = {
        {"a road cell: 240 px from 31 photo px, rounded square cut, shifted", 240, 240, {40.25f, 30.5f, 71.25f, 61.5f},
         0.25f, kShapeRect10, false, {true, 40, -25, 300}},
        {"a large cell: 320 px from 16 photo px, ellipse, shifted", 320, 320, {100.1f, 20.7f, 116.1f, 36.7f}, 0.25f,
         kShapeEllipse, false, {true, -90, 0, 12}},
        {"a hexagon over a picture with holes", 160, 160, {3.3f, 7.9f, 44.6f, 49.2f}, 0.3f, kShapeHexagonPointed,
         true, {}},
        {"a wide cell, uneven scales", 256, 128, {10.0f, 10.0f, 74.5f, 20.25f}, 0.1f, kShapeEllipse, false, {}},
        {"a small cell drawn in one band", 64, 48, {150.5f, 100.5f, 170.5f, 115.5f}, 0.06f, kShapeEllipse, false, {}},
        {"the part touching the photo's last pixels", 200, 200, {160.0f, 110.0f, 200.0f, 150.0f}, 0.2f, kShapeRect,
         false, {}},
        {"the part starting at the photo's origin", 120, 120, {0.0f, 0.0f, 29.99f, 29.99f}, 0.99f, -1, true, {}},
        {"strong opacity, fractional part", 96, 96, {55.55f, 66.66f, 77.77f, 88.88f}, 0.75f, kShapeHexagonFlat,
         false, {}},
        {"no blend, only the cut and the reduction", 240, 240, {}, 0.0f, kShapeEllipse, true, {}},
        {"no blend, a shift of nothing", 128, 128, {}, 0.0f, kShapeHexagonFlat, false, {true, 0, 0, 0}},
        {"no blend, no cut", 64, 64, {}, 0.0f, -1, true, {}},
    };
    // A fixed seed makes every case reproducible.
    std::mt19937 rng(7);
    const QImage source = photo(200, 150, rng);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage cellPicture = picture(c.w, c.h, rng, c.withAlpha);
        QImage cut;
        // A negative shape leaves the cut null.
        if (c.shape >= 0) {
            QImage mask;
            MakeShapeMask(c.shape, mask);
            cut = StretchAlphaMask(mask, c.w, c.h);
        }
        PhotoOverlay overlay;
        // With opacity 0 the overlay stays default-constructed.
        if (c.opacity > 0) {
            overlay.photo = &source;
            overlay.part = c.part;
            overlay.opacity = c.opacity;
        }
        const QImage steps = throughTheSteps(cellPicture, overlay, cut, c.shift);
        // Without and with the cut mask's rows sorted beforehand.
        const CutRows rows(cut);
        // Each case runs twice, without and with the sorted rows, and both runs must match the
        // steps.
        for (const CutRows* cutRows : {static_cast<const CutRows*>(nullptr), &rows}) {
            const QImage fast = BlendCutReduce4(cellPicture, overlay, cut, c.shift, cutRows);
            ASSERT_FALSE(fast.isNull()) << "the case is one the pass promises";
            ASSERT_EQ(fast.size(), steps.size());
            EXPECT_EQ(fast.format(), steps.format());
            // Zero differing pixels means the results match bit for bit.
            EXPECT_EQ(DifferingPixels(fast, steps), 0);
        }
    }
}

// Many random parts and opacities: the painter's fixed-point positions and its constant
// alpha must be followed for every one of them, not only for round numbers.
TEST(BlendCutReduce4, FollowsThePainterForRandomPartsAndOpacities)
{
    std::mt19937 rng(11);
    const QImage source = photo(300, 300, rng);
    QImage mask;
    MakeShapeMask(kShapeEllipse, mask);
    int compared = 0;
    for (int i = 0; i < 60; ++i) {
        // Sides are multiples of 4 from 64 to 296, as the four-to-one reduction requires.
        const int w = 4 * int(16 + rng() % 60), h = 4 * int(16 + rng() % 60);
        // A part starts before 200 and spans 2 to just under 62 units, so it stays within the
        // 300x300 photo.
        const float left = float(rng() % 200000) / 1000.0f, top = float(rng() % 200000) / 1000.0f;
        const float pw = 2.0f + float(rng() % 60000) / 1000.0f, ph = 2.0f + float(rng() % 60000) / 1000.0f;
        PhotoOverlay overlay;
        overlay.photo = &source;
        overlay.part = TRectF{left, top, left + pw, top + ph};
        // Opacity ranges from 0.051 to 0.990 and never reaches full opacity.
        overlay.opacity = 0.051f + float(rng() % 940) / 1000.0f;
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << w << " x " << h << " from " << left << ", " << top
                                        << " + " << pw << " x " << ph << " at " << overlay.opacity);
        // Every third case has transparent pixels and gets no shift. The other cases are opaque
        // and get random shifts of -150..150.
        const QImage cellPicture = picture(w, h, rng, i % 3 == 0);
        // Odd cases are cut by the stretched ellipse; even cases are not cut.
        const QImage cut = i % 2 ? StretchAlphaMask(mask, w, h) : QImage();
        ChannelShift shift;
        if (i % 3 != 0) shift = {true, int(rng() % 301) - 150, int(rng() % 301) - 150, int(rng() % 301) - 150};
        const CutRows rows(cut);
        const QImage fast = BlendCutReduce4(cellPicture, overlay, cut, shift, &rows);
        if (pw >= w || ph >= h) {
            EXPECT_TRUE(fast.isNull()) << "a part that is not enlarged is left to the steps";
            continue;
        }
        ASSERT_FALSE(fast.isNull());
        EXPECT_EQ(DifferingPixels(fast, throughTheSteps(cellPicture, overlay, cut, shift)), 0);
        ++compared;
    }
    // More than 40 of the 60 cases must produce a picture that is compared with the steps.
    EXPECT_GT(compared, 40);
}

TEST(BlendCutReduce4, LeavesToTheStepsWhatItCannotPromise)
{
    std::mt19937 rng(3);
    QImage source = photo(100, 100, rng);
    // A single transparent pixel at (50, 50), inside the part 40..60 used below.
    QImage withHole = source.copy();
    withHole.setPixel(50, 50, qRgba(0, 0, 0, 0));
    const QImage cellPicture = picture(120, 120, rng, false);
    const QImage withAlpha = picture(120, 120, rng, true);
    struct Case {
        const char* name;
        const QImage* photo;
        TRectF part;
        float opacity;
        QImage picture;
    };
    // Each case breaks one condition: a side of 118, a right edge of 101 past a 100-pixel photo, a
    // left edge of -0.5, 99 photo pixels shrunk onto 40, a transparent photo pixel, opacity 1,
    // RGB32 input, and a shift of a picture with transparent pixels.
    const Case cases[] = {
        {"a side not a multiple of four", &source, {10, 10, 30, 30}, 0.25f, cellPicture.copy(0, 0, 118, 120)},
        {"a part reaching past the photo", &source, {90, 10, 101, 21}, 0.25f, cellPicture},
        {"a part left of the photo", &source, {-0.5f, 10, 20, 30}, 0.25f, cellPicture},
        {"a part shrunk, not enlarged", &source, {0, 0, 99, 99}, 0.25f, cellPicture.copy(0, 0, 40, 40)},
        {"a transparent photo pixel in the part", &withHole, {40, 40, 60, 60}, 0.25f, cellPicture},
        {"full opacity", &source, {10, 10, 30, 30}, 1.0f, cellPicture},
        {"a picture in another format", &source, {10, 10, 30, 30}, 0.25f,
         cellPicture.convertToFormat(QImage::Format_RGB32)},
        {"a shift of a picture with transparent pixels", &source, {10, 10, 30, 30}, 0.25f, withAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoOverlay overlay;
        overlay.photo = c.photo;
        overlay.part = c.part;
        overlay.opacity = c.opacity;
        // Every case is called with a shift switched on and no cut, and each must give a null
        // picture.
        EXPECT_TRUE(BlendCutReduce4(c.picture, overlay, QImage(), ChannelShift{true, 10, 10, 10}).isNull());
    }
}

} // namespace

namespace {

// Rows sorted for one mask say nothing about another: the pass cuts by the mask it is
// given.
TEST(BlendCutReduce4, SortedRowsOfAnotherMaskAreNotUsed)
{
    std::mt19937 rng(5);
    const QImage cellPicture = picture(128, 128, rng, false);
    QImage ellipse, hexagon;
    MakeShapeMask(kShapeEllipse, ellipse);
    MakeShapeMask(kShapeHexagonPointed, hexagon);
    const QImage ellipseCut = StretchAlphaMask(ellipse, 128, 128);
    const QImage hexagonCut = StretchAlphaMask(hexagon, 128, 128);
    // Rows are sorted for the ellipse, while the pass receives the hexagon cut.
    const CutRows ellipseRows(ellipseCut);
    const QImage fast = BlendCutReduce4(cellPicture, PhotoOverlay{}, hexagonCut, ChannelShift{}, &ellipseRows);
    ASSERT_FALSE(fast.isNull());
    // The result must equal the steps cut by the hexagon.
    EXPECT_EQ(DifferingPixels(fast, throughTheSteps(cellPicture, PhotoOverlay{}, hexagonCut)), 0);
}

} // namespace

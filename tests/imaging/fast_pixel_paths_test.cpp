// The fast paths of the pixel operations against their plain rules: the vectorised
// area resampling against AreaResample, and the four-pixel blocks of ShiftRGB and of
// the mask cut against the per-pixel rule written out here.

#include "imaging/area_resample.h"
#include "imaging/bitmap_ops.h"
#include "imaging/byte_sums.h"
#include "tests/support/picture_compare.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Noise with runs of opaque, transparent and half-transparent pixels, so that both the
// four-pixel blocks and the per-pixel fallback are met.
QImage noise(int w, int h, std::mt19937& rng, QImage::Format format)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int run = (x / 8 + y) % 4;
            const int a = run == 0 ? 255 : run == 1 ? 0 : run == 2 ? int(rng() % 256) : 255;
            img.setPixel(x, y, qRgba(int(rng() % 256), int(rng() % 256), int(rng() % 256), a));
        }
    return img.convertToFormat(format);
}

TEST(AreaResampleVectorised, GivesTheSameBitmapAsThePlainResampling)
{
    std::mt19937 rng(9);
    struct Case {
        const char* name;
        QImage::Format format;
        QRectF rect;
        int W, H;
    };
    const Case cases[] = {
        {"premultiplied, strong reduction", QImage::Format_ARGB32_Premultiplied, QRectF(0, 0, 308, 308), 78, 78},
        {"straight alpha, fractional part", QImage::Format_ARGB32, QRectF(3.3, 7.75, 200.5, 101.2), 37, 19},
        {"opaque, enlargement", QImage::Format_RGB32, QRectF(10, 10, 20, 30), 64, 90},
        {"partly outside", QImage::Format_ARGB32_Premultiplied, QRectF(-20.5, 100, 150, 200), 33, 41},
        {"another format", QImage::Format_RGB888, QRectF(0, 0, 120, 90), 17, 13},
        {"whole-pixel reduction by 4", QImage::Format_ARGB32_Premultiplied, QRectF(0, 0, 320, 320), 80, 80},
        {"by 2, opaque, offset", QImage::Format_RGB32, QRectF(6, 4, 300, 200), 150, 100},
        {"by 8, straight alpha", QImage::Format_ARGB32, QRectF(0, 8, 320, 160), 40, 20},
        {"by 4 across, 2 down: not uniform", QImage::Format_ARGB32_Premultiplied, QRectF(0, 0, 320, 160), 80, 80},
        {"by 3: weights not exact", QImage::Format_ARGB32_Premultiplied, QRectF(0, 0, 300, 300), 100, 100},
        {"by 4 but reaching outside", QImage::Format_ARGB32_Premultiplied, QRectF(-4, 0, 320, 320), 80, 80},
        // The shapes the colour measurement asks for: a whole tile to 8 x 8 (by 41.4 and
        // by 33) and a cell's fractional region to 8 x 8 and 16 x 16.
        {"tile to 8 x 8, premultiplied", QImage::Format_ARGB32_Premultiplied, QRectF(0, 0, 331, 331), 8, 8},
        {"tile to 8 x 8, opaque", QImage::Format_RGB32, QRectF(0, 0, 264, 264), 8, 8},
        {"cell region to 8 x 8", QImage::Format_ARGB32_Premultiplied, QRectF(12.37, 40.5, 61.9, 61.9), 8, 8},
        {"cell region to 16 x 16", QImage::Format_RGB32, QRectF(100.25, 3.5, 47.3, 52.1), 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage src = noise(337, 331, rng, c.format);
        const QImage a = AreaResample(src, c.rect, c.W, c.H);
        const QImage b = AreaResampleVectorised(src, c.rect, c.W, c.H);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(DifferingPixels(a, b), 0);
        QImage blank(a.size(), a.format());
        blank.fill(0);
        EXPECT_GT(DifferingPixels(a, blank), 0); // not a blank result
    }
}

// Blocks of kx x ky pixels whose upper half is one colour and lower half the next value
// up in every channel: a block of an even pixel count then averages to exactly halfway
// between two bytes, where the rounding of the double sums decides the byte.
QImage halfwayBlocks(int w, int h, int kx, int ky, std::mt19937& rng, QImage::Format format)
{
    // An opaque picture keeps alpha 255 throughout, so that its conversion leaves the sums.
    const bool opaque = format == QImage::Format_RGB32;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int by = 0; by < h; by += ky)
        for (int bx = 0; bx < w; bx += kx) {
            const int a = opaque ? 255 : 1 + int(rng() % 254);
            const int r = int(rng() % std::uint32_t(a)), g = int(rng() % std::uint32_t(a)),
                      b = int(rng() % std::uint32_t(a));
            for (int y = by; y < std::min(h, by + ky); ++y) {
                const int up = (y - by) * 2 >= ky ? 1 : 0;
                for (int x = bx; x < std::min(w, bx + kx); ++x)
                    img.setPixel(x, y, qRgba(r + up, g + up, b + up, opaque ? 255 : a + up));
            }
        }
    return img.convertToFormat(format);
}

// The whole-pixel reductions (every target the mean of k x m whole pixels, as a whole
// tile measured on an 8 x 8 grid is) take whole-number sums; every other shape goes
// through the row filter. Both against the plain definition, on pictures of every size
// the measurement meets and on halfway sums, where the double rounding decides.
TEST(AreaResampleVectorised, WholePixelReductionsAndOddShapesGiveThePlainBitmap)
{
    std::mt19937 rng(21);
    enum Picture { Noise, Halfway };
    struct Case {
        const char* name;
        Picture picture;
        int w, h;
        QImage::Format format;
        QRectF rect;
        int W, H;
    };
    constexpr auto PM = QImage::Format_ARGB32_Premultiplied;
    constexpr auto Straight = QImage::Format_ARGB32;
    constexpr auto Opaque = QImage::Format_RGB32;
    const Case cases[] = {
        {"400 tile to 8 x 8 (by 50)", Noise, 400, 400, PM, QRectF(0, 0, 400, 400), 8, 8},
        {"400 tile to 8 x 8, halfway sums", Halfway, 400, 400, PM, QRectF(0, 0, 400, 400), 8, 8},
        {"400 tile to 8 x 8, opaque, halfway", Halfway, 400, 400, Opaque, QRectF(0, 0, 400, 400), 8, 8},
        {"400 tile to 8 x 8, straight alpha", Noise, 400, 400, Straight, QRectF(0, 0, 400, 400), 8, 8},
        {"200 tile to 8 x 8 (by 25, odd count)", Noise, 200, 200, PM, QRectF(0, 0, 200, 200), 8, 8},
        {"by 6, halfway sums", Halfway, 96, 96, PM, QRectF(0, 0, 96, 96), 16, 16},
        {"by 10 x 6, halfway sums", Halfway, 160, 96, PM, QRectF(0, 0, 160, 96), 16, 16},
        {"by 3 x 2 at an offset, halfway", Halfway, 90, 60, PM, QRectF(6, 4, 72, 48), 24, 24},
        {"by 7 x 5, opaque", Noise, 70, 50, Opaque, QRectF(0, 0, 70, 50), 10, 10},
        {"by 50 x 35 inside a larger picture", Noise, 400, 300, PM, QRectF(10, 20, 350, 280), 7, 8},
        {"by 4 x 2, halfway (exact weights)", Halfway, 64, 32, PM, QRectF(0, 0, 64, 32), 16, 16},
        {"by 1 across, 50 down", Halfway, 8, 400, PM, QRectF(0, 0, 8, 400), 8, 8},
        {"same size (by 1)", Noise, 13, 9, Straight, QRectF(0, 0, 13, 9), 13, 9},
        {"tile of 401 to 8 x 8 (not whole)", Noise, 401, 401, PM, QRectF(0, 0, 401, 401), 8, 8},
        {"fractional cell to 8 x 8", Noise, 300, 200, PM, QRectF(12.37, 40.5, 61.9, 61.9), 8, 8},
        {"fractional cell, opaque, halfway picture", Halfway, 300, 200, Opaque, QRectF(100.5, 0.25, 62, 62), 8, 8},
        {"whole-pixel start, fractional size", Noise, 300, 200, PM, QRectF(40, 40, 60.5, 61), 8, 8},
        {"touching the right and bottom edges", Noise, 300, 200, PM, QRectF(250, 150, 50, 50), 8, 8},
        {"touching the top-left corner, by 5", Halfway, 300, 200, PM, QRectF(0, 0, 40, 40), 8, 8},
        {"reaching past the right edge", Noise, 300, 200, PM, QRectF(280, 10, 40, 40), 8, 8},
        {"one pixel to 8 x 8", Noise, 30, 20, PM, QRectF(5, 6, 1, 1), 8, 8},
        {"one pixel to one", Noise, 30, 20, Straight, QRectF(29, 19, 1, 1), 1, 1},
        {"part of a pixel", Noise, 30, 20, Opaque, QRectF(3.25, 4.5, 0.5, 0.25), 8, 8},
        {"a 1 x 1 picture", Noise, 1, 1, PM, QRectF(0, 0, 1, 1), 8, 8},
        {"a 3 x 2 picture", Noise, 3, 2, PM, QRectF(0, 0, 3, 2), 8, 8},
        {"a 17 x 9 picture to 8 x 8", Noise, 17, 9, Opaque, QRectF(0, 0, 17, 9), 8, 8},
        {"a thin row", Noise, 300, 1, PM, QRectF(0, 0, 300, 1), 8, 8},
        {"many rows per target, few columns", Noise, 9, 700, PM, QRectF(0, 0, 9, 700), 3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage src = c.picture == Noise ? noise(c.w, c.h, rng, c.format)
                                              : halfwayBlocks(c.w, c.h, int(c.rect.width()) / c.W,
                                                              int(c.rect.height()) / c.H, rng, c.format);
        const QImage a = AreaResample(src, c.rect, c.W, c.H);
        const QImage b = AreaResampleVectorised(src, c.rect, c.W, c.H);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(b.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(DifferingPixels(a, b), 0);
        QImage blank(a.size(), a.format());
        blank.fill(0);
        EXPECT_GT(DifferingPixels(a, blank), 0); // not a blank result
    }
}

TEST(ShiftRGB, EveryPixelMovesByTheShiftClamped)
{
    struct Case {
        const char* name;
        int dR, dG, dB;
    };
    const Case cases[] = {{"up", 40, 3, 200}, {"down", -50, -1, -255}, {"mixed", 90, -70, 0}, {"beyond", 400, -300, 0}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage src = noise(61, 9, rng, QImage::Format_ARGB32_Premultiplied);
        QImage fast = src;
        ShiftRGB(fast, c.dR, c.dG, c.dB);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = reinterpret_cast<const QRgb*>(src.constScanLine(y))[x];
                QRgb want = p;
                const int a = qAlpha(p);
                if (a != 0) {
                    const QRgb s = a == 255 ? p : qUnpremultiply(p);
                    const QRgb shifted = qRgba(std::clamp(qRed(s) + c.dR, 0, 255), std::clamp(qGreen(s) + c.dG, 0, 255),
                                               std::clamp(qBlue(s) + c.dB, 0, 255), a);
                    want = a == 255 ? shifted : qPremultiply(shifted);
                }
                ASSERT_EQ(reinterpret_cast<const QRgb*>(fast.constScanLine(y))[x], want) << x << "," << y;
            }
    }
}

TEST(ApplyStretchedAlphaMask, CutsEveryPixelByTheMaskRule)
{
    std::mt19937 rng(4);
    const QImage target = noise(53, 11, rng, QImage::Format_ARGB32_Premultiplied);
    // A mask with wide inside and outside runs and a soft edge between them.
    QImage mask(53, 11, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 53; ++x) {
            const int band = (x + 3 * y) % 20;
            const int A = band < 8 ? 255 : band < 14 ? 0 : int(rng() % 256);
            mask.setPixel(x, y, qPremultiply(qRgba(255, 255, 255, A)));
        }
    QImage fast = target;
    ApplyStretchedAlphaMask(fast, mask);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 53; ++x) {
            const QRgb p = reinterpret_cast<const QRgb*>(target.constScanLine(y))[x];
            const int A = qAlpha(reinterpret_cast<const QRgb*>(mask.constScanLine(y))[x]);
            QRgb want = p;
            if (A < 128)
                want = 0;
            else if (qAlpha(p) == 255)
                want = A == 255 ? p : qPremultiply(qRgba(qRed(p), qGreen(p), qBlue(p), A));
            else if (qAlpha(p) != 0) {
                const QRgb s = qUnpremultiply(p);
                want = qPremultiply(qRgba(qRed(s), qGreen(s), qBlue(s), A));
            }
            ASSERT_EQ(reinterpret_cast<const QRgb*>(fast.constScanLine(y))[x], want) << x << "," << y;
        }
}

// A bitmap blended in row bands (kept on the calling thread) against the same blend drawn
// in one piece through the caller's canvas: every pixel the same, for enlarging, shrinking
// (the area-averaged path), fractional rectangles and heights around the band size.
TEST(BlendBitmap, InBandsGivesTheSameBitmapAsOneDraw)
{
    std::mt19937 rng(7);
    const QImage photo = noise(400, 300, rng, QImage::Format_ARGB32_Premultiplied);
    const QImage opaque =
        noise(400, 300, rng, QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    struct Case {
        const char* name;
        QSize size;
        TRectF source;
        TRectF target;
        float opacity;
        const QImage* src;
    };
    const Case cases[] = {
        {"cell of a photo enlarged four times",
         {248, 248},
         {10.3f, 20.7f, 72.1f, 82.5f},
         {0, 0, 248, 248},
         0.25f,
         &photo},
        {"opaque source at full opacity", {248, 248}, {0.5f, 0.5f, 62.5f, 62.5f}, {0, 0, 248, 248}, 1.0f, &opaque},
        {"shrunk more than twice", {130, 97}, {0, 0, 400, 300}, {0, 0, 130, 97}, 0.25f, &photo},
        {"fractional target", {200, 150}, {3, 4, 103, 79}, {1.5f, 2.25f, 190.5f, 140.75f}, 0.6f, &photo},
        {"one band exactly", {120, 64}, {0, 0, 50, 40}, {0, 0, 120, 64}, 0.25f, &photo},
        {"one row past a band", {120, 65}, {0, 0, 50, 40}, {0, 0, 120, 65}, 0.25f, &photo},
        {"tall", {60, 300}, {100, 0, 130, 300}, {0, 0, 60, 300}, 0.3f, &opaque},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage start = noise(c.size.width(), c.size.height(), rng, QImage::Format_ARGB32_Premultiplied);
        QImage banded = start.copy();
        BlendBitmap(banded, *c.src, c.source, c.target, c.opacity);
        QImage whole = start.copy();
        {
            Canvas canvas(whole);
            BlendBitmap(canvas, *c.src, c.source, c.target, c.opacity);
        }
        ASSERT_NE(whole, start); // the blend drew something
        EXPECT_EQ(DifferingPixels(banded, whole), 0);
    }
}

// A tile fitted in row bands against the same picture drawn in one piece: enlarged,
// shrunk by less and by more than half, and a height around the band size.
TEST(ResizeFill, InBandsGivesTheSameBitmapAsOneDraw)
{
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        QSize from, to;
    };
    const Case cases[] = {
        {"small tile enlarged", {66, 66}, {248, 248}},
        {"ready tile shrunk a little", {400, 400}, {248, 248}},
        {"shrunk more than twice", {400, 300}, {120, 90}},
        {"one row past a band", {130, 130}, {65, 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage src = noise(c.from.width(), c.from.height(), rng, QImage::Format_ARGB32_Premultiplied);
        const QImage banded = ResizeFill(src, c.to.width(), c.to.height());
        QImage whole(c.to, QImage::Format_ARGB32_Premultiplied);
        whole.fill(0);
        {
            Canvas canvas(whole);
            Canvas::Scene scene(canvas);
            DrawScaled(scene.painter(), QRectF(QPointF(0, 0), QSizeF(c.to)), src); // same proportions: all of src
        }
        ASSERT_EQ(banded.size(), whole.size());
        EXPECT_EQ(DifferingPixels(banded, whole), 0);
    }
}

} // namespace

// The column sums under the whole-pixel measurement and the fingerprint, against a plain
// loop: widths that end inside a vector and inside a cache line, and the most rows, all
// bytes 255, which fill 16 bits to the last value.
TEST(SumRowBytes, EveryColumnIsTheSumOfItsRows)
{
    struct Case {
        const char* name;
        int rows, bytes;
        bool full; // all bytes 255
    };
    const Case cases[] = {
        {"one row", 1, 1600, false},
        {"fifty rows of a 400 tile", 50, 1600, false},
        {"odd width", 13, 283, false},
        {"narrower than a vector", 7, 29, false},
        {"the most rows, full", kMaxSummedRows, 200, true},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::uint8_t>> rows(std::size_t(c.rows),
                                                    std::vector<std::uint8_t>(std::size_t(c.bytes)));
        std::vector<const std::uint8_t*> lines;
        for (auto& row : rows) {
            for (auto& b : row)
                b = c.full ? 255 : std::uint8_t(rng());
            lines.push_back(row.data());
        }
        std::vector<std::uint16_t> sums(std::size_t(c.bytes) + 1, 0xABCD); // one guard past the end
        SumRowBytes(lines.data(), c.rows, c.bytes, sums.data());
        for (int i = 0; i < c.bytes; ++i) {
            unsigned want = 0;
            for (const auto& row : rows)
                want += row[std::size_t(i)];
            ASSERT_EQ(sums[std::size_t(i)], want) << "column " << i;
        }
        EXPECT_EQ(sums.back(), 0xABCD);
    }
}

TEST(AllOpaque, FindsAnyPixelBelowFullAlpha)
{
    std::vector<std::uint32_t> pixels(37, 0xFF123456u);
    EXPECT_TRUE(AllOpaque(pixels.data(), int(pixels.size())));
    for (std::size_t at : {std::size_t(0), std::size_t(9), std::size_t(36)}) {
        SCOPED_TRACE(at);
        std::vector<std::uint32_t> p = pixels;
        p[at] = 0xFE123456u;
        EXPECT_FALSE(AllOpaque(p.data(), int(p.size())));
    }
}

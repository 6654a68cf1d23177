/*
 * Tests the viewing-distance model against an independent CIE76 Delta E reference. The helpers
 * build solid, checkerboard and seeded noisy pictures and prepare each one at its own size. The
 * tests then score pairs with ViewingScore at several distances and compare the result with Delta
 * E values worked out here in double precision. Other tests check that FilterOpponent agrees with
 * FilterOpponentPlain, that SeenFromDistance caps the resolution, and that the geometry helpers
 * give the expected values. They also cover tile recognisability, the nearest-distance search of
 * PhotoAppearsFrom and the edges of each ViewingScoreBand.
 */
#include "imaging/viewing_distance.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// CIE76 Delta E*ab of two sRGB colours, computed here in double from the textbook
// formulas, independently of the model's own conversions.
double linear(int v)
{
    // Standard sRGB decoding to linear light, with a straight segment below 0.04045. For example v
    // = 255 gives 1.0, and v = 10 gives s = 0.0392, which falls on the straight segment and yields
    // 0.00303.
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}
void xyzOf(const double rgb[3], double xyz[3])
{
    // Linear sRGB to XYZ. The Y row sums to 1.0, so white (1, 1, 1) gives Y = 1, X = 0.9505 and Z
    // = 1.089, which is the white point used in labOfXyz.
    xyz[0] = 0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2];
    xyz[1] = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    xyz[2] = 0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2];
}
void labOfXyz(const double xyz[3], double lab[3])
{
    // The D65 white, so sRGB white comes out as L = 100, a = b = 0.
    const double white[3] = {0.95047, 1.0, 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        const double t = xyz[i] / white[i];
        // 216/24389 is (6/29)^3. Below it, the straight segment with slope 841/108 meets the cube
        // root at the same value and keeps f continuous.
        f[i] = t > 216.0 / 24389.0 ? std::cbrt(t) : t * 841.0 / 108.0 + 4.0 / 29.0;
    }
    // L depends on Y alone. Y = 1 gives f = 1 and L = 100, while Y = 0 gives f = 4/29 and L = 116
    // * 4/29 - 16 = 0.
    lab[0] = 116 * f[1] - 16;
    lab[1] = 500 * (f[0] - f[1]);
    lab[2] = 200 * (f[1] - f[2]);
}
double deltaE(const double xyzA[3], const double xyzB[3])
{
    double a[3], b[3];
    labOfXyz(xyzA, a);
    labOfXyz(xyzB, b);
    // CIE76 is the plain Euclidean distance in L*a*b*.
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
void xyzOfColour(QRgb c, double xyz[3])
{
    const double rgb[3] = {linear(qRed(c)), linear(qGreen(c)), linear(qBlue(c))};
    xyzOf(rgb, xyz);
}
// Goes through XYZ so that tests can average colours in linear light (the XYZ overload) rather
// than in sRGB bytes.
double deltaE(QRgb a, QRgb b)
{
    double xa[3], xb[3];
    xyzOfColour(a, xa);
    xyzOfColour(b, xb);
    return deltaE(xa, xb);
}

QImage solid(int w, int h, QRgb c)
{
    // RGB32 carries no alpha, so the fill colour's alpha byte plays no part.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

QImage checkerboard(int w, int h, QRgb a, QRgb b)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x + y) % 2 ? b : a);
    return img;
}

// Smooth shapes plus noise: something with both coarse and fine detail.
QImage photoLike(int w, int h, std::uint32_t seed)
{
    // A fixed seed makes the picture, and so each score, repeatable from run to run.
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Noise from 0 to 39, shifted by -20 below, so each channel varies by -20..19 around
            // its smooth value.
            const int n = int(rng() % 40);
            const int r = std::clamp(int(128 + 100 * std::sin(x * 0.05)) + n - 20, 0, 255);
            const int g = std::clamp(int(128 + 100 * std::cos(y * 0.07)) + n - 20, 0, 255);
            // (x * y) % 256 changes quickly from pixel to pixel and supplies the fine detail that
            // the sine and cosine channels lack.
            const int b = std::clamp((x * y) % 256 + n - 20, 0, 255);
            img.setPixel(x, y, qRgb(r, g, b));
        }
    return img;
}

OpponentPicture prepared(const QImage& img)
{
    // Passing the image's own size as the target.
    return PrepareViewingPicture(img, img.size());
}

} // namespace

TEST(ViewingScore, IdenticalPicturesScoreZeroAtEveryDistance)
{
    const OpponentPicture p = prepared(photoLike(90, 60, 1));
    for (double d : {0.3, 1.0, 4.0, 20.0}) {
        SCOPED_TRACE(d);
        // Exact equality: a picture scored against itself must give zero, not just something close
        // to it.
        EXPECT_EQ(ViewingScore(p, p, 500, d), 0.0);
    }
}

TEST(ViewingScore, AUniformColourShiftScoresItsDeltaEAtEveryDistance)
{
    struct Case {
        const char* name;
        QRgb a, b;
    };
    const Case cases[] = {{"grey to lighter grey", qRgb(120, 120, 120), qRgb(140, 140, 140)},
                          {"red to orange", qRgb(200, 40, 30), qRgb(220, 120, 30)},
                          {"dark blue to dark green", qRgb(20, 30, 90), qRgb(20, 80, 40)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpponentPicture a = prepared(solid(40, 30, c.a));
        const OpponentPicture b = prepared(solid(40, 30, c.b));
        const double expected = deltaE(c.a, c.b);
        // Guards each case, so that the 0.1% relative tolerance below is tested against a real
        // colour difference.
        ASSERT_GT(expected, 5.0);
        for (double d : {0.3, 1.0, 3.0, 20.0}) {
            SCOPED_TRACE(d);
            EXPECT_NEAR(ViewingScore(a, b, 400, d), expected, 1e-3 * expected);
        }
    }
}

TEST(ViewingScore, AFineCheckerboardBlendsToItsMeanFromFarAndShowsItsContrastFromNear)
{
    struct Case {
        const char* name;
        QRgb a, b;
        bool referenceIsMean; // otherwise the reference is colour a
    };
    const Case cases[] = {{"greys against their mean", qRgb(60, 60, 60), qRgb(210, 210, 210), true},
                          {"red and green against their mean", qRgb(220, 30, 30), qRgb(30, 180, 40), true},
                          {"blue and yellow against the blue", qRgb(40, 40, 200), qRgb(230, 220, 40), false}};
    // (Against the blue, the far score is the mean's distance from the blue and the near
    // one half the blue-yellow difference, which is the larger.)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage board = checkerboard(64, 64, c.a, c.b);
        double xa[3], xb[3], mean[3];
        xyzOfColour(c.a, xa);
        xyzOfColour(c.b, xb);
        for (int i = 0; i < 3; ++i)
            mean[i] = (xa[i] + xb[i]) / 2;
        const OpponentPicture test = prepared(board);
        // The reference is uniform: the board's mean in light, or colour a.
        OpponentPicture reference = test;
        const OpponentPicture one = PrepareViewingPicture(c.referenceIsMean ? board : solid(1, 1, c.a), QSize(1, 1));
        for (int ch = 0; ch < 3; ++ch)
            std::fill(reference.planes[ch].begin(), reference.planes[ch].end(), one.planes[ch][0]);
        const double* ref = c.referenceIsMean ? mean : xa;
        // For the mean reference this is 0. Against colour a it is the mean's distance from a.
        const double far = deltaE(mean, ref);
        // Half the pixels are a and half are b, so the per-pixel near score is the average of
        // their two distances. Against a this is (0 + deltaE(b, a)) / 2.
        const double near = (deltaE(xa, ref) + deltaE(xb, ref)) / 2;
        // The near and far expectations must differ by more than 10, so that each score can tell
        // which of them it matched.
        ASSERT_GT(std::abs(near - far), 10.0);

        // 64 pixels over 64 mm: from 20 m a pixel is 0.0029 degree; over 6.4 m from 1 m,
        // 5.7 degrees, far wider than every kernel but the widest.
        EXPECT_NEAR(ViewingScore(reference, test, 64, 20.0), far, 0.5);
        // From near, that kernel's negative lobe raises the luminance contrast by 12%,
        // which in CIELAB weighs most on the darker colour.
        const double nearScore = ViewingScore(reference, test, 6400, 1.0);
        // The lower bound sits slightly below the near value and the upper bound allows for the
        // contrast boost from the kernel's negative lobe.
        EXPECT_GT(nearScore, 0.95 * near);
        EXPECT_LT(nearScore, 1.5 * near);
    }
}

TEST(ViewingScore, FallsOnceTheChecksAreFinerThanTheEyeResolves)
{
    // Checks of 10 mm subtend 0.036 degree from 16 m, about the luminance kernel's spread.
    const QImage board = checkerboard(48, 48, qRgb(90, 90, 90), qRgb(200, 200, 200));
    const OpponentPicture test = prepared(board);
    const OpponentPicture mean = PrepareViewingPicture(board, QSize(1, 1));
    OpponentPicture reference = test;
    for (int ch = 0; ch < 3; ++ch)
        std::fill(reference.planes[ch].begin(), reference.planes[ch].end(), mean.planes[ch][0]);
    // 48 pixels over 480 mm makes each check 10 mm. At 12 m the checks must still be visible, and
    // at 16 m the score must already have dropped.
    const double at12 = ViewingScore(reference, test, 480, 12), at16 = ViewingScore(reference, test, 480, 16);
    EXPECT_GT(at12, 10.0);
    EXPECT_LT(at16, at12);
    for (double d : {24.0, 32.0, 48.0}) {
        SCOPED_TRACE(d);
        // Past 16 m the score must fall below both 0.5 and a tenth of the 16 m score.
        EXPECT_LT(ViewingScore(reference, test, 480, d), std::min(0.5, at16 / 10));
    }
}

TEST(ViewingFilter, WideKernelsOnACoarseGridMatchThePlainConvolution)
{
    const OpponentPicture p = prepared(photoLike(150, 110, 7));
    for (double spd : {5.0, 20.0, 40.0}) {
        SCOPED_TRACE(spd);
        const OpponentPicture plain = FilterOpponentPlain(p, spd);
        const OpponentPicture fast = FilterOpponent(p, spd);
        // Only the width is compared; the loops below index both planes by the plain picture's
        // size.
        ASSERT_EQ(fast.width, plain.width);
        for (int c = 0; c < 3; ++c) {
            const auto [lo, hi] = std::minmax_element(p.planes[c].begin(), p.planes[c].end());
            // The tolerance is 1% of each input channel's own range, so channels with small
            // spreads are not held to an absolute bound.
            const float range = *hi - *lo;
            float worst = 0;
            for (std::size_t i = 0; i < plain.planes[c].size(); ++i)
                worst = std::max(worst, std::abs(plain.planes[c][i] - fast.planes[c][i]));
            EXPECT_LT(worst, 0.01f * range) << "channel " << c;
        }
        // A combined check: the mean colour error between the two filters must stay under 0.1
        // Delta E.
        EXPECT_LT(MeanDeltaE76(plain, fast), 0.1);
    }
}

TEST(ViewingFilter, ShowsAUniformColourUnchanged)
{
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(200, 60, 20), qRgb(10, 120, 230)};
    for (QRgb c : colours) {
        SCOPED_TRACE(c);
        // 30 px over 300 mm viewed from 2 m, then converted back to an image.
        const QImage shown = SeenPictureToImage(SeenFromDistance(prepared(solid(30, 20, c)), 300, 2.0));
        ASSERT_FALSE(shown.isNull());
        // Both a corner and the centre are checked, so the picture's edges must not pull the
        // colour away from the fill either.
        for (QPoint at : {QPoint(0, 0), QPoint(shown.width() / 2, shown.height() / 2)}) {
            const QRgb v = shown.pixel(at);
            EXPECT_NEAR(qRed(v), qRed(c), 1);
            EXPECT_NEAR(qGreen(v), qGreen(c), 1);
            EXPECT_NEAR(qBlue(v), qBlue(c), 1);
        }
    }
}

TEST(ViewingFilter, WorksAtTheResolutionTheEyeResolvesFromThere)
{
    const OpponentPicture p = prepared(photoLike(400, 200, 3));
    // 400 px over 1000 mm: 7 px per degree from 1 m (kept), 140 from 20 m (reduced to 40).
    EXPECT_EQ(SeenFromDistance(p, 1000, 1.0).width, 400);
    const OpponentPicture far = SeenFromDistance(p, 1000, 20.0);
    EXPECT_NEAR(PixelsPerDegree(far.width, 1000, 20.0), kMaxSamplesPerDegree, 0.5);
    // Reducing the width keeps the 2:1 aspect ratio to within one pixel.
    EXPECT_NEAR(far.height * 2, far.width, 1);
}

TEST(ViewingGeometry, PixelsPerDegreeAndPictureSizes)
{
    // 1000 px over 1000 mm is 1 px per mm. One degree at 1000 mm spans 2 * 1000 * tan(0.5 degree)
    // = 17.4537 mm.
    EXPECT_NEAR(PixelsPerDegree(1000, 1000, 1.0), 17.4537, 1e-3);
    // Half the width doubles the pixels per mm, and twice the distance doubles the mm per degree,
    // so the result is 4 times larger.
    EXPECT_NEAR(PixelsPerDegree(1000, 500, 2.0), 4 * 17.4537, 1e-2);
    // The long side is capped at 1536 by default and the aspect ratio is kept. A picture already
    // under the cap is left unchanged.
    EXPECT_EQ(ViewingPictureSize(QSize(8000, 4000)), QSize(1536, 768));
    EXPECT_EQ(ViewingPictureSize(QSize(300, 200)), QSize(300, 200));
    // An explicit limit of 100 shrinks 3000 x 1 to 100 x 1.
    EXPECT_EQ(ViewingPictureSize(QSize(3000, 1), 100), QSize(100, 1));
    EXPECT_TRUE(PrepareViewingPicture(QImage(), QSize(10, 10)).isNull());
}

TEST(TilesRecognisable, UpToTheDistanceWhereACellSubtendsHalfADegree)
{
    struct Case {
        const char* name;
        double cellMm;
    };
    const Case cases[] = {{"48 cells over a metre", 1000.0 / 48}, {"one centimetre", 10}, {"a 10 cm tile", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double d = TilesRecognisableUpTo(c.cellMm);
        // The angle a cell subtends at d metres, with d converted to mm.
        const double degrees = 2 * std::atan(c.cellMm / 2 / (d * 1000)) * 180 / 3.14159265358979;
        EXPECT_NEAR(degrees, kTileRecognisableDegrees, 1e-9);
    }
    // 10 mm / (2 * tan(0.25 degree)) = 1145.9 mm, which is about 1.146 m.
    EXPECT_NEAR(TilesRecognisableUpTo(10), 1.146, 1e-3);
}

TEST(PhotoAppearsFrom, IsTheNearestDistanceWhereTheScoreFallsBelowTheThreshold)
{
    const OpponentPicture board = prepared(checkerboard(48, 48, qRgb(30, 30, 30), qRgb(230, 230, 230)));
    // 171 lies near the sRGB value whose linear light, about 0.40, is the mean of 30 and 230
    // (0.012 and 0.79). The grey is therefore roughly what the board blends to.
    const OpponentPicture grey = prepared(solid(48, 48, qRgb(171, 171, 171)));
    for (double threshold : {5.0, kPhotoAppearsScore}) {
        SCOPED_TRACE(threshold);
        // Searches between 0.1 m and 100 m.
        const std::optional<double> d = PhotoAppearsFrom(grey, board, 480, threshold, 0.1, 100);
        ASSERT_TRUE(d.has_value());
        EXPECT_LT(ViewingScore(grey, board, 480, *d), threshold);
        // The answer must be the nearest distance to within 3%: it scores below the threshold, but
        // 3% closer it does not.
        EXPECT_GE(ViewingScore(grey, board, 480, *d / 1.03), threshold);
    }

    // A colour 25 Delta E away never reads as the photo; the same picture always does.
    const OpponentPicture other = prepared(solid(48, 48, qRgb(100, 171, 171)));
    EXPECT_GT(ViewingScore(grey, other, 480, 100), kPhotoAppearsScore);
    // With the default arguments, no distance in the search range brings the score under the
    // threshold, so no value is returned.
    EXPECT_FALSE(PhotoAppearsFrom(grey, other, 480).has_value());
    // Identical pictures score 0, so the search returns its lower bound.
    EXPECT_EQ(PhotoAppearsFrom(grey, grey, 480, kPhotoAppearsScore, 0.3, 20), 0.3);
}

TEST(ViewingScoreBand, NamesTheBands)
{
    struct Case {
        double score;
        const char* band;
    };
    const Case cases[] = {{0, "indistinguishable from the photo"},
                          {4.99, "indistinguishable from the photo"},
                          {5, "the photo; the tiles are hardly noticed"},
                          {19.99, "reads as the photo, the tiles as its texture"},
                          {20, "tiles first, the photo shows through them"},
                          {29.9, "tiles first, the photo shows through them"},
                          {30, "mostly tiles"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // The cases test both sides of 5, 20 and 30, which shows that each band includes its lower
        // edge.
        EXPECT_EQ(ViewingScoreBand(c.score).toStdString(), c.band);
    }
}

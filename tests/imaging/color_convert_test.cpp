/*
 * Tests the colour conversions and the two picture-distance measures. Covered are ARGB packing,
 * RGB to Lab, RGB to HSV and back, colour enhancement, and ImgColorDiff and ImgColorDiff64 over
 * TimgColorInfo records with the CenterWeights grid. The helpers fill every sample of a record
 * (ci1, each ci4 and each ci64 entry) through CompleteColorInfo, so a test can change one field of
 * a copy and check how each measure weighs it. Expected values are exact integers or near-exact
 * doubles, so any change in rounding inside the conversions shows up here.
 */
#include "imaging/color_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

TimgColorInfo randomInfo(std::mt19937& rng)
{
    TimgColorInfo info;
    // Zeroing first gives fixed values to the bytes that CompleteColorInfo leaves unwritten (the
    // HSL part, as a later test shows).
    std::memset(&info, 0, sizeof info);
    // Each channel is rng() % 256, so it lies in 0..255; a fixed seed gives the same records on
    // every run.
    auto fill = [&](TColorInfo15& e) { CompleteColorInfo(e, rng() % 256, rng() % 256, rng() % 256); };
    fill(info.ci1);
    for (TColorInfo15& e : info.ci4)
        fill(e);
    for (TColorInfo15& e : info.ci64)
        fill(e);
    return info;
}

// Every sample holds the same colour, so two copies differ only in the fields a test edits.
TimgColorInfo uniformInfo(int r, int g, int b)
{
    TimgColorInfo info;
    std::memset(&info, 0, sizeof info);
    CompleteColorInfo(info.ci1, r, g, b);
    for (TColorInfo15& e : info.ci4)
        CompleteColorInfo(e, r, g, b);
    for (TColorInfo15& e : info.ci64)
        CompleteColorInfo(e, r, g, b);
    return info;
}

// The first weight scales the squared lightness differences and the second the squared RGB
// differences. With the flag false, lightness is included.
constexpr ColorMatchSettings kLightRgb{1.0f, 1.0f, false};
// With the flag set, the Lab lightness is ignored and only the RGB part counts, as the ci1 test
// shows.
constexpr ColorMatchSettings kRgb{1.0f, 1.0f, true};

} // namespace

TEST(MakeColor, PacksAlphaRedGreenBlue)
{
    // Alpha is the top byte, then red, green and blue: 132, 112 and 94 are 0x84, 0x70 and 0x5E.
    EXPECT_EQ(MakeColor(132, 112, 94, 255), 0xFF84705Eu);
    EXPECT_EQ(MakeColor(0, 0, 0, 0), 0u);
    EXPECT_EQ(MakeColor(1, 2, 3, 4), 0x04010203u);
    int a, r, g, b;
    // SplitColor reverses the packing: 0xC8, 0x64 and 0x32 are 200, 100 and 50.
    SplitColor(0x80C86432u, a, r, g, b);
    EXPECT_EQ(a, 0x80);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(g, 100);
    EXPECT_EQ(b, 50);
    // Only the low byte of each channel is kept: 0x1FF gives 0xFF and 0x107 gives 7.
    const Trgba c = MakeRgba(0x1FF, 0x100 + 7, 3, 255);
    EXPECT_EQ(c.r, 0xFF);
    EXPECT_EQ(c.g, 7);
    EXPECT_EQ(c.b, 3);
    EXPECT_EQ(c.a, 255);
}

TEST(RGBToLab, MatchesTheReferenceValues)
{
    struct Case {
        const char* name;
        int r, g, b, L, a, bb;
    };
    // The a and bb values are signed, but RGBToLab returns a and b biased by 128, so 128 means no
    // chroma.
    const Case cases[] = {
        {.name = "black", .r = 0, .g = 0, .b = 0, .L = 0, .a = 0, .bb = 0},
        {.name = "white", .r = 255, .g = 255, .b = 255, .L = 100, .a = 0, .bb = 0},
        {.name = "mid grey is L 76", .r = 128, .g = 128, .b = 128, .L = 76, .a = 0, .bb = 0},
        {.name = "dark grey takes the linear branch", .r = 2, .g = 2, .b = 2, .L = 7, .a = 0, .bb = 0},
        {.name = "red", .r = 255, .g = 0, .b = 0, .L = 53, .a = 80, .bb = 67},
        {.name = "green", .r = 0, .g = 255, .b = 0, .L = 88, .a = -86, .bb = 83},
        {.name = "blue", .r = 0, .g = 0, .b = 255, .L = 32, .a = 79, .bb = -108},
        {.name = "skin", .r = 132, .g = 112, .b = 94, .L = 73, .a = 3, .bb = 9},
        {.name = "orange", .r = 200, .g = 100, .b = 50, .L = 74, .a = 17, .bb = 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int L, ap, bp;
        RGBToLab(c.r, c.g, c.b, L, ap, bp);
        EXPECT_EQ(L, c.L);
        EXPECT_EQ(ap - 128, c.a);
        EXPECT_EQ(bp - 128, c.bb);
    }
}

TEST(RGBToLab, GreysHaveNoColourAndLightnessRisesWithTheGrey)
{
    // Starting at -1 lets the first grey, with L 0, pass the rising check.
    int previous = -1;
    for (int v = 0; v < 256; ++v) {
        int L, ap, bp;
        RGBToLab(v, v, v, L, ap, bp);
        ASSERT_EQ(ap, 128) << v;
        ASSERT_EQ(bp, 128) << v;
        ASSERT_GE(L, previous) << v;
        ASSERT_LE(L, 100);
        previous = L;
    }
    // After the loop, previous holds the L of grey 255, which must reach exactly 100.
    EXPECT_EQ(previous, 100);
}

TEST(CompleteColorInfo, FillsLabRgbAndRgbaButNotHsl)
{
    TColorInfo15 e;
    // Filling with 0xAB marks every byte, so any byte that CompleteColorInfo leaves alone still
    // reads 0xAB afterwards.
    std::memset(&e, 0xAB, sizeof e);
    CompleteColorInfo(e, 132, 112, 94);
    // The stored Lab is float and unbiased (3 and 9 rather than 131 and 137), with W set to 1.
    EXPECT_EQ(e.Lab.X, 73.0f);
    EXPECT_EQ(e.Lab.Y, 3.0f);
    EXPECT_EQ(e.Lab.Z, 9.0f);
    EXPECT_EQ(e.Lab.W, 1.0f);
    EXPECT_EQ(e.rgb, 0xFF84705Eu);
    EXPECT_EQ(e.rgba.r, 132);
    EXPECT_EQ(e.rgba.g, 112);
    EXPECT_EQ(e.rgba.b, 94);
    EXPECT_EQ(e.rgba.a, 255);
    // The stored bytes: rgb little-endian B, G, R, A at offset 28.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&e);
    // Reading 0x5E first assumes a little-endian host.
    EXPECT_EQ(bytes[28], 0x5E);
    EXPECT_EQ(bytes[29], 0x70);
    EXPECT_EQ(bytes[30], 0x84);
    EXPECT_EQ(bytes[31], 0xFF);
    float lab[4];
    std::memcpy(lab, bytes, sizeof lab);
    EXPECT_EQ(lab[0], 73.0f);
    EXPECT_EQ(lab[3], 1.0f);
    // Bytes 16 to 27, between Lab and rgb, are the HSL part, which must stay untouched.
    for (int i = 16; i < 28; ++i)
        EXPECT_EQ(bytes[i], 0xAB) << "hsl byte " << i;
}

TEST(RGBToHSV, MatchesTheReferenceValues)
{
    struct Case {
        const char* name;
        int r, g, b;
        double H, S, V;
    };
    // H is in degrees and S and V are in percent. For orange, max 200 and min 50 give S = 150/200
    // × 100 = 75 and H = 60 × (100 − 50)/150 = 20.
    const Case cases[] = {
        {.name = "orange", .r = 200, .g = 100, .b = 50, .H = 20, .S = 75, .V = 200 * 100.0 / 255},
        {.name = "black without a division by zero", .r = 0, .g = 0, .b = 0, .H = 0, .S = 0, .V = 0},
        {.name = "grey", .r = 128, .g = 128, .b = 128, .H = 0, .S = 0, .V = 128 * 100.0 / 255},
        {.name = "white", .r = 255, .g = 255, .b = 255, .H = 0, .S = 0, .V = 100},
        {.name = "red", .r = 255, .g = 0, .b = 0, .H = 0, .S = 100, .V = 100},
        {.name = "green", .r = 0, .g = 255, .b = 0, .H = 120, .S = 100, .V = 100},
        {.name = "blue", .r = 0, .g = 0, .b = 255, .H = 240, .S = 100, .V = 100},
        {.name = "magenta wraps below 360",
         .r = 255,
         .g = 0,
         .b = 128,
         .H = 360 - 128 * 60.0 / 255,
         .S = 100,
         .V = 100},
        {.name = "yellow", .r = 255, .g = 255, .b = 0, .H = 60, .S = 100, .V = 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double H, S, V;
        RGBToHSV(c.r, c.g, c.b, H, S, V);
        // A tolerance is used because H, S and V come from divisions.
        EXPECT_NEAR(H, c.H, 1e-9);
        EXPECT_NEAR(S, c.S, 1e-9);
        EXPECT_NEAR(V, c.V, 1e-9);
    }
    double H, S, V;
    RGBToHSV(200, 100, 50, H, S, V);
    // Pins V to 200 × 100 / 255 to twelve places.
    EXPECT_NEAR(V, 78.4313725490196, 1e-12);
}

TEST(HSVToRGB, ConvertsBackWithTruncation)
{
    struct Case {
        const char* name;
        int r, g, b, gray;
    };
    // The channels must come back exactly, while the grey value is truncated, so mid grey gives
    // 127.
    const Case cases[] = {
        {"grey", 128, 128, 128, 127}, {"red", 255, 0, 0, 76},        {"green", 0, 255, 0, 149},
        {"blue", 0, 0, 255, 29},      {"white", 255, 255, 255, 255}, {"black", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double H, S, V;
        RGBToHSV(c.r, c.g, c.b, H, S, V);
        int r, g, b, gray;
        HSVToRGB(H, S, V, r, g, b, gray);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(gray, c.gray);
    }
}

TEST(HSVToRGB, EverySectorOfTheHueCircle)
{
    struct Case {
        double H;
        int r, g, b;
    };
    // Full saturation and value at the middle of each 60-degree sector.
    const Case cases[] = {{30, 255, 127, 0},  {90, 127, 255, 0},  {150, 0, 255, 127},
                          {210, 0, 127, 255}, {270, 127, 0, 255}, {330, 255, 0, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.H);
        int r, g, b, gray;
        HSVToRGB(c.H, 100, 100, r, g, b, gray);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

TEST(HSVToRGB, AHueJustBelowAFullTurnIsRedNotUndefined)
{
    // h - Floor(h) rounds to 1.0 here, which would select a seventh sector.
    int r = -1, g = -1, b = -1, gray = -1;
    HSVToRGB(-1e-17, 100, 100, r, g, b, gray);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    // 720 is two full turns and must land in the same sector as 0 degrees.
    HSVToRGB(720, 100, 100, r, g, b, gray);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
}

TEST(EnhanceColor, BoostsSaturationAndValueAndSetsAlpha)
{
    struct Case {
        const char* name;
        TAlphaColor in;
        float factor;
        TAlphaColor out;
    };
    // The expected orange (255, 84, 0) is its hue at full saturation and value, and grey 128 × 1.5
    // gives 192. The boosted values are therefore held within range.
    const Case cases[] = {
        {"orange", MakeColor(200, 100, 50, 255), 1.5f, MakeColor(255, 84, 0, 255)},
        {"grey", MakeColor(128, 128, 128, 255), 1.5f, MakeColor(192, 192, 192, 255)},
        {"alpha is not kept", MakeColor(128, 128, 128, 0), 1.5f, MakeColor(192, 192, 192, 255)},
        {"black stays black", MakeColor(0, 0, 0, 7), 2.0f, MakeColor(0, 0, 0, 255)},
        {"white is capped", MakeColor(255, 255, 255, 255), 3.0f, MakeColor(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result's alpha is 255 whatever the input alpha was.
        EXPECT_EQ(EnhanceColor(c.in, c.factor), c.out);
    }
}

TEST(ImgColorDiff, IsZeroOnItselfAndSymmetric)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 50; ++i) {
        const TimgColorInfo a = randomInfo(rng);
        const TimgColorInfo b = randomInfo(rng);
        // The third setting uses unequal, non-unit weights.
        for (const ColorMatchSettings& s : {kLightRgb, kRgb, ColorMatchSettings{0.5f, 5.0f, false}}) {
            EXPECT_EQ(ImgColorDiff(a, a, s), 0.0);
            EXPECT_EQ(ImgColorDiff(a, b, s), ImgColorDiff(b, a, s));
            // This relies on two random records differing somewhere in the compared fields.
            EXPECT_GT(ImgColorDiff(a, b, s), 0.0);
        }
        EXPECT_EQ(ImgColorDiff64(a, a), 0);
        EXPECT_EQ(ImgColorDiff64(a, b), ImgColorDiff64(b, a));
        EXPECT_GT(ImgColorDiff64(a, b), 0);
    }
}

TEST(ImgColorDiff, TenUnitsOfLightnessInCi1Give100)
{
    TimgColorInfo a = uniformInfo(100, 100, 100);
    TimgColorInfo b = a;
    // Ten units of L in ci1, squared, give 100 at weight 1, and 2.5 × 100 = 250 at lightness
    // weight 2.5.
    b.ci1.Lab.X += 10;
    EXPECT_EQ(ImgColorDiff(a, b, kLightRgb), 100.0);
    EXPECT_EQ(ImgColorDiff(a, b, kRgb), 0.0); // RGB Match ignores L
    EXPECT_DOUBLE_EQ(ImgColorDiff(a, b, ColorMatchSettings{2.5f, 1.0f, false}), 250.0);
}

TEST(ImgColorDiff, WeighsEachOfTheFiveSamples)
{
    const TimgColorInfo a = uniformInfo(10, 20, 30);
    TimgColorInfo b = a;
    // The measure sums squared differences over ci1 and the four ci4 samples. Here the RGB part is
    // 25 + 1 = 26 and the lightness part is 2² = 4.
    b.ci4[3].rgba.r += 3;
    b.ci4[3].rgba.g += 4; // 9 + 16 = 25
    b.ci1.rgba.b += 1;    // 1
    b.ci4[0].Lab.X -= 2;  // 4 of lightness
    EXPECT_EQ(ImgColorDiff(a, b, kRgb), 26.0);
    const float w = kDefaultMatchWeight;
    // Each part is scaled by its own weight, so this holds for any value of the default weight.
    EXPECT_DOUBLE_EQ(ImgColorDiff(a, b, ColorMatchSettings{w, w, false}), double(w) * 4 + double(w) * 26);
    EXPECT_DOUBLE_EQ(ImgColorDiff(a, b, ColorMatchSettings{0.5f, 2.0f, false}), 0.5 * 4 + 2.0 * 26);

    // The 8 x 8 grid is not part of this measure.
    TimgColorInfo c = a;
    for (TColorInfo15& e : c.ci64)
        CompleteColorInfo(e, 255, 0, 255);
    EXPECT_EQ(ImgColorDiff(a, c, kLightRgb), 0.0);
}

TEST(ImgColorDiff64, WeighsTheGridByCenterWeightsPlusCi1)
{
    const TimgColorInfo a = uniformInfo(0, 0, 0);
    TimgColorInfo b = a;
    b.ci64[0].rgba.r = 200; // a corner: weight 0
    EXPECT_EQ(ImgColorDiff64(a, b), 0);
    b.ci64[3 * 8 + 3].rgba.g = 2; // centre: weight 10
    // Each grid cell adds its CenterWeights entry times its squared RGB difference: 10 × 2² = 40.
    EXPECT_EQ(ImgColorDiff64(a, b), 40);
    b.ci64[1 * 8 + 1].rgba.b = 3; // weight 8
    // Weight 8 × 3² = 72 is added.
    EXPECT_EQ(ImgColorDiff64(a, b), 40 + 72);
    b.ci1.rgba.r = 5; // unweighted
    // ci1 adds its squared difference with no weight: 5² = 25.
    EXPECT_EQ(ImgColorDiff64(a, b), 40 + 72 + 25);
    // ci4 and Lab are not part of this measure.
    b.ci4[2].rgba.r = 99;
    b.ci64[4].Lab.X = 50;
    EXPECT_EQ(ImgColorDiff64(a, b), 40 + 72 + 25);
}

TEST(ImgColorDiff64, BlackAgainstWhiteIsTheLargestValue)
{
    // Every grid cell and ci1 differ by 3 × 255² = 195075, and the weights sum to 424 plus 1 for
    // ci1: 195075 × 425 = 82906875.
    EXPECT_EQ(ImgColorDiff64(uniformInfo(0, 0, 0), uniformInfo(255, 255, 255)), 82906875);
}

TEST(CenterWeights, FavourTheInscribedDiscAndSumTo424)
{
    int sum = 0;
    for (int k = 0; k < 64; ++k) {
        sum += CenterWeights[k];
        // Symmetric under both mirrors and the transpose.
        const int row = k / 8, col = k % 8;
        // Mirror across columns.
        EXPECT_EQ(CenterWeights[k], CenterWeights[row * 8 + (7 - col)]);
        EXPECT_EQ(CenterWeights[k], CenterWeights[(7 - row) * 8 + col]);
        // Transpose, which together with the two mirrors gives the full symmetry of the square.
        EXPECT_EQ(CenterWeights[k], CenterWeights[col * 8 + row]);
    }
    EXPECT_EQ(sum, 424);
    // Index 0 is a corner, 2 and 3 lie on the top row, 9 and 10 on the second row, and 27 is cell
    // (3, 3) next to the centre.
    EXPECT_EQ(CenterWeights[0], 0);
    EXPECT_EQ(CenterWeights[2], 3);
    EXPECT_EQ(CenterWeights[3], 7);
    EXPECT_EQ(CenterWeights[9], 8);
    EXPECT_EQ(CenterWeights[10], 9);
    EXPECT_EQ(CenterWeights[27], 10);
}

/*
 * Tests the pattern engine's cell placement and element lookup against the built-in pattern table
 * and against hand-built patterns. Built-in patterns are fetched by file name through the local
 * builtin helper. PatternCellRect, PatternCellShape and PatternCellRotate are then checked for
 * single cells. BuildPatternShapeMasks is checked for which group positions get a mask image.
 * Hand-built patterns start from DefaultPattern and change only the group counts and the elements
 * under test.
 */
#include "engine/patterns.h"

#include "engine/builtin_patterns.h"
#include "imaging/shapes.h"

#include <gtest/gtest.h>

namespace {

// Looks the pattern up by file name in the built-in list. A miss records a non-fatal failure and
// falls back to DefaultPattern, so the remaining cases still run.
TpatternCfg builtin(const char* fileName)
{
    for (const BuiltinPattern& p : BuiltinPatterns())
        if (p.fileName == QLatin1String(fileName)) return p.pattern;
    ADD_FAILURE() << "no built-in pattern " << fileName;
    return DefaultPattern();
}

} // namespace

TEST(DefaultPattern, IsOneUnitSquareElement)
{
    const TpatternCfg p = DefaultPattern();
    EXPECT_EQ(p.Name.len, 0);
    EXPECT_EQ(p.Hscale, 1.0f);
    EXPECT_EQ(p.Vscale, 1.0f);
    EXPECT_EQ(p.HorzGroupCount, 1);
    EXPECT_EQ(p.VertGroupCount, 1);
    // Every one of the 8 by 8 element slots is checked, not only the single slot inside the
    // one-by-one group.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const TCellGroupItem& e = p.CellGroup[r][c];
            EXPECT_EQ(e.Shape, 1);
            EXPECT_EQ(e.Rotate, 0.0f);
            EXPECT_EQ(e.Hscale, 1.0);
            EXPECT_EQ(e.Vscale, 1.0);
            EXPECT_EQ(e.Hoffset, 0.0);
            EXPECT_EQ(e.Voffset, 0.0);
        }
}

TEST(PatternCellRect, PlacesCellsByPitchOffsetAndGap)
{
    struct Case {
        const char* name;
        const char* pattern;
        int x, y;
        float w, h, gw, gh;
        TRectF expected;
        std::int32_t shape;
    };
    // Each case traces one cell. Hexagon rows advance by 45 and odd rows shift right by 30: row 1
    // column 0 starts at 30,45, while row 2 is unshifted again at 120,90. Flat hexagons swap this:
    // columns advance by 45 and odd columns drop by 30. Triangles advance by half their width, 20,
    // and alternate shapes 30 and 32. With gaps the pitch is size plus gap: column 3 of width 10
    // with gap 2 starts at 36, and row 2 of height 20 with gap 5 starts at 50. The 0.88 ellipse
    // pitch puts column 1 at 44.
    const Case cases[] = {
        {.name = "hexagon column 0 row 0",
         .pattern = "60_hexagon.pat",
         .x = 0,
         .y = 0,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {0, 0, 60, 60},
         .shape = 60},
        {.name = "hexagon column 0 row 1",
         .pattern = "60_hexagon.pat",
         .x = 0,
         .y = 1,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {30, 45, 90, 105},
         .shape = 60},
        {.name = "hexagon column 1 row 1",
         .pattern = "60_hexagon.pat",
         .x = 1,
         .y = 1,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {90, 45, 150, 105},
         .shape = 60},
        {.name = "hexagon column 2 row 2 repeats row 0",
         .pattern = "60_hexagon.pat",
         .x = 2,
         .y = 2,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {120, 90, 180, 150},
         .shape = 60},
        {.name = "triangle up",
         .pattern = "30_triangle_2.pat",
         .x = 0,
         .y = 0,
         .w = 40,
         .h = 40,
         .gw = 0,
         .gh = 0,
         .expected = {0, 0, 40, 40},
         .shape = 30},
        {.name = "triangle down",
         .pattern = "30_triangle_2.pat",
         .x = 1,
         .y = 0,
         .w = 40,
         .h = 40,
         .gw = 0,
         .gh = 0,
         .expected = {20, 0, 60, 40},
         .shape = 32},
        {.name = "triangle third column is up again",
         .pattern = "30_triangle_2.pat",
         .x = 2,
         .y = 0,
         .w = 40,
         .h = 40,
         .gw = 0,
         .gh = 0,
         .expected = {40, 0, 80, 40},
         .shape = 30},
        {.name = "flat hexagon column 1",
         .pattern = "61_hexagon.pat",
         .x = 1,
         .y = 0,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {45, 30, 105, 90},
         .shape = 61},
        {.name = "flat hexagon column 2",
         .pattern = "61_hexagon.pat",
         .x = 2,
         .y = 1,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {90, 60, 150, 120},
         .shape = 61},
        {.name = "rectangle with gaps",
         .pattern = "10_Rectangle.pat",
         .x = 1,
         .y = 1,
         .w = 10,
         .h = 10,
         .gw = 1,
         .gh = 1,
         .expected = {11, 11, 21, 21},
         .shape = 1},
        {.name = "rectangle unequal gaps",
         .pattern = "10_Rectangle.pat",
         .x = 3,
         .y = 2,
         .w = 10,
         .h = 20,
         .gw = 2,
         .gh = 5,
         .expected = {36, 50, 46, 70},
         .shape = 1},
        {.name = "brick third column",
         .pattern = "10_Rectangle_12.pat",
         .x = 2,
         .y = 0,
         .w = 60,
         .h = 60,
         .gw = 0,
         .gh = 0,
         .expected = {120, 39.996f, 180, 99.996f},
         .shape = 1},
        {.name = "ellipse pitch 0.88",
         .pattern = "20_Ellipse_12.pat",
         .x = 1,
         .y = 0,
         .w = 50,
         .h = 50,
         .gw = 0,
         .gh = 0,
         .expected = {44, 25, 94, 75},
         .shape = 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TpatternCfg p = builtin(c.pattern);
        // The gaps are passed apart from the cell size, so each expected rectangle is still w by h
        // wide and high.
        const TRectF r = PatternCellRect(c.x, c.y, c.w, c.h, c.gw, c.gh, p);
        EXPECT_NEAR(r.Left, c.expected.Left, 1e-4);
        EXPECT_NEAR(r.Top, c.expected.Top, 1e-4);
        EXPECT_NEAR(r.Right, c.expected.Right, 1e-4);
        EXPECT_NEAR(r.Bottom, c.expected.Bottom, 1e-4);
        // The same coordinates feed the shape lookup, tying each rectangle to the element drawn in
        // it.
        EXPECT_EQ(PatternCellShape(p, c.x, c.y), c.shape);
    }
}

TEST(PatternCellShape, AddressesRowFirstAndWrapsBothCounts)
{
    TpatternCfg p = DefaultPattern();
    p.HorzGroupCount = 3;
    p.VertGroupCount = 2;
    // Each element encodes its own slot: Shape is row times 10 plus column, and Rotate is row plus
    // column tenths, so any returned value names the slot it came from.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            p.CellGroup[r][c].Shape = r * 10 + c;
            p.CellGroup[r][c].Rotate = static_cast<float>(r) + c / 10.0f;
        }
    struct Case {
        int x, y, shape;
    };
    // x wraps by HorzGroupCount 3 and y by VertGroupCount 2, and the element is read as
    // CellGroup[y][x]. So x 5, y 3 gives column 2, row 1, shape 12, and x 7, y 4 gives column 1,
    // row 0, shape 1.
    const Case cases[] = {{0, 0, 0}, {2, 0, 2}, {3, 0, 0}, {1, 1, 11}, {5, 3, 12}, {7, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        EXPECT_EQ(PatternCellShape(p, c.x, c.y), c.shape);
        // The expected rotation is rebuilt from the expected shape, so shape and rotation must
        // come from the same element.
        EXPECT_FLOAT_EQ(PatternCellRotate(p, c.x, c.y), static_cast<float>(c.shape / 10) + (c.shape % 10) / 10.0f);
    }
}

TEST(PatternCellShape, KeepsARecordWithCountsOutsideTheGroupInsideIt)
{
    TpatternCfg p = DefaultPattern();
    p.CellGroup[0][0].Shape = 30;
    p.CellGroup[0][7].Shape = 40;
    // A group count of 0 still lands on element 0: column 5 gives shape 30.
    p.HorzGroupCount = 0;
    EXPECT_EQ(PatternCellShape(p, 5, 0), 30);
    // A count above the 8 slots stays inside the array: column 15 lands on the last slot, element
    // [0][7].
    p.HorzGroupCount = 50;
    EXPECT_EQ(PatternCellShape(p, 15, 0), 40);
}

TEST(BuildPatternShapeMasks, FillsOnlyTheGroupPositions)
{
    TpatternCfg p = DefaultPattern();
    p.HorzGroupCount = 2;
    p.VertGroupCount = 1;
    p.CellGroup[0][0].Shape = kShapeEllipse;
    p.CellGroup[0][1].Shape = kShapeTriangleUp;
    ShapeMasks masks;
    BuildPatternShapeMasks(masks, p);
    // Only the two positions inside the 2 by 1 group get 256 by 256 masks; row 1 and column 2 stay
    // null images.
    ASSERT_EQ(masks[0][0].size(), QSize(256, 256));
    ASSERT_EQ(masks[0][1].size(), QSize(256, 256));
    EXPECT_TRUE(masks[1][0].isNull());
    EXPECT_TRUE(masks[0][2].isNull());
    // Ellipse: the corner is outside; triangle: the bottom corners are inside.
    EXPECT_EQ(qAlpha(masks[0][0].pixel(8, 8)), 0);
    EXPECT_EQ(qAlpha(masks[0][0].pixel(128, 128)), 255);
    EXPECT_EQ(qAlpha(masks[0][1].pixel(8, 248)), 255);
    EXPECT_EQ(qAlpha(masks[0][1].pixel(8, 8)), 0);
}

// The parallel final render against the plain loop: the same project drawn both ways
// must give the same bitmap, the same progress and the same events.

#include "render/final_mosaic.h"

#include "imaging/bitmap_ops.h"
#include "tests/render/final_render_fixtures.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>

namespace {

using namespace final_render_test;

// Everything compared between the plain and the parallel render: the bitmap, the status, the
// progress values recorded, the number of event-pump calls and the render counters.
struct Rendered {
    QImage view;
    Status status;
    std::vector<int> progress;
    int pumps = 0;
    FinalMosaicCounters counters;
};

// threads 0: the plain loop; otherwise the parallel render with that many threads.
Rendered render(Workspace& ws, int threads)
{
    const TprojectCFG& cfg = ws.mproject.cfg;
    Rendered r;
    // The bitmap is sized from the project's full size, truncated, and filled white, so unpainted
    // areas compare equal on both paths.
    r.view = QImage(int(cfg.FullWidthF), int(cfg.FullHeightF), QImage::Format_ARGB32_Premultiplied);
    r.view.fill(Qt::white);
    RecordingProgress progress;
    CountingPump pump;
    // The pump is installed only for this render and cleared afterwards, so the workspace never
    // keeps a pointer to the local pump once it is destroyed.
    ws.platform.events = &pump;
    {
        // The Canvas exists only inside this block, so it is gone before r.view is copied out.
        Canvas canvas(r.view);
        PaintMosaicBackground(ws, canvas);
        r.status = threads == 0 ? DrawFinalMosaicPlain(ws, canvas, 1.0, &progress, &r.counters)
                                : DrawFinalMosaicParallel(ws, canvas, 1.0, &progress, &r.counters, threads);
    }
    ws.platform.events = nullptr;
    r.progress = progress.values;
    r.pumps = pump.calls;
    return r;
}

// The largest channel difference between two bitmaps of the same size, and how many
// pixels differ at all.
struct Difference {
    int largest = 0;
    int pixels = 0;
};
Difference compare(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == q) continue;
            ++d.pixels;
            // The shifts 0, 8, 16 and 24 visit the blue, green, red and alpha bytes of a QRgb. For
            // example, 0xFF102030 against 0xFF102031 gives largest 1 and pixels 1.
            for (int shift = 0; shift < 32; shift += 8)
                d.largest = std::max(d.largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    return d;
}

class FinalMosaicParallel : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();

    // Tile i is a gradient of (60 + 7i) × (45 + 5i) px, so tile 0 is 60 × 45 and tile 5 is 95 ×
    // 70. Its colours step through different hues, so no two tiles look alike. An ASSERT in this
    // void helper ends only the helper, not the test.
    void library(int tiles, const QString& folder = QStringLiteral("lib"))
    {
        std::vector<FixtureTile> list;
        for (int i = 0; i < tiles; ++i) {
            const QString name = QStringLiteral("t%1.png").arg(i);
            FixtureTile t;
            t.fileName = name;
            t.picture =
                GradientPicture(60 + 7 * i, 45 + 5 * i, QColor::fromHsv(i * 47 % 360, 200, 230),
                                QColor::fromHsv(i * 91 % 360, 120, 120), QColor::fromHsv(i * 13 % 360, 250, 60));
            list.push_back(t);
        }
        ASSERT_TRUE(UseLibrary(*ws, dir.filePath(folder), list));
    }
    void mainImage()
    {
        const TprojectCFG& cfg = ws->mproject.cfg;
        // The main image is made at half the project's pixel size.
        SetMainImage(*ws, GradientPicture(int(cfg.WidthPx / 2), int(cfg.HeightPx / 2), Qt::yellow, Qt::blue, Qt::red));
    }
};

TEST_F(FinalMosaicParallel, DrawsThePlainPictureForEveryLayout)
{
    struct Case {
        const char* name;
        bool ellipseColumns; // a second group element of ellipses
        bool rotate;         // some grid cells turned
        bool addons;         // add-on cells of the grid, turned
        bool freePattern;    // the circle layout: every cell an add-on cell
        bool bgMainImage;
        bool grayscale;
        double colorAdjust, alphaBlend;
        bool onePass; // some cell pictures blended, cut and reduced in one pass
    };
    const Case cases[] = {
        {.name = "plain grid, adjust and blend",
         .ellipseColumns = false,
         .rotate = false,
         .addons = false,
         .freePattern = false,
         .bgMainImage = false,
         .grayscale = false,
         .colorAdjust = 0.40,
         .alphaBlend = 0.25,
         .onePass = true},
        {.name = "ellipses and rectangles, turned cells",
         .ellipseColumns = true,
         .rotate = true,
         .addons = false,
         .freePattern = false,
         .bgMainImage = true,
         .grayscale = false,
         .colorAdjust = 0.40,
         .alphaBlend = 0.25,
         .onePass = true},
        {.name = "turned add-on cells of the grid",
         .ellipseColumns = false,
         .rotate = true,
         .addons = true,
         .freePattern = false,
         .bgMainImage = false,
         .grayscale = false,
         .colorAdjust = 0.30,
         .alphaBlend = 0.10,
         .onePass = true},
        {.name = "free pattern, round base shape",
         .ellipseColumns = false,
         .rotate = false,
         .addons = false,
         .freePattern = true,
         .bgMainImage = true,
         .grayscale = false,
         .colorAdjust = 0.40,
         .alphaBlend = 0.25,
         .onePass = true},
        {.name = "grey, no adjustments",
         .ellipseColumns = true,
         .rotate = true,
         .addons = false,
         .freePattern = false,
         .bgMainImage = false,
         .grayscale = true,
         .colorAdjust = 0.05,
         .alphaBlend = 0.05,
         .onePass = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws = std::make_unique<Workspace>();
        MakeGridProject(*ws, 7, 5, 40, 3);
        TMosaicProject& prj = ws->mproject;
        if (c.ellipseColumns) {
            prj.patterncfg.HorzGroupCount = 2;
            // The second group column starts as a copy of the first and is then made elliptic.
            // Cell_Reset and BuildPatternShapeMasks run after the change, so both the cells and
            // the shape masks reflect the new pattern.
            prj.patterncfg.CellGroup[0][1] = prj.patterncfg.CellGroup[0][0];
            prj.patterncfg.CellGroup[0][1].Shape = kShapeEllipse;
            prj.Cell_Reset();
            BuildPatternShapeMasks(ws->shapeMasks, prj.patterncfg);
        }
        library(6);
        PlainOptions(*ws, 0xFF204060);
        ws->moptions.BgMainImage = c.bgMainImage;
        ws->moptions.Grayscale = c.grayscale;
        ws->moptions.ColorAdjust = c.colorAdjust;
        ws->moptions.AlphaBlend = c.alphaBlend;
        mainImage();
        // The fixed seed gives both renders of a case the same tiles and colours. rng() % 6
        // matches the six library tiles, and 0xFF000000 keeps each colour opaque.
        std::mt19937 rng(5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                SetCellTile(*ws, x, y, int(rng() % 6), 0xFF000000u | (rng() & 0xFFFFFF));
                // Every third cell along the diagonals is turned, by an angle that grows with x.
                if (c.rotate && (x + y) % 3 == 0) prj.Cells[y][x].Rotate = 0.2 + 0.3 * x;
            }
        // Both paths must handle a cell with no tile the same way.
        prj.Cells[2][3].TileID = -1; // an empty cell
        if (c.addons || c.freePattern) {
            const int n = 9;
            prj.cfg.AddonTilesCount = n;
            for (int i = 0; i < n; ++i) {
                TCell& a = prj.AddonTiles[i];
                // Each add-on cell copies a grid cell, then gets its own ID, a tile from the six
                // and a growing rotation.
                a = prj.Cells[i % 5][i % 7];
                a.CellAID = i;
                a.TileID = i % 6;
                a.Rotate = 0.4 * i;
                a.CellShape = prj.Cells[0][0].CellShape;
            }
            if (c.freePattern) {
                prj.cfg.ProjectPatternType = kPatternCircles;
                prj.cfg.BaseTileShape = kShapeEllipse;
            }
        }

        // The plain loop is the reference. At least one drawn cell guards against comparing two
        // blank bitmaps.
        const Rendered plain = render(*ws, 0);
        ASSERT_TRUE(plain.status.ok());
        ASSERT_GT(plain.counters.cellsDrawn, 0);
        // render treats 0 as the plain loop, so the parallel path is tried with 1, 2 and 3
        // threads.
        for (const int threads : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const Rendered fast = render(*ws, threads);
            ASSERT_TRUE(fast.status.ok());
            const Difference d = compare(plain.view, fast.view);
            EXPECT_LE(d.largest, 1);
            // A largest difference of 1 alone would let rounding differences through, so the
            // bitmaps must also match exactly.
            EXPECT_EQ(d.pixels, 0) << "pixels within one unit but not equal";
            EXPECT_EQ(plain.progress, fast.progress);
            EXPECT_EQ(plain.pumps, fast.pumps);
            EXPECT_EQ(plain.counters.tilesLoaded, fast.counters.tilesLoaded);
            EXPECT_EQ(plain.counters.cellsDrawn, fast.counters.cellsDrawn);
            // Only the parallel render draws cells in one pass.
            EXPECT_EQ(plain.counters.cellsInOnePass, 0);
            if (c.onePass) {
                EXPECT_GT(fast.counters.cellsInOnePass, 0);
            }
            if (c.rotate) {
                // Turned cells are drawn in separate steps, so they never count as one-pass cells.
                EXPECT_LT(fast.counters.cellsInOnePass, fast.counters.cellsDrawn) << "turned cells take the steps";
            }
        }
    }
}

TEST_F(FinalMosaicParallel, StopsAtAMissingTileLikeThePlainLoop)
{
    MakeGridProject(*ws, 5, 4, 30);
    library(5);
    PlainOptions(*ws, 0xFF000000);
    ws->moptions.ColorAdjust = 0.4;
    mainImage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            SetCellTile(*ws, x, y, (x + y) % 5);
    // Tile 3's file is removed. Both paths must fail with the same message, after the same pixels
    // and progress.
    ASSERT_TRUE(QFile::remove(ws->mtilelib.GetFullName(3)));
    const Rendered plain = render(*ws, 0);
    ASSERT_FALSE(plain.status.ok());
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const Rendered fast = render(*ws, threads);
        ASSERT_FALSE(fast.status.ok());
        EXPECT_EQ(plain.status.error(), fast.status.error());
        EXPECT_EQ(compare(plain.view, fast.view).pixels, 0); // tiles 0..2 drawn, no more
        EXPECT_EQ(plain.progress, fast.progress);
        EXPECT_EQ(plain.counters.tilesLoaded, fast.counters.tilesLoaded);
    }
}

} // namespace

namespace {

using namespace final_render_test;

// With RenderPath::ParallelUsedTiles the tiles no cell uses are not decoded: the same
// picture, progress and events as the plain loop, fewer tiles loaded, and a missing or
// unreadable unused tile still stops the render at that tile with the plain loop's
// message.
TEST_F(FinalMosaicParallel, DecodesOnlyTheUsedTilesWhenAsked)
{
    struct Case {
        const char* name;
        int unusedBroken;    // index of an unused tile made broken, or -1
        bool removeIt;       // removed (else: its bytes replaced by text)
        bool damagedAfterHeader; // a valid header with garbage after it: not noticed
    };
    const Case cases[] = {
        {"every tile readable", -1, false, false},
        {"an unused tile missing", 4, true, false},
        {"an unused tile not a picture", 7, false, false},
        {"an unused tile damaged after its header", 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws = std::make_unique<Workspace>();
        MakeGridProject(*ws, 6, 5, 30);
        library(9, QString::fromLatin1(c.name)); // a library of its own for every case
        PlainOptions(*ws, 0xFF000000);
        ws->moptions.ColorAdjust = 0.4;
        ws->moptions.AlphaBlend = 0.25;
        mainImage();
        // Tiles 0, 2, 5, 6 and 8 are used; 1, 3, 4 and 7 are not.
        const int used[] = {0, 2, 5, 6, 8};
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                SetCellTile(*ws, x, y, used[(x + 2 * y) % 5]);
        // The intact library is rendered before any damage. It is the expected result for the case
        // where the damage goes unnoticed.
        ws->renderPath = RenderPath::Plain;
        const Rendered intact = render(*ws, 0);
        ASSERT_TRUE(intact.status.ok());
        if (c.unusedBroken >= 0) {
            const QString file = ws->mtilelib.GetFullName(c.unusedBroken);
            if (c.removeIt) {
                ASSERT_TRUE(QFile::remove(file));
            } else {
                QFile f(file);
                QByteArray bytes;
                if (c.damagedAfterHeader) {
                    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                    bytes = f.readAll();
                    f.close();
                    // Keeps the first 60 bytes and appends filler bytes as long as the whole file,
                    // so the file grows.
                    bytes = bytes.left(60) + QByteArray(bytes.size(), '\x17');
                } else {
                    bytes = "not a picture at all";
                }
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // QFile closes itself when it goes out of scope at the end of this block, so the
                // new bytes are on disk before the next render.
                f.write(bytes);
            }
        }
        // The plain loop runs again on the damaged library. It decodes every tile, unused ones
        // included.
        const Rendered plain = render(*ws, 0);
        ws->renderPath = RenderPath::ParallelUsedTiles;
        // The used tiles before the broken one.
        const int usedBefore = int(std::count_if(std::begin(used), std::end(used),
                                                 [&](int t) { return t < c.unusedBroken; }));
        for (const int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const Rendered fast = render(*ws, threads);
            // The plain loop decodes a damaged unused tile and stops there; here the
            // picture of the used tiles is drawn whole, as from the intact library.
            const Rendered& expected = c.damagedAfterHeader ? intact : plain;
            if (c.damagedAfterHeader) {
                EXPECT_FALSE(plain.status.ok());
            }
            // Whether the render succeeded is asserted first, because the checks below branch on
            // it.
            ASSERT_EQ(expected.status.ok(), fast.status.ok());
            EXPECT_EQ(compare(expected.view, fast.view).pixels, 0);
            EXPECT_EQ(expected.progress, fast.progress);
            EXPECT_EQ(expected.pumps, fast.pumps);
            EXPECT_EQ(expected.counters.cellsDrawn, fast.counters.cellsDrawn);
            if (!expected.status.ok()) {
                EXPECT_EQ(expected.status.error(), fast.status.error());
                // The parallel path decoded only the used tiles before the broken one, while the
                // plain loop decoded every tile before it. For missing tile 4 that is 2 against 4.
                EXPECT_EQ(fast.counters.tilesLoaded, usedBefore);
                EXPECT_EQ(expected.counters.tilesLoaded, c.unusedBroken);
            } else {
                // The plain loop decodes all 9 tiles, while the used-tiles path decodes only the 5
                // that cells use.
                EXPECT_EQ(expected.counters.tilesLoaded, 9);
                EXPECT_EQ(fast.counters.tilesLoaded, 5);
            }
        }
    }
}

} // namespace

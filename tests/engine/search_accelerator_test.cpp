// The fast search against the plain one: the same workspace built twice, searched once
// along each path with the same seed, must end byte for byte the same.

#include "engine/search_accelerator.h"

#include "tests/engine/search_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

int clampChannel(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// An 8 x 8 grid of colours as a tile photo or a cell of a main image gives them: a base
// colour, a gradient and some noise, optionally snapped to four levels per channel so
// that many different records have equal differences.
struct Grid8 {
    int rgb[64][3];
};

Grid8 smoothGrid(std::mt19937& rng, bool coarse)
{
    std::uniform_int_distribution<int> base(0, 255), slope(-20, 20), noise(-12, 12);
    Grid8 g;
    int b[3], sx[3], sy[3];
    for (int k = 0; k < 3; ++k) {
        b[k] = base(rng);
        sx[k] = slope(rng);
        sy[k] = slope(rng);
    }
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            for (int k = 0; k < 3; ++k) {
                int v = clampChannel(b[k] + sx[k] * (col - 3.5) + sy[k] * (row - 3.5) + noise(rng));
                if (coarse) v = v / 64 * 85;
                g.rgb[row * 8 + col][k] = v;
            }
    return g;
}

// The grid turned by `degrees` about its centre, nearest sample, black outside, as a
// rotated tile photo measures.
Grid8 rotated(const Grid8& src, double degrees)
{
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    Grid8 g;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const double x = col - 3.5, y = row - 3.5;
            const int sc = int(std::floor(c * x + s * y + 4)), sr = int(std::floor(-s * x + c * y + 4));
            for (int k = 0; k < 3; ++k)
                g.rgb[row * 8 + col][k] = (sc >= 0 && sc < 8 && sr >= 0 && sr < 8) ? src.rgb[sr * 8 + sc][k] : 0;
        }
    return g;
}

// A complete description of the grid: ci64 as given, ci4 the quadrant means, ci1 the
// CenterWeights mean.
TimgColorInfo describe(const Grid8& g)
{
    TimgColorInfo info;
    std::memset(&info, 0, sizeof info);
    double quad[4][3] = {}, centre[3] = {};
    for (int k = 0; k < 64; ++k) {
        CompleteColorInfo(info.ci64[k], g.rgb[k][0], g.rgb[k][1], g.rgb[k][2]);
        const int q = (k / 8 >= 4) * 2 + (k % 8 >= 4);
        for (int ch = 0; ch < 3; ++ch) {
            quad[q][ch] += g.rgb[k][ch] / 16.0;
            centre[ch] += CenterWeights[k] * g.rgb[k][ch] / 424.0;
        }
    }
    for (int q = 0; q < 4; ++q)
        CompleteColorInfo(info.ci4[q], clampChannel(quad[q][0]), clampChannel(quad[q][1]), clampChannel(quad[q][2]));
    CompleteColorInfo(info.ci1, clampChannel(centre[0]), clampChannel(centre[1]), clampChannel(centre[2]));
    return info;
}

struct Case {
    const char* name;
    std::uint32_t seed = 1;
    bool circles = false;
    bool roundTiles = false;
    bool scanline = false;
    bool dither = true;
    bool useAll = false;
    bool repeatMinOn = false;
    int repeatMin = 1;
    bool rgbMatch = false;
    int tiles = 300;
    bool coarse = false;          // few colour levels: many equal differences
    bool mixedPriorities = false; // priorities 0..3 instead of all normal
    int repeatMax = 50;           // 0: off
    int radius = 1;               // < 0: off
    bool repeatedCells = false;   // every fifth cell has the colours of an earlier one
    int randomLevel = 15;
    float ditherLevel = 1.0f;
    float weightL = kDefaultMatchWeight;
    float weightC = kDefaultMatchWeight;
    // "Treat similar photos as one": tile t in group t % similarGroups (0: option off).
    int similarGroups = 0;
    bool groupsWithOptionOff = false; // groups known, option off
};

// One workspace of the case; two calls with the same case build identical ones.
struct Built {
    CountingShell shell;
    CountingPump pump;
    std::unique_ptr<Workspace> ws;
};

class RecordingProgress final : public Progress {
public:
    void setValue(int v) override
    {
        current = v;
        values.push_back(v);
    }
    int value() const override { return current; }
    int current = 0;
    std::vector<int> values;
};

void build(Built& b, const Case& c)
{
    b.ws = std::make_unique<Workspace>(Platform{&b.pump, nullptr, &b.shell, nullptr}, c.seed);
    Workspace& ws = *b.ws;
    std::mt19937 rng(c.seed * 7919u + 13u);
    TTilelib& lib = ws.mtilelib;
    for (int t = 0; t < c.tiles; ++t) {
        // Every ninth tile repeats an earlier one exactly: equal differences, the lower
        // index must win.
        if (t >= 9 && t % 9 == 0) {
            const int i = AddTile(lib, lib.items[t / 3].ColorInfo);
            std::memcpy(lib.items[i].RotColorInfo, lib.items[t / 3].RotColorInfo, sizeof lib.items[i].RotColorInfo);
            continue;
        }
        const Grid8 g = smoothGrid(rng, c.coarse);
        const int i = AddTile(lib, describe(g));
        for (int r = 0; r < 12; ++r)
            lib.items[i].RotColorInfo[r] = describe(rotated(g, r * 30.0));
        lib.items[i].RotColorInfo[0] = lib.items[i].ColorInfo;
        lib.ItemEnable[i] = (t % 17 != 5); // a few disabled tiles
    }

    TMosaicProject& prj = ws.mproject;
    std::uniform_int_distribution<int> priority(0, 3);
    if (c.circles) {
        SetUpAddons(prj, 150);
        for (int i = 0; i < 150; ++i) {
            prj.AddonTiles[i].ICinfo = describe(smoothGrid(rng, c.coarse));
            if (c.mixedPriorities) prj.AddonTiles[i].PriLevel = priority(rng);
        }
    } else {
        SetUpGrid(prj, 17, 12);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 17; ++x) {
                TCell& cell = prj.Cells[y][x];
                cell.ICinfo = describe(smoothGrid(rng, c.coarse));
                if (c.mixedPriorities) cell.PriLevel = priority(rng);
                cell.enable = (x * 7 + y) % 23 != 4;
                // A copy of a cell met earlier in every scan from (0, 0): equal differences.
                if (const int q = y * 17 + x; c.repeatedCells && q >= 5 && q % 5 == 4)
                    cell.ICinfo = prj.Cells[q / 2 / 17][q / 2 % 17].ICinfo;
            }
    }
    prj.cfg.BaseTileShape = c.roundTiles ? kShapeEllipse : kShapeRect;

    TmosaicOptions& o = ws.moptions;
    o = PlainOptions();
    o.ScanlineSearch = c.scanline;
    o.DitherOn = c.dither;
    o.DitherLevel = c.ditherLevel;
    o.UseAll = c.useAll;
    o.RepeatMinOn = c.repeatMinOn;
    o.RepeatMin = c.repeatMin;
    o.RGBMatch = c.rgbMatch;
    o.RandomLevel = c.randomLevel;
    o.WeightL = c.weightL;
    o.WeightC = c.weightC;
    o.RepeatMaxOn = c.repeatMax > 0;
    o.RepeatMax = c.repeatMax;
    o.RepeatRadiusOn = c.radius >= 0;
    o.RepeatRadius = std::max(c.radius, 0);
    if (c.similarGroups > 0) {
        std::vector<std::int32_t> groups(size_t(c.tiles));
        for (int t = 0; t < c.tiles; ++t)
            groups[size_t(t)] = t % c.similarGroups;
        ws.similarTiles.setGroups(std::move(groups));
        ws.similarTiles.asOne = !c.groupsWithOptionOff;
    }
    // Stale entries beyond Count are part of the list's bytes.
    for (int i = 0; i < TGoodTileList::kCapacity; ++i)
        ws.goodTileList.Tiles[i] = TGoodTileList::Entry{-1, i % 12, 1000 + i};
}

void expectSameCell(const TCell& a, const TCell& b)
{
    EXPECT_EQ(a.TileID, b.TileID);
    EXPECT_EQ(std::memcmp(&a.Rotate, &b.Rotate, sizeof a.Rotate), 0) << a.Rotate << " vs " << b.Rotate;
    EXPECT_EQ(std::memcmp(&a.ICinfo, &b.ICinfo, sizeof a.ICinfo), 0);
}

const Case kCases[] = {
    {.name = "grid, window defaults", .seed = 1},
    {.name = "grid, another seed", .seed = 2},
    {.name = "grid, scan-line, no dither", .seed = 3, .scanline = true, .dither = false},
    {.name = "grid, coarse colours, ties", .seed = 4, .coarse = true, .repeatMax = 2, .radius = 2},
    {.name = "grid, RGB match",
     .seed = 5,
     .scanline = true,
     .rgbMatch = true,
     .tiles = 260,
     .mixedPriorities = true,
     .repeatMax = 0},
    {.name = "grid, few tiles, short lists", .seed = 6, .tiles = 40, .repeatMax = 3},
    {.name = "grid, use all", .seed = 7, .useAll = true, .tiles = 150},
    {.name = "grid, repeat min with use all",
     .seed = 8,
     .dither = false,
     .useAll = true,
     .repeatMinOn = true,
     .repeatMin = 2,
     .tiles = 60,
     .mixedPriorities = true,
     .repeatMax = 0,
     .radius = -1},
    {.name = "grid, repeat min", .seed = 9, .scanline = true, .repeatMinOn = true, .tiles = 120, .coarse = true},
    {.name = "round tiles, defaults", .seed = 10, .roundTiles = true},
    {.name = "round tiles, scan-line, no dither",
     .seed = 11,
     .roundTiles = true,
     .scanline = true,
     .dither = false,
     .mixedPriorities = true,
     .repeatMax = 4,
     .radius = 2},
    {.name = "round tiles, coarse colours", .seed = 12, .roundTiles = true, .tiles = 250, .coarse = true},
    {.name = "round tiles, few tiles",
     .seed = 13,
     .roundTiles = true,
     .scanline = true,
     .tiles = 30,
     .repeatMax = 0,
     .radius = -1},
    {.name = "circles, random, dither", .seed = 14, .circles = true},
    {.name = "circles, scan-line, round",
     .seed = 15,
     .circles = true,
     .roundTiles = true,
     .scanline = true,
     .tiles = 200,
     .mixedPriorities = true,
     .repeatMax = 3,
     .radius = 2},
    {.name = "circles, coarse, round, random",
     .seed = 16,
     .circles = true,
     .roundTiles = true,
     .dither = false,
     .tiles = 220,
     .coarse = true},
    // On equal differences the placement pass keeps the first free cell it meets.
    {.name = "grid, use all, repeated cells", .seed = 19, .useAll = true, .tiles = 150, .repeatedCells = true},
    // Six tiles and a wide radius leave cells with empty lists, which stay free and are
    // picked again by later draws.
    {.name = "grid, random, empty lists", .seed = 20, .tiles = 6, .repeatMax = 0, .radius = 2},
    {.name = "grid, random level 1, weak dither, light weighted",
     .seed = 30,
     .randomLevel = 1,
     .ditherLevel = 0.35f,
     .weightL = 2.5f,
     .weightC = 0.5f},
    {.name = "grid, random level 100, colour weighted",
     .seed = 31,
     .coarse = true,
     .randomLevel = 100,
     .ditherLevel = 0.8f,
     .weightL = 0.5f,
     .weightC = 4.0f},
    {.name = "round tiles, random level 40",
     .seed = 32,
     .roundTiles = true,
     .randomLevel = 40,
     .ditherLevel = 0.6f,
     .weightL = 3.0f,
     .weightC = 1.5f},
    {.name = "circles, random level 5, strong light weight",
     .seed = 33,
     .circles = true,
     .randomLevel = 5,
     .ditherLevel = 0.2f,
     .weightL = 5.0f,
     .weightC = 0.5f},
    {.name = "grid, similar as one", .seed = 40, .repeatMax = 4, .radius = 2, .similarGroups = 100},
    {.name = "grid, similar as one, scan-line, big groups",
     .seed = 41,
     .scanline = true,
     .tiles = 260,
     .repeatMax = 6,
     .radius = 1,
     .similarGroups = 40},
    {.name = "grid, similar as one, radius only", .seed = 42, .coarse = true, .repeatMax = 0, .similarGroups = 90},
    {.name = "round tiles, similar as one",
     .seed = 43,
     .roundTiles = true,
     .repeatMax = 5,
     .radius = 1,
     .similarGroups = 120},
    {.name = "circles, similar as one", .seed = 44, .circles = true, .repeatMax = 3, .radius = 2, .similarGroups = 70},
    {.name = "grid, groups known, option off", .seed = 45, .repeatMax = 4, .radius = 2, .similarGroups = 100,
     .groupsWithOptionOff = true},
    {.name = "empty library", .seed = 17, .tiles = 0},
    {.name = "empty library, circles", .seed = 18, .circles = true, .roundTiles = true, .tiles = 0},
};

TEST(SearchAccelerator, SearchesExactlyLikeThePlainSearch)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Built plain, fast;
        build(plain, c);
        build(fast, c);
        plain.ws->searchPath = SearchPath::Reference;
        fast.ws->searchPath = SearchPath::Accelerated;
        RecordingProgress plainProgress, fastProgress;
        plain.ws->mproject.Search_withoptions(&plainProgress);
        fast.ws->mproject.Search_withoptions(&fastProgress);

        const TMosaicProject& a = plain.ws->mproject;
        const TMosaicProject& b = fast.ws->mproject;
        int filled = 0;
        for (int y = 0; y < a.cfg.Vcc; ++y)
            for (int x = 0; x < a.cfg.Hcc; ++x) {
                SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
                expectSameCell(a.Cells[y][x], b.Cells[y][x]);
                filled += a.Cells[y][x].TileID >= 0;
            }
        for (int i = 0; i < a.cfg.AddonTilesCount; ++i) {
            SCOPED_TRACE(testing::Message() << "add-on cell " << i);
            expectSameCell(a.AddonTiles[i], b.AddonTiles[i]);
            filled += a.AddonTiles[i].TileID >= 0;
        }
        if (c.tiles > 0) {
            EXPECT_GT(filled, 0); // the comparison covers placed tiles
        }
        for (int t = 0; t < c.tiles; ++t)
            EXPECT_EQ(plain.ws->mtilelib.items[t].Usecount, fast.ws->mtilelib.items[t].Usecount) << "tile " << t;
        EXPECT_EQ(std::memcmp(&plain.ws->goodTileList, &fast.ws->goodTileList, sizeof(TGoodTileList)), 0);
        EXPECT_EQ(plain.ws->moptions.RepeatMin, fast.ws->moptions.RepeatMin);
        EXPECT_EQ(a.cfg.searchDone, b.cfg.searchDone);
        EXPECT_EQ(plain.pump.calls, fast.pump.calls);
        EXPECT_EQ(plain.shell.beeps, fast.shell.beeps);
        EXPECT_EQ(plainProgress.values, fastProgress.values);
        // The same number of draws: the generators continue alike.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(plain.ws->random().Random(1 << 30), fast.ws->random().Random(1 << 30));
    }
}

TEST(SearchAccelerator, ListsEveryCellLikeThePlainList)
{
    // Lists for cells that are not part of any search, with use counts and neighbours
    // that make the availability check refuse some tiles.
    const Case shapes[] = {
        {.name = "rectangular tiles", .seed = 21, .dither = false, .repeatMax = 2},
        {.name = "rectangular, coarse", .seed = 22, .dither = false, .coarse = true, .repeatMax = 2},
        {.name = "rectangular, RGB match",
         .seed = 23,
         .dither = false,
         .rgbMatch = true,
         .coarse = true,
         .repeatMax = 2},
        {.name = "round tiles", .seed = 24, .roundTiles = true, .dither = false, .repeatMax = 2},
        {.name = "round tiles, coarse",
         .seed = 25,
         .roundTiles = true,
         .dither = false,
         .coarse = true,
         .repeatMax = 2},
        {.name = "round tiles, few", .seed = 26, .roundTiles = true, .dither = false, .tiles = 70, .repeatMax = 2},
        {.name = "rectangular, many", .seed = 27, .dither = false, .tiles = 700, .repeatMax = 1, .radius = 2},
        {.name = "round tiles, many",
         .seed = 28,
         .roundTiles = true,
         .dither = false,
         .tiles = 700,
         .repeatMax = 1,
         .radius = 2},
    };
    for (const Case& c : shapes) {
        SCOPED_TRACE(c.name);
        Built b;
        build(b, c);
        Workspace& ws = *b.ws;
        TMosaicProject& prj = ws.mproject;
        std::mt19937 rng(c.seed);
        for (int t = 0; t < c.tiles; ++t)
            ws.mtilelib.items[t].Usecount = int(rng() % 3);
        for (int y = 0; y < prj.cfg.Vcc; ++y)
            for (int x = 0; x < prj.cfg.Hcc; ++x)
                if (rng() % 3 == 0) prj.Cells[y][x].TileID = int(rng() % c.tiles);
        SearchAccelerator accelerator(ws.mtilelib, c.roundTiles);
        SearchAccelerator unseeded(ws.mtilelib, c.roundTiles), seeded(ws.mtilelib, c.roundTiles);
        unseeded.setSeedingMinTiles(1 << 30); // one plain scan of all tiles
        seeded.setSeedingMinTiles(0);         // the two passes even for small libraries
        ASSERT_TRUE(accelerator.covers(ws.mtilelib, c.roundTiles));
        EXPECT_FALSE(accelerator.covers(ws.mtilelib, !c.roundTiles));
        int longLists = 0;
        for (int y = 0; y < prj.cfg.Vcc; ++y)
            for (int x = 0; x < prj.cfg.Hcc; ++x)
                for (const bool bypass : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "cell " << x << "," << y << (bypass ? " bypassing" : ""));
                    TGoodTileList plain;
                    for (int i = 0; i < TGoodTileList::kCapacity; ++i)
                        plain.Tiles[i] = TGoodTileList::Entry{int(rng() % 50), i % 12, 7 * i};
                    TGoodTileList fast[3] = {plain, plain, plain};
                    prj.GetGoodTileList(prj.Cells[y][x], plain, bypass); // no search runs: the plain loop
                    accelerator.GetGoodTileList(prj, prj.Cells[y][x], fast[0], bypass);
                    unseeded.GetGoodTileList(prj, prj.Cells[y][x], fast[1], bypass);
                    seeded.GetGoodTileList(prj, prj.Cells[y][x], fast[2], bypass);
                    for (const TGoodTileList& f : fast) {
                        ASSERT_EQ(plain.Count, f.Count);
                        for (int i = 0; i < TGoodTileList::kCapacity; ++i) {
                            EXPECT_EQ(plain.Tiles[i].tileid, f.Tiles[i].tileid) << "entry " << i;
                            EXPECT_EQ(plain.Tiles[i].RotateID, f.Tiles[i].RotateID) << "entry " << i;
                            EXPECT_EQ(plain.Tiles[i].diff, f.Tiles[i].diff) << "entry " << i;
                        }
                    }
                    longLists += plain.Count == TGoodTileList::kCapacity;
                }
        if (c.tiles > 100) {
            EXPECT_GT(longLists, 0);
        }
        if (c.roundTiles && c.tiles > 100) {
            EXPECT_GT(seeded.counters().boundedTiles, 0); // the bound did work
            EXPECT_GT(unseeded.counters().exactTiles, seeded.counters().exactTiles);
        }
    }
}

TEST(SearchAccelerator, RanksEqualDifferencesByTileIndex)
{
    // 150 copies of one tile: every difference is equal, so the first 100 indices rank,
    // in order, for both shapes.
    for (const bool round : {false, true}) {
        SCOPED_TRACE(round ? "round" : "rectangular");
        Workspace ws;
        for (int t = 0; t < 150; ++t)
            AddTile(ws.mtilelib, 40, 90, 200);
        ws.moptions = PlainOptions();
        SetUpGrid(ws.mproject, 1, 1);
        ws.mproject.cfg.BaseTileShape = round ? kShapeEllipse : kShapeRect;
        const SearchAccelerator accelerator(ws.mtilelib, round);
        TGoodTileList gtl;
        accelerator.GetGoodTileList(ws.mproject, ws.mproject.Cells[0][0], gtl, /*bypassAC=*/false);
        ASSERT_EQ(gtl.Count, 100);
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(gtl.Tiles[i].tileid, i);
            EXPECT_EQ(gtl.Tiles[i].RotateID, 0);
        }
    }
}

TEST(SearchAccelerator, RoundTileBoundKeepsATieWithTheWorstEntryByTileIndex)
{
    // Tiles whose rotations span black, white and a checkerboard have a lower bound of 0
    // whatever their best rotation, so the first pass takes them; a uniform tile's bound
    // is its exact difference, so it waits for the second pass. Tile 100 ties tile 99
    // and is the worst of a full list when tile 99 comes: tile 99 must push it out.
    Workspace ws;
    Grid8 cellGrid; // near mid grey, so that grey is far closer to it than black or white
    for (int k = 0; k < 64; ++k)
        for (int ch = 0; ch < 3; ++ch)
            cellGrid.rgb[k][ch] = 112 + (k % 8) * 3 + (k / 8) * 2 - ch * 5;
    const TimgColorInfo cellInfo = describe(cellGrid);
    Grid8 black{}, white, checker;
    for (int k = 0; k < 64; ++k)
        for (int ch = 0; ch < 3; ++ch) {
            white.rgb[k][ch] = 255;
            checker.rgb[k][ch] = ((k / 8 + k % 8) % 2) * 255;
        }
    const TimgColorInfo spread[3] = {describe(black), describe(white), describe(checker)};
    const auto addLoose = [&](const TimgColorInfo& best) {
        const int i = AddTile(ws.mtilelib, best);
        for (int r = 1; r < 12; ++r)
            ws.mtilelib.items[i].RotColorInfo[r] = spread[r % 3];
        return i;
    };
    for (int t = 0; t < 99; ++t)
        addLoose(cellInfo); // difference 0
    const TimgColorInfo grey = UniformInfo(128, 128, 128);
    ASSERT_EQ(AddTile(ws.mtilelib, grey), 99);
    ASSERT_EQ(addLoose(grey), 100);
    for (int t = 0; t < 300; ++t)
        addLoose(UniformInfo(250 - t % 7, 5 + t % 11, 240)); // far from the cell's colours
    ws.moptions = PlainOptions();
    SetUpGrid(ws.mproject, 1, 1);
    ws.mproject.cfg.BaseTileShape = kShapeEllipse;
    ws.mproject.Cells[0][0].ICinfo = cellInfo;

    TGoodTileList plain, fast;
    ws.mproject.GetGoodTileList(ws.mproject.Cells[0][0], plain, /*bypassAC=*/true);
    SearchAccelerator seeded(ws.mtilelib, /*roundTiles=*/true);
    seeded.setSeedingMinTiles(0);
    seeded.GetGoodTileList(ws.mproject, ws.mproject.Cells[0][0], fast, /*bypassAC=*/true);
    ASSERT_EQ(plain.Count, 100);
    EXPECT_EQ(plain.Tiles[99].tileid, 99); // the case is the one described above
    EXPECT_GT(plain.Tiles[99].diff, plain.Tiles[98].diff);
    ASSERT_EQ(fast.Count, plain.Count);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fast.Tiles[i].tileid, plain.Tiles[i].tileid);
        EXPECT_EQ(fast.Tiles[i].RotateID, plain.Tiles[i].RotateID);
        EXPECT_EQ(fast.Tiles[i].diff, plain.Tiles[i].diff);
    }
}

} // namespace

TEST(SimilarAsOne, OffGivesTheSearchWithoutGroups)
{
    Case withGroups{.name = "groups, option off", .seed = 50, .repeatMax = 3, .radius = 2, .similarGroups = 60,
                    .groupsWithOptionOff = true};
    Case without = withGroups;
    without.similarGroups = 0;
    for (SearchPath path : {SearchPath::Reference, SearchPath::Accelerated}) {
        SCOPED_TRACE(path == SearchPath::Reference ? "plain" : "fast");
        Built a, b;
        build(a, withGroups);
        build(b, without);
        a.ws->searchPath = b.ws->searchPath = path;
        a.ws->mproject.Search_withoptions(nullptr);
        b.ws->mproject.Search_withoptions(nullptr);
        for (int y = 0; y < a.ws->mproject.cfg.Vcc; ++y)
            for (int x = 0; x < a.ws->mproject.cfg.Hcc; ++x)
                expectSameCell(a.ws->mproject.Cells[y][x], b.ws->mproject.Cells[y][x]);
    }
}

TEST(SimilarAsOne, KeepsAGroupOutOfTheRadiusAndWithinTheMaximumUses)
{
    // Scan-line order: every cell is filled after the cells above and to its left, so the
    // radius rule must hold between each cell and those earlier neighbours.
    const int groups = 60, radius = 1, repeatMax = 6;
    Case c{.name = "similar as one", .seed = 51, .scanline = true, .dither = false, .repeatMax = repeatMax,
           .radius = radius, .similarGroups = groups};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "option on" : "option off");
        c.groupsWithOptionOff = !on;
        Built b;
        build(b, c);
        b.ws->searchPath = SearchPath::Reference;
        b.ws->mproject.Search_withoptions(nullptr);
        const TMosaicProject& p = b.ws->mproject;
        int sameGroupNeighbours = 0;
        std::vector<int> groupUses(size_t(groups), 0);
        for (int y = 0; y < p.cfg.Vcc; ++y)
            for (int x = 0; x < p.cfg.Hcc; ++x) {
                const int t = p.Cells[y][x].TileID;
                if (t < 0) continue;
                groupUses[size_t(t % groups)] += 1;
                for (int dy = -radius; dy <= 0; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx) {
                        if (dy == 0 && dx >= 0) continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= p.cfg.Hcc) continue;
                        const int u = p.Cells[ny][nx].TileID;
                        if (u >= 0 && u % groups == t % groups) ++sameGroupNeighbours;
                    }
            }
        if (on) {
            EXPECT_EQ(sameGroupNeighbours, 0);
            for (int g = 0; g < groups; ++g)
                EXPECT_LE(groupUses[size_t(g)], repeatMax) << "group " << g;
        } else {
            // Without the option the groups' tiles meet as neighbours: the check above can fail.
            EXPECT_GT(sameGroupNeighbours, 0);
        }
    }
}

/*
 * Drives the mosaic workflow functions on a real Workspace. SizeUpdate turns new-project settings
 * into size texts and the project's layout configuration, and ReadRenderOptions copies the
 * settings into render options. CreateMosaicCommand lays out the cells, reads the cropped photo's
 * cell colours, searches the tile library and draws the view. PreviewPipeline previews without a
 * search, RenderMosaicAgain searches the current layout again, and the empty-cell helpers predict
 * what a use limit leaves unfilled. The Fixture's library has six tiles, and the first four share
 * the colours of the test photo's quadrants, so a working search puts each quadrant's tile in its
 * corners.
 */
#include "render/mosaic_workflow.h"

#include "engine/workspace.h"
#include "tests/support/tilelib_fixtures.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Implements Shell by ignoring opens and counting beeps, so tests can check that a finished create
// beeps once and a refusal never does.
class CountingShell final : public Shell {
public:
    void ShellOpen(const QString&) override {}
    void Beep() override { ++beeps; }
    int beeps = 0;
};

// Four colours in quadrants, so the crop and the cells see different colours.
QImage quadrantPhoto(int w, int h)
{
    // x < w / 2 picks the left colours and y < h / 2 the top one, so for 400 x 400 the quadrants
    // meet at 200.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y,
                         x < w / 2 ? (y < h / 2 ? 0xFFC03020 : 0xFF2040C0) : (y < h / 2 ? 0xFF30B040 : 0xFFE0D050));
    return img;
}

struct Fixture {
    QTemporaryDir dir;
    CountingShell shell;
    std::unique_ptr<Workspace> ws;
    Fixture()
    {
        // The C locale formats numbers with a point, as the expected size texts below need.
        QLocale::setDefault(QLocale::c());
        Platform p;
        p.shell = &shell;
        // ws is declared after shell, so it is destroyed first, while the shell whose address the
        // Platform was given still exists.
        ws = std::make_unique<Workspace>(p, 7);
    }
    void loadLibrary()
    {
        std::vector<FixtureTile> tiles;
        // The first four are the quadrant colours of quadrantPhoto in the order top-left,
        // bottom-left, top-right, bottom-right; the last two match no quadrant.
        const TAlphaColor colours[] = {0xFFC03020, 0xFF2040C0, 0xFF30B040, 0xFFE0D050, 0xFF808080, 0xFF101010};
        for (int i = 0; i < 6; ++i)
            tiles.push_back(FixtureTile{QStringLiteral("t%1.png").arg(i), colours[i], {}});
        auto lib = MakeFixtureTilelib(dir.filePath("lib"), tiles);
        // An ASSERT inside this helper leaves only the helper; the failure is recorded and the
        // test carries on.
        ASSERT_TRUE(lib);
        ASSERT_TRUE(ws->mtilelib.LoadTilelib(dir.filePath("lib/imagelib.dat")).ok());
    }
    void loadPhoto()
    {
        ws->mainImage = quadrantPhoto(400, 400);
        // The zoomed image starts as a copy of the main one.
        ws->zoomedImage = ws->mainImage;
    }
};

} // namespace

TEST(SizeUpdate, DefaultSettingsGiveTheWindowsSizeTexts)
{
    Fixture f;
    // Defaults give 48 x 48 cells of 60 with gaps of 2: 48 x 60 + 47 x 2 = 2974 pixels each way,
    // and 48 x 48 = 2304 tiles.
    const SizeTexts t = SizeUpdate(*f.ws, NewProjectSettings{}, QSize(400, 400));
    EXPECT_EQ(t.sizeInfo,
              (QStringList{"Tile Size 60.00 x 60.00pixel", "Gap Size 2.00 x 2.00pixel", "Tile Count 2304",
                           "Mosaic Size 2974.00 x 2974.00pixel", "-------", "Full Image Size 2974 x 2974Pixels",
                           "Max Pixel Size is limited to 8192; // According DirectX 10 specification. "}));
    EXPECT_EQ(t.mosaicSize, QString("Mosaic Size 8000 x 8000pixel"));
    const TprojectCFG& c = f.ws->mproject.cfg;
    EXPECT_EQ(c.Hcc, 48);
    EXPECT_EQ(c.Vcc, 48);
    EXPECT_EQ(c.CanvasUnit, kUnitPixel);
    EXPECT_EQ(c.PreviewBMPsize, 8000);
    // The cell plan width is the control width passed in, 400.
    EXPECT_EQ(c.CellPlanBMPsizeWD, 400);
    // CanvasScale is the 8000-pixel working canvas over the 2974-pixel mosaic.
    EXPECT_DOUBLE_EQ(c.CanvasScale, 8000.0 / 2974);
    EXPECT_TRUE(f.ws->mproject.SizeChanged);
    EXPECT_EQ(f.ws->mproject.SizeUnitStr.get(), QString("pixel"));
}

TEST(SizeUpdate, CirclesPageSetsTheRingLayoutAndTheShapesRotations)
{
    Fixture f;
    NewProjectSettings s;
    s.patternPage = 1;
    s.selectedShape = 30;
    s.tangentRotateDegrees = 90;
    // Page 1 selects circles; the grid counts stay 0 because the ring layout has not been made
    // yet.
    SizeUpdate(*f.ws, s, QSize(400, 400));
    const TprojectCFG& c = f.ws->mproject.cfg;
    EXPECT_EQ(c.ProjectPatternType, kPatternCircles);
    EXPECT_EQ(c.Hcc, 0);
    EXPECT_EQ(c.Vcc, 0);
    EXPECT_EQ(c.BaseTileShape, 30);
    EXPECT_EQ(c.BaseTileRotateCount, 3);
    // Three rotations of 120 degrees make a full turn.
    EXPECT_EQ(c.BaseTileRotateAngle, 120);
    EXPECT_EQ(c.CircleCount, 20);
    EXPECT_EQ(c.Commondivisor, 3);
    // A tangentRotateDegrees of 90 becomes a RotateStart of pi / 2 radians.
    EXPECT_NEAR(c.RotateStart, 3.14159265358979 / 2, 1e-12);
}

TEST(ReadRenderOptions, CopiesTheControlsAndSwitchesOffDisabledEffects)
{
    TmosaicOptions current{};
    current.Grayscale = 1;
    NewProjectSettings s;
    s.randomLevel = 15.9;
    s.dither = 37;
    // randomLevel 15.9 is truncated to 15 and dither 37 becomes the fraction 0.37; fields the
    // settings do not carry, such as Grayscale, come from current.
    TmosaicOptions o = ReadRenderOptions(s, current);
    EXPECT_EQ(o.RepeatMaxOn, 1);
    EXPECT_EQ(o.RepeatMax, 50);
    EXPECT_EQ(o.RepeatRadius, 1);
    EXPECT_EQ(o.RandomLevel, 15);
    EXPECT_FLOAT_EQ(o.DitherLevel, 0.37f);
    EXPECT_FLOAT_EQ(o.WeightL, 0.7950819730758667f);
    EXPECT_EQ(o.BgColor, 0xFFFFF8DCu);
    EXPECT_DOUBLE_EQ(o.ColorAdjust, 0.4);
    EXPECT_DOUBLE_EQ(o.AlphaBlend, 0.25);
    EXPECT_EQ(o.Grayscale, 1); // kept
    s.colorEnhanceOn = false;
    s.alphaBlendOn = false;
    o = ReadRenderOptions(s, current);
    EXPECT_EQ(o.ColorAdjust, 0.0);
    EXPECT_EQ(o.AlphaBlend, 0.0);
}

TEST(CreateMosaicCommand, RefusesWithoutAPhotoOrWithAnEmptyLibrary)
{
    Fixture f;
    QImage view;
    CropState crop;
    // The first call has no photo yet; the second has a photo but an empty library, and its error
    // names the lack of tiles.
    Status st = CreateMosaicCommand(*f.ws, NewProjectSettings{}, crop, QSize(400, 400), view, nullptr, nullptr);
    EXPECT_FALSE(st.ok());
    f.loadPhoto();
    st = CreateMosaicCommand(*f.ws, NewProjectSettings{}, crop, QSize(400, 400), view, nullptr, nullptr);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("no tiles")) << st.error().toStdString();
    EXPECT_FALSE(f.ws->mproject.Rendered);
    // Neither refusal marks the project rendered or beeps.
    EXPECT_EQ(f.shell.beeps, 0);
}

TEST(CreateMosaicCommand, LaysOutSearchesAndDrawsWithTheTimings)
{
    Fixture f;
    f.loadLibrary();
    f.loadPhoto();
    NewProjectSettings s;
    s.horizontalCount = 8;
    s.verticalCount = 8;
    // Six tiles cannot fill every cell under the repeat radius; the best match is wanted.
    s.repeatRadiusOn = false;
    s.randomLevel = 1;
    // SizeUpdate runs before the create so that the 8 x 8 counts reach the project.
    SizeUpdate(*f.ws, s, QSize(400, 400));
    CropState crop;
    crop.cropRect = TRectF{0, 0, 400, 400};
    f.ws->mtilelib.ItemEnable[2] = 0; // the command enables every tile first

    QImage view;
    QString label;
    const Status st = CreateMosaicCommand(*f.ws, s, crop, QSize(400, 400), view, nullptr, &label);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_TRUE(f.ws->mproject.Rendered);
    EXPECT_TRUE(f.ws->mproject.cfg.searchDone);
    // The final size update marks the size as changed again, so the next run lays out anew.
    EXPECT_TRUE(f.ws->mproject.SizeChanged);
    EXPECT_EQ(f.ws->mtilelib.ItemEnable[2], 1);
    EXPECT_EQ(f.shell.beeps, 1);
    // The label lists the three phase timings as integers, separated by two spaces.
    EXPECT_TRUE(QRegularExpression("^ReadColor\\d+  Render\\d+  Draw\\d+$").match(label).hasMatch())
        << label.toStdString();
    const TprojectCFG& c = f.ws->mproject.cfg;
    // The view is as wide as the full size at PreviewScale, truncated to whole pixels.
    EXPECT_EQ(view.width(), int(c.FullWidthF * c.PreviewScale));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int id = f.ws->mproject.Cells[y][x].TileID;
            EXPECT_TRUE(id >= 0 && id < 6) << x << "," << y;
        }
    // Each quadrant of the photo gets the tile of its colour.
    EXPECT_EQ(f.ws->mproject.Cells[0][0].TileID, 0);
    EXPECT_EQ(f.ws->mproject.Cells[7][0].TileID, 1);
    EXPECT_EQ(f.ws->mproject.Cells[0][7].TileID, 2);
    EXPECT_EQ(f.ws->mproject.Cells[7][7].TileID, 3);
}

TEST(CreateMosaicCommand, ANewTileSizeIsLaidOutAgainBeforeTheSearch)
{
    Fixture f;
    f.loadLibrary();
    f.loadPhoto();
    NewProjectSettings s;
    s.horizontalCount = 6;
    s.verticalCount = 6;
    CropState crop;
    crop.cropRect = TRectF{0, 0, 400, 400};
    QImage view;
    // The preview lays out the default tiles of 60, so cell [0][1] starts at 60 + 2 = 62.
    ASSERT_TRUE(PreviewPipeline(*f.ws, s, crop, QSize(400, 400), PreviewTarget::None, {}, nullptr).ok());
    const float before = f.ws->mproject.Cells[0][1].CellRectReal.Left;

    s.tileWidth = 30; // a change of the tile width marks the size as changed
    SizeUpdate(*f.ws, s, QSize(400, 400));
    ASSERT_TRUE(CreateMosaicCommand(*f.ws, s, crop, QSize(400, 400), view, nullptr, nullptr).ok());
    EXPECT_FLOAT_EQ(before, 62);
    // With tileWidth 30 the create lays out again before its search, and the cell starts at 30 + 2
    // = 32.
    EXPECT_FLOAT_EQ(f.ws->mproject.Cells[0][1].CellRectReal.Left, 32);
}

TEST(CreateMosaicCommand, CellsCarryTheColoursOfTheCropAndSizeTheyAreCreatedWith)
{
    // Each create follows a preview of another crop; with a new size the create lays out
    // and reads anew itself, without one it reads the crop it is given.
    struct Case {
        const char* name;
        TRectF crop;
        double tileWidth; // 0: the size of the preview
    };
    const Case cases[] = {
        {"whole photo, same size", TRectF{0, 0, 400, 400}, 0},
        {"top-left quarter, same size", TRectF{0, 0, 200, 200}, 0},
        {"whole photo, new size", TRectF{0, 0, 400, 400}, 30},
        {"off-centre band, new size", TRectF{50, 120, 350, 260}, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.loadLibrary();
        f.loadPhoto();
        NewProjectSettings s;
        s.horizontalCount = 7;
        s.verticalCount = 5;
        s.repeatRadiusOn = false;
        s.ditherOn = false; // the search's error diffusion would change the colours read
        CropState other;
        // The preview reads a crop other than each case's, so colours left over from it would show
        // in the comparison below.
        other.cropRect = TRectF{200, 200, 400, 400};
        ASSERT_TRUE(PreviewPipeline(*f.ws, s, other, QSize(400, 400), PreviewTarget::None, {}, nullptr).ok());

        CropState crop;
        crop.cropRect = c.crop;
        if (c.tileWidth > 0) {
            s.tileWidth = c.tileWidth;
            SizeUpdate(*f.ws, s, QSize(400, 400));
        }
        QImage view;
        ASSERT_TRUE(CreateMosaicCommand(*f.ws, s, crop, QSize(400, 400), view, nullptr, nullptr).ok());
        std::vector<TimgColorInfo> created;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                created.push_back(f.ws->mproject.Cells[y][x].ICinfo);

        // Read afresh from the same crop at the same size.
        MakeFullSize(*f.ws, crop.cropRect);
        f.ws->mproject.Cell_ReadColorFromMI_2017(nullptr, 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(std::memcmp(&created[size_t(y * 7 + x)], &f.ws->mproject.Cells[y][x].ICinfo,
                                      sizeof(TimgColorInfo)),
                          0)
                    << x << "," << y;
    }
}

TEST(PreviewPipeline, APreviewAfterASearchClearsTheTiles)
{
    Fixture f;
    f.loadLibrary();
    f.loadPhoto();
    NewProjectSettings s;
    s.horizontalCount = 5;
    s.verticalCount = 5;
    s.repeatRadiusOn = false;
    CropState crop;
    crop.cropRect = TRectF{0, 0, 400, 400};
    QImage view, preview;
    // Sets the layout for a 200-pixel control before the create.
    SizeUpdate(*f.ws, s, QSize(200, 200)); // as the window's first showing does
    ASSERT_TRUE(CreateMosaicCommand(*f.ws, s, crop, QSize(200, 200), view, nullptr, nullptr).ok());
    ASSERT_GE(f.ws->mproject.Cells[2][2].TileID, 0);
    QString label;
    PreviewViews views;
    views.cellPreview = &preview;
    ASSERT_TRUE(PreviewPipeline(*f.ws, s, crop, QSize(200, 200), PreviewTarget::CellPreview, views, &label).ok());
    // A preview after the search leaves cell [2][2] with no tile, -1.
    EXPECT_EQ(f.ws->mproject.Cells[2][2].TileID, -1);
    EXPECT_FALSE(preview.isNull());
    // The preview label reports the cell phase, the colour read and the draw, each with an integer
    // time.
    EXPECT_TRUE(QRegularExpression("^Cell\\d+ ReadC2-\\d+  Draw\\d+$").match(label).hasMatch()) << label.toStdString();
}

TEST(SetPriorityAt, SetsTheCellUnderThePointOnTheCellPreview)
{
    Fixture f;
    NewProjectSettings s;
    s.horizontalCount = 5;
    s.verticalCount = 5;
    f.loadPhoto();
    CropState crop;
    crop.cropRect = TRectF{0, 0, 400, 400};
    ASSERT_TRUE(PreviewPipeline(*f.ws, s, crop, QSize(200, 200), PreviewTarget::None, {}, nullptr).ok());
    // CellPlanScale maps the cells' real coordinates to the cell preview's, so a point 5 units
    // inside cell [1][3] is multiplied by it.
    const double k = f.ws->mproject.cfg.CellPlanScale;
    const TRectF r = f.ws->mproject.Cells[1][3].CellRectReal;
    EXPECT_TRUE(SetPriorityAt(*f.ws, float((r.Left + 5) * k), float((r.Top + 5) * k), 3));
    EXPECT_EQ(f.ws->mproject.Cells[1][3].PriLevel, 3);
    // The neighbour keeps level 1, so only the cell under the point changes.
    EXPECT_EQ(f.ws->mproject.Cells[1][2].PriLevel, 1);
    // A point above and to the left of every cell hits nothing, and the call returns false.
    EXPECT_FALSE(SetPriorityAt(*f.ws, -50, -50, 2));
}

TEST(RenderMosaicAgain, SearchesTheCurrentLayoutAgainAndKeepsTheEnableFlags)
{
    Fixture f;
    QImage view;
    // A fresh workspace has no library or layout to search.
    EXPECT_FALSE(RenderMosaicAgain(*f.ws, view, nullptr).ok()); // nothing to match yet

    f.loadLibrary();
    f.loadPhoto();
    NewProjectSettings s;
    s.horizontalCount = 6;
    s.verticalCount = 6;
    s.repeatRadiusOn = false;
    s.randomLevel = 1;
    CropState crop;
    crop.cropRect = TRectF{0, 0, 400, 400};
    SizeUpdate(*f.ws, s, QSize(200, 200));
    ASSERT_TRUE(CreateMosaicCommand(*f.ws, s, crop, QSize(200, 200), view, nullptr, nullptr).ok());
    ASSERT_EQ(f.ws->mproject.Cells[0][0].TileID, 0);
    const float left = f.ws->mproject.Cells[0][1].CellRectReal.Left;

    // Tile 0 is disabled; unlike the create, a render again keeps the flag as it is.
    f.ws->mtilelib.ItemEnable[0] = 0;
    // With mainImage cleared, the render again has only the state that the earlier create left.
    f.ws->mainImage = QImage(); // an opened project has only its cropped main picture
    ASSERT_TRUE(RenderMosaicAgain(*f.ws, view, nullptr).ok());
    EXPECT_EQ(f.ws->mtilelib.ItemEnable[0], 0);
    EXPECT_EQ(f.ws->mtilelib.items[0].Usecount, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_TRUE(f.ws->mproject.Cells[y][x].TileID > 0) << x << "," << y;
    EXPECT_FLOAT_EQ(f.ws->mproject.Cells[0][1].CellRectReal.Left, left); // the layout stays
    EXPECT_TRUE(f.ws->mproject.Rendered);
}

TEST(EmptyCellsWarning, CountsTheCellsTheUseLimitLeavesEmpty)
{
    struct Case {
        const char* name;
        int cols, rows, tiles, limit;
        bool limitOn;
        int page;
        int empty;
    };
    // Worked counts: 48 x 48 = 2304 cells and 9 x 50 = 450 uses, leaving 1854 empty. Four tiles at
    // 25 uses give 4 x 25 = 100, which fills 10 x 10, while three at 33 give 99 and leave 1.
    // Circles count 0 because their cells exist only after layout.
    const Case cases[] = {
        {"nine tiles at 50 on 48 x 48", 48, 48, 9, 50, true, 0, 2304 - 450},
        {"exactly enough", 10, 10, 4, 25, true, 0, 0},
        {"one cell short", 10, 10, 3, 33, true, 0, 1},
        {"limit off", 48, 48, 9, 50, false, 0, 0},
        {"no tiles", 5, 5, 0, 50, true, 0, 25},
        {"circles are not counted before their layout", 48, 48, 1, 1, true, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewProjectSettings s;
        s.horizontalCount = c.cols;
        s.verticalCount = c.rows;
        s.repeatMax = c.limit;
        s.repeatMaxOn = c.limitOn;
        s.patternPage = c.page;
        EXPECT_EQ(CellsLeftEmptyByUseLimit(s, c.tiles), c.empty);
        // The warning is empty exactly when no cell is left empty.
        EXPECT_EQ(EmptyCellsWarning(s, c.tiles).isEmpty(), c.empty == 0);
    }
    NewProjectSettings s;
    // The default settings give 48 x 48 cells and a limit of 50, as in the first case.
    EXPECT_EQ(EmptyCellsWarning(s, 9),
              QString("With 9 tiles used at most 50 times each, 1854 of 2304 cells will stay empty."));
}

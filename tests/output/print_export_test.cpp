// The print-size export: the strip-by-strip picture against the main view's render,
// the formats, the refused sizes and the cancel.

#include "output/print_export.h"

#include "imaging/shapes.h"
#include "imaging/vips_pictures.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"
#include "tests/render/final_render_fixtures.h"

#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>

namespace {

using namespace final_render_test;

// Largest and mean channel difference (RGB) between two pictures of the same size.
struct Difference {
    int largest = 0;
    double mean = 0;
    double over16 = 0; // share of channel values that differ by more than 16
};
Difference compare(const QImage& a0, const QImage& b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB888), b = b0.convertToFormat(QImage::Format_RGB888);
    Difference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* p = a.constScanLine(y);
        const uchar* q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const int diff = std::abs(int(p[x]) - int(q[x]));
            d.largest = std::max(d.largest, diff);
            sum += diff;
            if (diff > 16) d.over16 += 1;
        }
    }
    d.mean = sum / (double(a.width()) * a.height() * 3);
    d.over16 /= double(a.width()) * a.height() * 3;
    return d;
}

// Each k x k block averaged into one pixel (the picture's sides are multiples of k).
QImage areaAverage(const QImage& src0, int k)
{
    const QImage src = src0.convertToFormat(QImage::Format_RGB888);
    QImage out(src.width() / k, src.height() / k, QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < k; ++j)
                    for (int i = 0; i < k; ++i)
                        sum += src.constScanLine(y * k + j)[(x * k + i) * 3 + c];
                out.scanLine(y)[x * 3 + c] = uchar((sum + k * k / 2) / (k * k));
            }
    return out;
}

class PrintExport : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();

    // 7 x 5 cells of 36 layout units with gaps of 4, two shapes, turned cells, both
    // adjustments on, the photo as background.
    void SetUp() override
    {
        MakeGridProject(*ws, 7, 5, 36, 4);
        std::vector<FixtureTile> list;
        for (int i = 0; i < 5; ++i) {
            FixtureTile t;
            t.fileName = QStringLiteral("t%1.png").arg(i);
            t.picture =
                GradientPicture(70 + 9 * i, 50 + 6 * i, QColor::fromHsv(i * 47 % 360, 200, 230),
                                QColor::fromHsv(i * 91 % 360, 120, 120), QColor::fromHsv(i * 13 % 360, 250, 60));
            list.push_back(t);
        }
        ASSERT_TRUE(UseLibrary(*ws, dir.filePath(QStringLiteral("lib")), list));
        const TprojectCFG& cfg = ws->mproject.cfg;
        SetMainImage(*ws, GradientPicture(int(cfg.WidthPx / 2), int(cfg.HeightPx / 2), Qt::yellow, Qt::blue, Qt::red));
        PlainOptions(*ws, 0xFF204060);
        ws->moptions.ColorAdjust = 0.3;
        ws->moptions.AlphaBlend = 0.2;
        ws->moptions.BgMainImage = true;
        TMosaicProject& prj = ws->mproject;
        for (int y = 0; y < cfg.Vcc; ++y)
            for (int x = 0; x < cfg.Hcc; ++x) {
                if ((x * 3 + y) % 11 == 4) continue; // some cells stay empty: the photo shows
                SetCellTile(*ws, x, y, (x + 2 * y) % 5, QColor::fromHsv((x * 40 + y * 25) % 360, 160, 180).rgba());
                if ((x + y) % 4 == 1) prj.Cells[y][x].Rotate = 0.25 + 0.2 * x;
            }
    }

    QImage workingRender()
    {
        QImage view;
        const Status st = Draw_MosaicToView(*ws, kDrawFinal, view, ws->mproject.cfg.PreviewScale, nullptr);
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        return view;
    }

    QString out(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(PrintExport, AtTheMainViewsScaleIsTheMainViewsPicture)
{
    const QImage view = workingRender();
    ASSERT_FALSE(view.isNull());
    // Small strips, so the picture is put together from many of them.
    for (std::int64_t stripBytes : {std::int64_t(1) << 30, std::int64_t(1)}) {
        SCOPED_TRACE(stripBytes);
        PrintExportSettings settings;
        settings.scale = ws->mproject.cfg.PreviewScale;
        settings.stripBytes = stripBytes;
        const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out("same.png"), settings);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        EXPECT_EQ(done->size, view.size());
        const QImage exported(out("same.png"));
        ASSERT_EQ(exported.size(), view.size());
        const Difference d = compare(exported, view);
        EXPECT_LE(d.largest, 1) << "mean " << d.mean;
    }
}

TEST_F(PrintExport, FourTimesLargerReducedByAreaAverageStaysCloseToTheMainView)
{
    const QImage view = workingRender();
    PrintExportSettings settings;
    settings.scale = 4 * ws->mproject.cfg.PreviewScale;
    settings.stripBytes = 200 * 1024; // several strips
    const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out("big.png"), settings);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_GT(done->strips, 3);
    const QImage exported(out("big.png"));
    ASSERT_EQ(exported.size(), view.size() * 4);
    const Difference d = compare(areaAverage(exported, 4), view);
    // Only the smooth edges of shapes and turned cells differ (a finer sampling of the
    // same geometry): small on average, never a wrong cell.
    EXPECT_LE(d.mean, 1.5) << "largest " << d.largest << ", over 16: " << d.over16;
    EXPECT_LE(d.over16, 0.01) << "mean " << d.mean << ", largest " << d.largest;
    // A wrong placement (the picture shifted by one cell) is far beyond these bounds.
    const Difference shifted = compare(areaAverage(exported, 4).copy(40, 0, view.width() - 40, view.height()),
                                       view.copy(0, 0, view.width() - 40, view.height()));
    EXPECT_GT(shifted.mean, 10 * d.mean);
}

TEST_F(PrintExport, ARegionIsThatPartOfTheExport)
{
    PrintExportSettings settings;
    settings.scale = 3;
    ASSERT_TRUE(ExportMosaicForPrint(*ws, out("whole.png"), settings).ok());
    const QImage whole(out("whole.png"));
    const QRect region(130, 170, 211, 97);
    const Result<QImage> part = RenderPrintRegion(*ws, 3, region);
    ASSERT_TRUE(part.ok()) << part.error().toStdString();
    EXPECT_LE(compare(*part, whole.copy(region)).largest, 1);
}

TEST_F(PrintExport, EveryFormatWritesAReadablePictureOfTheSize)
{
    struct Case {
        const char* name;
        const char* file;
        const char* folder; // written beside the file, or null
    };
    const Case cases[] = {
        {"JPEG", "m.jpg", nullptr},
        {"PNG", "m.png", nullptr},
        {"tiled pyramidal TIFF", "m.tif", nullptr},
        {"Deep Zoom", "m.dzi", "m_files"},
    };
    const double scale = 2.5;
    const QSize expected = PrintPictureSize(ws->mproject.cfg, scale);
    ASSERT_EQ(expected, QSize(int(ws->mproject.cfg.FullWidthF * 2.5), int(ws->mproject.cfg.FullHeightF * 2.5)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintExportSettings settings;
        settings.scale = scale;
        settings.dpi = 300;
        const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out(c.file), settings);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        const Result<QSize> size = ReadPictureFileSize(out(c.file));
        ASSERT_TRUE(size.ok()) << size.error().toStdString();
        EXPECT_EQ(*size, expected);
        if (c.folder) {
            // The top level of the pyramid is the full picture: its tiles exist.
            const int levels = int(std::ceil(std::log2(std::max(expected.width(), expected.height())))) + 1;
            EXPECT_TRUE(QFileInfo::exists(out(c.folder) + QStringLiteral("/%1/0_0.jpg").arg(levels - 1)));
        }
    }
    // JPEG and PNG also decode to the picture.
    EXPECT_EQ(QImage(out("m.jpg")).size(), expected);
    EXPECT_EQ(QImage(out("m.png")).size(), expected);
    // Nothing but the outputs is left in the folder.
    const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(left, (QStringList{"lib", "m.dzi", "m.jpg", "m.png", "m.tif", "m_files"}));
}

// The encoders are fed by one libvips worker, in order: a picture put together from many
// small strips is written the same by every encoder (JPEG within its losses) as by PNG.
TEST_F(PrintExport, EveryEncoderTakesManyStripsInOrder)
{
    PrintExportSettings settings;
    settings.scale = 3;
    settings.stripBytes = 1; // the fewest rows a strip may have
    const Result<PrintExportReport> png = ExportMosaicForPrint(*ws, out("s.png"), settings);
    ASSERT_TRUE(png.ok()) << png.error().toStdString();
    ASSERT_GT(png->strips, 3);
    const QImage reference(out("s.png"));
    ASSERT_FALSE(reference.isNull());

    struct Case {
        const char* name;
        const char* file;
        bool decode; // Deep Zoom is written in tiles of its own: only that it completes
    };
    const Case cases[] = {
        {"JPEG", "s.jpg", true},
        {"tiled pyramidal TIFF", "s.tif", true},
        {"Deep Zoom", "s.dzi", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out(c.file), settings);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        EXPECT_EQ(done->strips, png->strips);
        if (!c.decode) continue;
        const Result<QImage> written = imaging::LoadVipsPicture({out(c.file), {}});
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        ASSERT_EQ(written->size(), reference.size());
        // JPEG at quality 90 moves a few units; a strip out of place moves whole cells.
        const Difference d = compare(*written, reference);
        EXPECT_LE(d.mean, 3) << "largest " << d.largest;
        EXPECT_LE(d.over16, 0.02) << "mean " << d.mean;
        const Difference shifted = compare(written->copy(0, 64, reference.width(), reference.height() - 64),
                                           reference.copy(0, 0, reference.width(), reference.height() - 64));
        EXPECT_GT(shifted.mean, 4 * d.mean);
    }
}

// Strips are drawn on canvases of their own, shifted by their first row: a cell crossing
// a strip's border is drawn twice, once into each strip, and must join exactly. PNG is
// lossless, so the file holds what the strips drew; nothing in the drawing depends on
// where the strip starts, so the pictures are compared byte for byte.
TEST_F(PrintExport, ManyStripsGiveExactlyThePictureOfOne)
{
    // Columns of ellipses beside the squares, and add-on cells turned within their own
    // rectangle, on top of the turned grid cells and both adjustments.
    TMosaicProject& prj = ws->mproject;
    prj.patterncfg.HorzGroupCount = 2;
    prj.patterncfg.CellGroup[0][1] = prj.patterncfg.CellGroup[0][0];
    prj.patterncfg.CellGroup[0][1].Shape = kShapeEllipse;
    std::vector<TCell> cells;
    for (int y = 0; y < prj.cfg.Vcc; ++y)
        for (int x = 0; x < prj.cfg.Hcc; ++x)
            cells.push_back(prj.Cells[y][x]);
    prj.Cell_Reset();
    for (int y = 0; y < prj.cfg.Vcc; ++y)
        for (int x = 0; x < prj.cfg.Hcc; ++x) {
            const TCell& old = cells[std::size_t(y * prj.cfg.Hcc + x)];
            prj.Cells[y][x].TileID = old.TileID;
            prj.Cells[y][x].ICinfo = old.ICinfo;
            prj.Cells[y][x].Rotate = old.Rotate;
        }
    BuildPatternShapeMasks(ws->shapeMasks, prj.patterncfg);
    prj.cfg.AddonTilesCount = 4;
    for (int i = 0; i < 4; ++i) {
        TCell& a = prj.AddonTiles[i];
        a = prj.Cells[1 + i % 3][i + 1];
        a.CellAID = i;
        a.TileID = (i + 2) % 5;
        a.Rotate = 0.3 + 0.45 * i;
    }

    struct Case {
        const char* name;
        double scale;
        int threads;
    };
    const Case cases[] = {
        {"twice the layout", 2, 0},
        {"three times", 3, 0},
        {"three times on one thread", 3, 1},
        {"four and a half times", 4.5, 0},
        {"an uneven scale", 3.7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintExportSettings settings;
        settings.scale = c.scale;
        settings.threads = c.threads;
        settings.stripBytes = std::int64_t(1) << 34;
        const Result<PrintExportReport> one = ExportMosaicForPrint(*ws, out("one.png"), settings);
        ASSERT_TRUE(one.ok()) << one.error().toStdString();
        ASSERT_EQ(one->strips, 1);
        settings.stripBytes = 1; // the fewest rows a strip may have
        const Result<PrintExportReport> many = ExportMosaicForPrint(*ws, out("many.png"), settings);
        ASSERT_TRUE(many.ok()) << many.error().toStdString();
        ASSERT_GT(many->strips, 4);
        const QImage a(out("one.png")), b(out("many.png"));
        ASSERT_EQ(a.size(), b.size());
        const Difference d = compare(a, b);
        EXPECT_EQ(d.largest, 0) << "mean " << d.mean;
        // Bands that start anywhere, not only at multiples of the strip's rows (the upper
        // half: its borders cross turned cells, ellipses and add-on cells).
        const QSize size = one->size;
        for (int top = 0; top < size.height() / 2; top += 37) {
            const QRect band(0, top, size.width(), std::min(37, size.height() - top));
            const Result<QImage> part = RenderPrintRegion(*ws, c.scale, band, c.threads);
            ASSERT_TRUE(part.ok()) << part.error().toStdString();
            const Difference db = compare(*part, a.copy(band));
            ASSERT_EQ(db.largest, 0) << "band at " << top << ", mean " << db.mean;
        }
    }
}

// Strips end where the fewest cells cross: in a grid without turned cells, in the gaps
// between rows of cells, so that every cell is prepared and drawn once.
TEST_F(PrintExport, StripsEndBetweenRowsOfCells)
{
    TMosaicProject& prj = ws->mproject;
    int placed = 0;
    for (int y = 0; y < prj.cfg.Vcc; ++y)
        for (int x = 0; x < prj.cfg.Hcc; ++x) {
            prj.Cells[y][x].Rotate = 0;
            placed += prj.Cells[y][x].TileID >= 0 ? 1 : 0;
        }
    PrintExportSettings settings;
    settings.scale = 3; // rows of cells every 120 pixels
    const QSize size = PrintPictureSize(prj.cfg, settings.scale);
    settings.stripBytes = std::int64_t(size.width()) * 4 * 200; // strips of at most 200 rows
    const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out("rows.png"), settings);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_GE(done->strips, size.height() / 200);
    EXPECT_EQ(done->cellsDrawn, placed);
    settings.stripBytes = std::int64_t(1) << 34;
    ASSERT_TRUE(ExportMosaicForPrint(*ws, out("one.png"), settings).ok());
    EXPECT_EQ(compare(QImage(out("rows.png")), QImage(out("one.png"))).largest, 0);
}

TEST_F(PrintExport, RefusesSizesAndNamesItCannotWrite)
{
    const TprojectCFG& cfg = ws->mproject.cfg;
    struct Case {
        const char* name;
        const char* file;
        double scale;
        const char* message; // part of the error
    };
    const Case cases[] = {
        {"no size", "a.png", 0, "at least 1 x 1"},
        {"negative scale", "a.png", -2, "at least 1 x 1"},
        {"JPEG wider than 65,500", "a.jpg", 65501.0 / cfg.FullWidthF + 1e-9, "JPEG allows at most 65500"},
        {"beyond any format", "a.tif", 1'000'001.0 / cfg.FullWidthF + 1e-9, "at most 1000000 pixels a side"},
        {"unknown extension", "a.bmp", 1, "unknown picture format"},
        {"not a number", "a.png", std::nan(""), "at least 1 x 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintExportSettings settings;
        settings.scale = c.scale;
        const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out(c.file), settings);
        ASSERT_FALSE(done.ok());
        EXPECT_TRUE(done.error().contains(QLatin1String(c.message))) << done.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(out(c.file)));
    }
    // JPEG's limit is a side of exactly 65,500 allowed.
    EXPECT_TRUE(CheckPrintSize(QSize(65500, 10), PrintFormat::Jpeg).ok());
    EXPECT_FALSE(CheckPrintSize(QSize(10, 65501), PrintFormat::Jpeg).ok());
    EXPECT_TRUE(CheckPrintSize(QSize(65501, 10), PrintFormat::Tiff).ok());
}

// Sets the cancel flag the first time the export lets events run.
class CancellingPump final : public EventPump {
public:
    explicit CancellingPump(std::atomic<bool>& flag) : m_flag(flag) {}
    void processEvents() override
    {
        ++calls;
        m_flag = true;
    }
    int calls = 0;

private:
    std::atomic<bool>& m_flag;
};

TEST_F(PrintExport, CancelLeavesNoPictureAndKeepsTheOldFile)
{
    for (const char* file : {"c.png", "c.tif", "c.dzi"}) {
        SCOPED_TRACE(file);
        QTemporaryDir target;
        const QString path = target.filePath(QString::fromLatin1(file));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        std::atomic<bool> cancel{false};
        CancellingPump pump(cancel);
        ws->platform.events = &pump;
        PrintExportSettings settings;
        settings.scale = 12; // about 3,300 x 2,400: far longer than the first 50 ms
        settings.cancel = &cancel;
        RecordingProgress progress;
        const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, path, settings, &progress);
        ws->platform.events = nullptr;
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error(), PrintExportCancelledText());
        EXPECT_GE(pump.calls, 1);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        const QStringList left = QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_EQ(left, QStringList{QString::fromLatin1(file)});
        ASSERT_FALSE(progress.values.empty());
        EXPECT_EQ(progress.values.back(), 0);
    }
}

TEST_F(PrintExport, ReportsProgressUpToTheEnd)
{
    // A pump that only counts: progress is reported while the encoder runs.
    CountingPump pump;
    ws->platform.events = &pump;
    RecordingProgress progress;
    PrintExportSettings settings;
    settings.scale = 8;
    settings.stripBytes = 1;
    const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, out("p.png"), settings, &progress);
    ws->platform.events = nullptr;
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(progress.values.back(), 0);
    for (int v : progress.values)
        EXPECT_TRUE(v >= 0 && v <= 100) << v;
    EXPECT_TRUE(std::is_sorted(progress.values.begin() + 1, progress.values.end() - 1));
    // Each strip loads only what it draws, from the cache after the first time.
    EXPECT_EQ(done->tilesLoaded, 5);
}

TEST(BlendOnWholePixels, IsThePaintersSourceOver)
{
    std::mt19937 rng(3);
    const auto randomPicture = [&](int w, int h, bool opaque) {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int pick = int(rng() % 4); // fully opaque, fully clear and in between
                const int a = opaque || pick == 0 ? 255 : pick == 1 ? 0 : int(rng() % 256);
                img.setPixel(x, y, qRgba(int(rng() % (a + 1)), int(rng() % (a + 1)), int(rng() % (a + 1)), a));
            }
        return img;
    };
    struct Case {
        const char* name;
        QPoint at;
    };
    const Case cases[] = {{"inside", {7, 5}}, {"over the top-left corner", {-9, -4}}, {"over the bottom-right", {40, 30}}};
    const QImage picture = randomPicture(31, 23, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool opaqueCanvas : {true, false}) {
            const QImage canvas = randomPicture(53, 41, opaqueCanvas);
            QImage ours = canvas, painted = canvas;
            BlendOnWholePixels(ours, picture, c.at);
            {
                QPainter p(&painted);
                p.drawImage(c.at, picture);
            }
            EXPECT_EQ(ours, painted) << "opaque canvas " << opaqueCanvas;
            EXPECT_NE(ours, canvas);
        }
    }
}

TEST(PrintScales, FollowTheProjectsProportions)
{
    TprojectCFG cfg{};
    cfg.FullWidthF = 500;
    cfg.FullHeightF = 250;
    cfg.CellWdf = 20;
    EXPECT_EQ(PrintPictureSize(cfg, PrintScaleForPrintWidth(cfg, 1000, 300)), QSize(11811, 5905));
    EXPECT_EQ(PrintPictureSize(cfg, PrintScaleForCellPx(cfg, 400)), QSize(10000, 5000));
    EXPECT_EQ(PrintPictureSize(cfg, PrintScaleForWidth(cfg, 4000)), QSize(4000, 2000));
    EXPECT_EQ(PrintPictureSize(cfg, PrintScaleForHeight(cfg, 1000)), QSize(2000, 1000));
    TprojectCFG empty{};
    EXPECT_EQ(PrintScaleForWidth(empty, 4000), 0);
}

} // namespace

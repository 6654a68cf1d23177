// Tiles drawn from the library's original photos when the cells are larger than the
// ready tile pictures: finding the photos (and refusing look-alikes), the sharper
// picture, and the fall-back to the ready picture.

#include "output/tile_originals.h"

#include "imaging/bitmap_ops.h"
#include "imaging/canvas.h"
#include "output/print_export.h"
#include "tests/render/final_render_fixtures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace final_render_test;

constexpr int kReadyPx = 24;
constexpr int kTiles = 3;

// A photo with detail finer than a ready tile can hold: thin stripes and a checker over
// a gradient, different for each tile.
QImage DetailedPhoto(int w, int h, int seed)
{
    QImage img = GradientPicture(w, h, QColor::fromHsv(seed * 70 % 360, 200, 230), QColor::fromHsv(seed * 130 % 360, 90, 140),
                                 QColor::fromHsv(seed * 30 % 360, 250, 70));
    QPainter p(&img);
    for (int x = 0; x < w; x += 6 + seed)
        p.fillRect(x, 0, 2, h / 2, QColor::fromHsv(seed * 50 % 360, 255, 255));
    for (int y = h / 2; y < h; y += 4)
        for (int x = (y / 4) % 2 * 4; x < w; x += 8)
            p.fillRect(x, y, 4, 4, Qt::black);
    return img;
}

// Mean absolute difference between neighbouring pixels (right and below), all channels:
// what a blurred picture lacks.
double DetailEnergy(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    std::int64_t n = 0;
    for (int y = 0; y + 1 < img.height(); ++y) {
        const uchar* p = img.constScanLine(y);
        const uchar* q = img.constScanLine(y + 1);
        for (int x = 0; x + 1 < img.width(); ++x)
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(p[x * 3 + c] - p[x * 3 + 3 + c]) + std::abs(p[x * 3 + c] - q[x * 3 + c]);
                n += 2;
            }
    }
    return n ? sum / double(n) : 0;
}

struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference Compare(const QImage& a0, const QImage& b0)
{
    const QImage a = a0.convertToFormat(QImage::Format_RGB888), b = b0.convertToFormat(QImage::Format_RGB888);
    Difference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x) {
            const int diff = std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
            d.largest = std::max(d.largest, diff);
            sum += diff;
        }
    d.mean = sum / (double(a.width()) * a.height() * 3);
    return d;
}

bool CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

class TileOriginalsTest : public testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    std::vector<QImage> photos;
    QString lib;

    // 3 x 2 square cells of 36 layout units, gaps of 4; a library of 24 x 24 ready tiles
    // made (as library building makes them) from 600 x 450 photos kept in its "source".
    void SetUp() override
    {
        lib = dir.filePath(QStringLiteral("lib"));
        MakeGridProject(*ws, 3, 2, 36, 4);
        std::vector<FixtureTile> list;
        for (int i = 0; i < kTiles; ++i) {
            photos.push_back(DetailedPhoto(600, 450, i + 1));
            list.push_back(PictureTile(qPrintable(QStringLiteral("t%1.png").arg(i)),
                                       ResizeFill(photos.back(), kReadyPx, kReadyPx)));
        }
        FixtureLibraryOptions options;
        options.widthPx = options.heightPx = kReadyPx;
        ASSERT_TRUE(MakeFixtureTilelib(lib, list, options));
        for (int i = 0; i < kTiles; ++i)
            ASSERT_TRUE(photos[std::size_t(i)].save(QStringLiteral("%1/source/t%2.png").arg(lib).arg(i)));
        ASSERT_TRUE(ws->mtilelib.LoadTilelib(GetTilelibFileName(lib)).ok());
        PlainOptions(*ws, 0xFF204060);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                SetCellTile(*ws, x, y, (x + y) % kTiles);
    }

    // A project folder's copy of the library: its catalogue and ready pictures only.
    std::unique_ptr<TTilelib> projectCopy(const QString& name)
    {
        const QString folder = dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/ready")));
        EXPECT_TRUE(CopyFile(GetTilelibFileName(lib), GetTilelibFileName(folder)));
        for (int i = 0; i < kTiles; ++i)
            EXPECT_TRUE(CopyFile(QStringLiteral("%1/ready/t%2.png").arg(lib).arg(i),
                                 QStringLiteral("%1/ready/t%2.png").arg(folder).arg(i)));
        auto copy = std::make_unique<TTilelib>();
        EXPECT_TRUE(copy->LoadTilelib(GetTilelibFileName(folder)).ok());
        return copy;
    }

    // The export at `scale` as PNG, read back.
    QImage exportPicture(double scale, const TileOriginals& originals, PrintExportReport* report = nullptr)
    {
        PrintExportSettings settings;
        settings.scale = scale;
        settings.originals = originals;
        const QString file = dir.filePath(QStringLiteral("out.png"));
        const Result<PrintExportReport> done = ExportMosaicForPrint(*ws, file, settings);
        EXPECT_TRUE(done.ok()) << done.error().toStdString();
        if (done && report) *report = *done;
        return QImage(file);
    }

    QRect cellRect(int x, int y, double scale) const
    {
        return toQRectF(ScaleRect(ws->mproject.Cells[y][x].CellRectReal, scale)).toAlignedRect();
    }
};

TEST_F(TileOriginalsTest, FoundBesideTheLibrarysOwnReadyPictures)
{
    const TileOriginals found = FindTileOriginals(ws->mtilelib, {});
    ASSERT_EQ(found.paths.size(), std::size_t(kTiles));
    EXPECT_EQ(found.found, kTiles);
    for (int i = 0; i < kTiles; ++i)
        EXPECT_EQ(QFileInfo(found.paths[std::size_t(i)]).canonicalFilePath(),
                  QFileInfo(QStringLiteral("%1/source/t%2.png").arg(lib).arg(i)).canonicalFilePath());
}

TEST_F(TileOriginalsTest, AProjectsCopyFindsThemOnlyWhereTheReadyPictureIsTheSame)
{
    struct Case {
        const char* name;
        void (*change)(const QString& lib); // done to the library folder before looking
        int found;
        int missing; // the tile left without a photo, or -1
    };
    const Case cases[] = {
        {"untouched", [](const QString&) {}, kTiles, -1},
        {"a photo removed", [](const QString& l) { QFile::remove(l + QStringLiteral("/source/t1.png")); }, kTiles - 1,
         1},
        {"a ready picture made anew from another photo",
         [](const QString& l) {
             ResizeFill(DetailedPhoto(600, 450, 9), kReadyPx, kReadyPx).save(l + QStringLiteral("/ready/t2.png"));
         },
         kTiles - 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        // A library folder of its own for each case, so that the changes do not add up.
        const QString folder = scratch.filePath(QStringLiteral("lib"));
        for (const char* sub : {"source", "ready"}) {
            ASSERT_TRUE(QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub)));
            for (int i = 0; i < kTiles; ++i)
                ASSERT_TRUE(CopyFile(QStringLiteral("%1/%2/t%3.png").arg(lib, QLatin1String(sub)).arg(i),
                                     QStringLiteral("%1/%2/t%3.png").arg(folder, QLatin1String(sub)).arg(i)));
        }
        c.change(folder);
        const std::unique_ptr<TTilelib> copy = projectCopy(QStringLiteral("project"));
        // The project's own folder has no "source"; an unrelated folder holds nothing.
        EXPECT_EQ(FindTileOriginals(*copy, {dir.filePath(QStringLiteral("nowhere"))}).found, 0);
        const TileOriginals found = FindTileOriginals(*copy, {dir.filePath(QStringLiteral("nowhere")), folder});
        EXPECT_EQ(found.found, c.found);
        for (int i = 0; i < kTiles; ++i)
            EXPECT_EQ(found.paths[std::size_t(i)].isEmpty(), i == c.missing) << "tile " << i;
    }
}

TEST_F(TileOriginalsTest, LargeCellsAreDrawnFromThePhotoAtTheirOwnSize)
{
    const double scale = 5; // cells of 180 pixels on whole pixels, 7.5 times the ready tile
    ASSERT_TRUE(CellsLargerThanReadyTiles(ws->mproject.cfg, scale, QSize(kReadyPx, kReadyPx)));
    PrintExportReport fromPhotos, fromReady;
    const QImage sharp = exportPicture(scale, FindTileOriginals(ws->mtilelib, {}), &fromPhotos);
    const QImage soft = exportPicture(scale, TileOriginals{}, &fromReady);
    ASSERT_FALSE(sharp.isNull());
    EXPECT_EQ(fromPhotos.tilesFromOriginals, kTiles);
    EXPECT_EQ(fromPhotos.tilesDrawn, kTiles);
    EXPECT_EQ(fromReady.tilesFromOriginals, 0);
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        const QRect cell = cellRect(x, 0, scale);
        ASSERT_EQ(cell.size(), QSize(180, 180));
        const QImage fromPhoto = sharp.copy(cell), fromTile = soft.copy(cell);
        // The photo's stripes and checker survive; the 24-pixel tile enlarged has none.
        EXPECT_GT(DetailEnergy(fromPhoto), 3 * DetailEnergy(fromTile));
        // And the cell is the ready picture's part of the photo, drawn at the cell's size:
        // the same scaling of the same pixels (PNG is lossless).
        const QImage direct = ResizeFill(photos[std::size_t(x % kTiles)], 180, 180);
        const Difference d = Compare(fromPhoto, direct);
        EXPECT_LE(d.largest, 1) << "mean " << d.mean;
        // The ready path differs from it by far more (a wrong photo or crop would too).
        EXPECT_GT(Compare(fromTile, direct).mean, 10 * std::max(d.mean, 0.1));
    }
}

TEST_F(TileOriginalsTest, AMissingOrUnreadablePhotoFallsBackToTheReadyPicture)
{
    const double scale = 5;
    const TileOriginals found = FindTileOriginals(ws->mtilelib, {});
    const QImage soft = exportPicture(scale, TileOriginals{});
    struct Case {
        const char* name;
        void (*spoil)(const QString& photo);
    };
    const Case cases[] = {
        {"removed after looking", [](const QString& p) { QFile::remove(p); }},
        {"not a picture", [](const QString& p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             f.write("not a picture");
         }},
        {"smaller than the ready tile", [](const QString& p) { DetailedPhoto(20, 15, 1).save(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(found.paths[0]);
        PrintExportReport report;
        const QImage picture = exportPicture(scale, found, &report);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(report.tilesFromOriginals, kTiles - 1);
        // Tile 0 is in cell (0, 0): drawn exactly as without any photos.
        const QRect cell = cellRect(0, 0, scale);
        EXPECT_EQ(Compare(picture.copy(cell), soft.copy(cell)).largest, 0);
        EXPECT_GT(Compare(picture.copy(cellRect(1, 0, scale)), soft.copy(cellRect(1, 0, scale))).mean, 1);
        ASSERT_TRUE(photos[0].save(found.paths[0])); // back for the next case
    }
}

TEST_F(TileOriginalsTest, CellsNoLargerThanTheReadyTileDrawTheReadyPicture)
{
    const double scale = 20.0 / 36; // cells of 20 pixels, below the 24 of the ready tile
    EXPECT_FALSE(CellsLargerThanReadyTiles(ws->mproject.cfg, scale, QSize(kReadyPx, kReadyPx)));
    PrintExportReport report;
    const QImage withPhotos = exportPicture(scale, FindTileOriginals(ws->mtilelib, {}), &report);
    EXPECT_EQ(report.tilesFromOriginals, 0);
    EXPECT_EQ(Compare(withPhotos, exportPicture(scale, TileOriginals{})).largest, 0);
}

TEST(TileSourceText, SaysWhereTheTilesComeFrom)
{
    struct Case {
        const char* name;
        int fromOriginals, tiles;
        const char* text;
    };
    const Case cases[] = {
        {"none", 0, 4, "from the library's tile pictures"},
        {"all", 4, 4, "from the original photos"},
        {"no tiles", 0, 0, "from the library's tile pictures"},
        {"some", 2, 4, "from the original photos (2 of 4 tiles; the rest from the library's tile pictures)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileSourceText(c.fromOriginals, c.tiles), QString::fromLatin1(c.text));
    }
}

} // namespace

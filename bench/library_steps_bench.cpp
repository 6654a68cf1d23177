// Where the time of adding a small photo to a library goes: each step of making one
// tile, timed alone on one thread over the same photos (200 x 200 JPEGs, the
// small-photo road), for the default 400 x 400 tiles. The sum of the steps is what one
// photo costs on one thread; the library benchmark times the whole run.
//
// Steps: reading the file, decoding it, scaling it up to the tile (ResizeFill), the
// upright measurement, the twelve rotations with their measurements, the fingerprint,
// encoding the ready tile, writing the two pictures (source copy and ready tile, each
// flushed to disk), and per library the preview sheet and the catalogue.

#include "bench/qt_bench_main.h"
#include "imaging/bitmap_ops.h"
#include "imaging/color_measure.h"
#include "imaging/picture_io.h"
#include "platform/file_io.h"
#include "platform/qt_pool_fills.h"
#include "tilelib/library_building.h"
#include "tilelib/tile_fingerprints.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>

namespace {

constexpr int kPhotos = 64;
constexpr int kPhotoSide = 200;
constexpr int kTileSide = 400;

QImage makePhoto(std::mt19937& rng)
{
    QImage img(kPhotoSide, kPhotoSide, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(int(rng() % 360), 60 + int(rng() % 150), 60 + int(rng() % 180)));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 5; ++s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsv(int(rng() % 360), int(rng() % 256), int(rng() % 256), 160));
        p.drawEllipse(QPointF(rng() % kPhotoSide, rng() % kPhotoSide), 10 + rng() % 60, 10 + rng() % 60);
    }
    p.end();
    for (int y = 0; y < kPhotoSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kPhotoSide; ++x) {
            const int n = int(rng() % 13) - 6;
            auto c = [n](int v) { return std::clamp(v + n, 0, 255); };
            line[x] = qRgb(c(qRed(line[x])), c(qGreen(line[x])), c(qBlue(line[x])));
        }
    }
    return img;
}

struct Bed {
    QTemporaryDir dir;
    QList<QByteArray> files;
    QList<QImage> decoded, tiles;
};

Bed& bed()
{
    static Bed b;
    static const bool made = [] {
        std::mt19937 rng(7);
        for (int i = 0; i < kPhotos; ++i) {
            Result<QByteArray> bytes = EncodePicture(makePhoto(rng), QStringLiteral("x.jpg"));
            b.files << *bytes;
            b.decoded << *LoadPictureFromBytes(*bytes, QStringLiteral("x.jpg"),
                                               PictureLoadOptions{QSize(kTileSide, kTileSide)});
            b.tiles << ResizeFill(b.decoded.back(), kTileSide, kTileSide);
        }
        QDir().mkpath(b.dir.filePath(QStringLiteral("out")));
        return true;
    }();
    (void)made;
    return b;
}

void perPhoto(benchmark::State& state)
{
    state.counters["per_photo_ms"] =
        benchmark::Counter(double(state.iterations()) * 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Decode(benchmark::State& state)
{
    Bed& b = bed();
    int i = 0;
    for (auto _ : state) {
        auto img = LoadPictureFromBytes(b.files[i++ % kPhotos], QStringLiteral("x.jpg"),
                                        PictureLoadOptions{QSize(kTileSide, kTileSide)});
        benchmark::DoNotOptimize(img);
    }
    perPhoto(state);
}

void BM_ScaleUp(benchmark::State& state)
{
    Bed& b = bed();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ResizeFill(b.decoded[i++ % kPhotos], kTileSide, kTileSide));
    perPhoto(state);
}

void BM_MeasureUpright(benchmark::State& state)
{
    Bed& b = bed();
    int i = 0;
    for (auto _ : state) {
        TimgColorInfo info{};
        const QImage& t = b.tiles[i++ % kPhotos];
        GetImgColorInfo8(info, t, TRectF{0, 0, float(t.width()), float(t.height())});
        benchmark::DoNotOptimize(info);
    }
    perPhoto(state);
}

// The twelve rotations alone, and with their measurements; "here" draws them as the
// library's workers do, with Qt's fill pieces on this thread instead of Qt's pool.
void BM_Rotations(benchmark::State& state)
{
    Bed& b = bed();
    const bool measure = state.range(0) != 0;
    std::optional<RunQtFillsHere> fillsHere;
    if (state.range(1) != 0) fillsHere.emplace();
    int i = 0;
    for (auto _ : state) {
        const QImage& t = b.tiles[i++ % kPhotos];
        QImage turned;
        for (int k = 0; k < 12; ++k) {
            RotateBitmapInto(t, float(k) * 30.0f, turned);
            if (measure) {
                TimgColorInfo info{};
                GetImgColorInfo8(info, turned, TRectF{0, 0, float(t.width()), float(t.height())});
                benchmark::DoNotOptimize(info);
            }
            benchmark::DoNotOptimize(turned);
        }
    }
    perPhoto(state);
}

void BM_Fingerprint(benchmark::State& state)
{
    Bed& b = bed();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FingerprintOfTile(b.tiles[i++ % kPhotos]));
    perPhoto(state);
}

void BM_EncodeReady(benchmark::State& state)
{
    Bed& b = bed();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodePicture(b.tiles[i++ % kPhotos], QStringLiteral("x.jpg")));
    perPhoto(state);
}

// Writing the source copy and the encoded ready tile, each flushed before its rename.
void BM_WriteTwoPictures(benchmark::State& state)
{
    Bed& b = bed();
    const QByteArray ready = *EncodePicture(b.tiles[0], QStringLiteral("x.jpg"));
    const QString out = b.dir.filePath(QStringLiteral("out"));
    int i = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("p%1.jpg").arg(i % kPhotos);
        (void)writeFileAtomically(joinPath(out, QStringLiteral("s") + name), b.files[i % kPhotos]);
        (void)writeFileAtomically(joinPath(out, QStringLiteral("r") + name), ready);
        ++i;
    }
    perPhoto(state);
}

void BM_PreviewSheet(benchmark::State& state)
{
    Bed& b = bed();
    const QString folder = b.dir.filePath(QStringLiteral("lib"));
    static bool made = false;
    auto lib = std::make_unique<TTilelib>();
    if (!made) {
        (void)CreateTileLibrary(*lib, folder, QStringLiteral("steps"), kTileSide, kTileSide, 200);
        for (int i = 0; i < kPhotos; ++i)
            (void)writeFileAtomically(joinPath(b.dir.filePath(QStringLiteral("lib/ready")),
                                               QStringLiteral("t%1.jpg").arg(i)),
                                      *EncodePicture(b.tiles[i], QStringLiteral("x.jpg")));
        made = true;
    }
    (void)lib->LoadTilelib(GetTilelibFileName(folder));
    lib->Count = kPhotos;
    for (int i = 0; i < kPhotos; ++i)
        lib->items[i].FileName.set(QStringLiteral("t%1.jpg").arg(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(lib->BuildPreview());
}

void BM_SaveCatalogue(benchmark::State& state)
{
    Bed& b = bed();
    auto lib = std::make_unique<TTilelib>();
    lib->setRootpath(b.dir.filePath(QStringLiteral("out")));
    lib->Count = 2000;
    for (auto _ : state)
        benchmark::DoNotOptimize(lib->SaveTilelib());
}

} // namespace

BENCHMARK(BM_Decode)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleUp)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureUpright)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotations)
    ->ArgNames({"measured", "here"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fingerprint)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeReady)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTwoPictures)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewSheet)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCatalogue)->UseRealTime()->Unit(benchmark::kMillisecond);

QUILLARY_QT_BENCHMARK_MAIN()

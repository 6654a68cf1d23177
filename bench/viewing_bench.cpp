// The viewing-distance score: one distance of a 100 x 100 mosaic, as the overview's
// slider asks for it (both pictures prepared once, then filtered and compared per
// distance), and the preparation of an 8000-pixel mosaic picture.

#include "imaging/viewing_distance.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A stand-in photo: smooth colour fields.
QImage smoothPhoto(int side)
{
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgb(128 + int(100 * std::sin(x * 6.0 / side)), 128 + int(100 * std::cos(y * 9.0 / side)),
                           (x + y) * 255 / (2 * side));
    }
    return img;
}

// A stand-in mosaic of 100 x 100 cells: each cell the photo's colour plus a textured
// tile of its own, with a grout line.
QImage mosaicOf(const QImage& photo, int cells)
{
    std::mt19937 rng(5);
    QImage img(photo.size(), QImage::Format_RGB32);
    const int side = photo.width();
    const int cell = side / cells;
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const auto* src = reinterpret_cast<const QRgb*>(photo.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            if (cell > 2 && (x % cell == 0 || y % cell == 0)) {
                line[x] = qRgb(250, 245, 220);
                continue;
            }
            const int n = int(rng() % 80) - 40;
            line[x] = qRgb(std::clamp(qRed(src[x]) + n, 0, 255), std::clamp(qGreen(src[x]) - n, 0, 255),
                           std::clamp(qBlue(src[x]) + n / 2, 0, 255));
        }
    }
    return img;
}

struct Pair {
    OpponentPicture photo, mosaic;
};

const Pair& preparedPair()
{
    static const Pair p = [] {
        const QImage photo = smoothPhoto(2000);
        const QImage mosaic = mosaicOf(photo, 100);
        return Pair{PrepareViewingPicture(photo, ViewingPictureSize(photo.size())),
                    PrepareViewingPicture(mosaic, ViewingPictureSize(mosaic.size()))};
    }();
    return p;
}

// Argument: distance in centimetres; a one-metre print.
void BM_ViewingScoreOneDistance(benchmark::State& state)
{
    const Pair& p = preparedPair();
    const double d = state.range(0) / 100.0;
    double score = 0;
    for (auto _ : state) {
        score = ViewingScore(p.photo, p.mosaic, 1000, d);
        benchmark::DoNotOptimize(score);
    }
    state.counters["score"] = score;
}
BENCHMARK(BM_ViewingScoreOneDistance)
    ->Arg(30)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

void BM_PrepareViewingPicture8000(benchmark::State& state)
{
    const QImage mosaic = mosaicOf(smoothPhoto(8000), 100);
    for (auto _ : state) {
        OpponentPicture p = PrepareViewingPicture(mosaic, ViewingPictureSize(mosaic.size()));
        benchmark::DoNotOptimize(p.planes[0].data());
    }
}
BENCHMARK(BM_PrepareViewingPicture8000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PhotoAppearsFrom(benchmark::State& state)
{
    const Pair& p = preparedPair();
    for (auto _ : state) {
        auto d = PhotoAppearsFrom(p.photo, p.mosaic, 1000, kPhotoAppearsScore, 0.3, 100);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_PhotoAppearsFrom)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();

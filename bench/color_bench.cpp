// Colour measurement and the difference measures: the inner loops of sampling and search.

#include "imaging/area_resample.h"
#include "imaging/color_convert.h"
#include "imaging/color_measure.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

// Fills the picture with opaque random colours from a fixed seed, so every run measures the same
// pixels, then converts it to the requested format.
QImage noisePicture(int w, int h, QImage::Format format)
{
    std::mt19937 rng(1);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    return img.convertToFormat(format);
}

// The struct is zeroed first so that any byte CompleteColorInfo leaves unset is zero; then ci1 and
// every ci4 and ci64 entry get random red, green and blue values.
TimgColorInfo randomInfo(std::mt19937& rng)
{
    TimgColorInfo info;
    std::memset(&info, 0, sizeof info);
    CompleteColorInfo(info.ci1, rng() % 256, rng() % 256, rng() % 256);
    for (TColorInfo15& e : info.ci4)
        CompleteColorInfo(e, rng() % 256, rng() % 256, rng() % 256);
    for (TColorInfo15& e : info.ci64)
        CompleteColorInfo(e, rng() % 256, rng() % 256, rng() % 256);
    return info;
}

void BM_AreaResamplePhotoToTile(benchmark::State& state)
{
    const QImage photo = noisePicture(4000, 3000, QImage::Format_RGB32);
    for (auto _ : state)
        benchmark::DoNotOptimize(AreaResample(photo, QRectF(0, 0, 4000, 3000), 400, 300));
    // Counts four bytes per source pixel, so each iteration reads 48,000,000 bytes while reducing
    // each side to a tenth.
    state.SetBytesProcessed(state.iterations() * 4000LL * 3000 * 4);
}
BENCHMARK(BM_AreaResamplePhotoToTile)->Unit(benchmark::kMillisecond);

// A tile scaled to a mosaic cell, as the render does for every cell. Args: tile side,
// cell side: 320 to 80 (four whole pixels a side per cell pixel, the 100 x 100 road),
// 400 to 80 (five) and 400 to 62 (fractional).
void BM_AreaResampleVectorisedTileToCell(benchmark::State& state)
{
    const int tileSide = int(state.range(0)), side = int(state.range(1));
    const QImage tile = noisePicture(tileSide, tileSide, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        benchmark::DoNotOptimize(AreaResampleVectorised(tile, QRectF(0, 0, tileSide, tileSide), side, side));
}
BENCHMARK(BM_AreaResampleVectorisedTileToCell)
    ->ArgNames({"tile", "cell"})
    ->Args({320, 80})
    ->Args({400, 80})
    ->Args({400, 62})
    ->Unit(benchmark::kMicrosecond);

void BM_GetImgColorInfo8Cell(benchmark::State& state)
{
    const QImage main = noisePicture(3000, 2000, QImage::Format_ARGB32_Premultiplied);
    const float side = float(state.range(0));
    TimgColorInfo info;
    // The top edge at 100.5 and the 7.25 step put the rectangle's edges between pixels. x returns
    // to 0 once x + side exceeds 2900, so the right edge never passes 2907.25, inside the
    // 3000-pixel width.
    float x = 0;
    for (auto _ : state) {
        GetImgColorInfo8(info, main, TRectF{x, 100.5f, x + side, 100.5f + side});
        benchmark::DoNotOptimize(info);
        x = x + side > 2900 ? 0 : x + 7.25f;
    }
}
BENCHMARK(BM_GetImgColorInfo8Cell)->Arg(16)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

// A whole tile measured, as adding a photo to a library does thirteen times (upright and
// turned; a turned tile's corners are transparent). Args: tile side, turned corners.
void BM_GetImgColorInfo8WholeTile(benchmark::State& state)
{
    const int side = int(state.range(0));
    QImage tile = noisePicture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A turned tile clears every pixel outside the inscribed circle to transparent zero. For
    // example, with side 400, the corner (0, 0) gives dx = dy = -200 and 80000 > 40000, so it is
    // cleared.
    if (state.range(1) != 0)
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<quint32*>(tile.scanLine(y));
            for (int x = 0; x < side; ++x) {
                const double dx = x - side / 2.0, dy = y - side / 2.0;
                if (dx * dx + dy * dy > side * side / 4.0) line[x] = 0;
            }
        }
    const TRectF whole{0, 0, float(side), float(side)};
    TimgColorInfo info;
    // Zeroed once outside the loop, and the same struct is refilled on each call.
    std::memset(&info, 0, sizeof info);
    for (auto _ : state) {
        GetImgColorInfo8(info, tile, whole);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_GetImgColorInfo8WholeTile)
    ->ArgNames({"side", "turned"})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Args({200, 0})
    ->Args({331, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_ImgColorDiff(benchmark::State& state)
{
    std::mt19937 rng(2);
    // Each iteration compares one random cell against 256 random tiles, hence the item count of
    // 256 times the iterations.
    TimgColorInfo tiles[256];
    for (TimgColorInfo& t : tiles)
        t = randomInfo(rng);
    const TimgColorInfo cell = randomInfo(rng);
    // Both match weights use their default value, and the third setting is off.
    const ColorMatchSettings s{kDefaultMatchWeight, kDefaultMatchWeight, false};
    for (auto _ : state)
        for (const TimgColorInfo& t : tiles)
            benchmark::DoNotOptimize(ImgColorDiff(cell, t, s));
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ImgColorDiff);

void BM_ImgColorDiff64(benchmark::State& state)
{
    // A different seed from BM_ImgColorDiff gives other data, and ImgColorDiff64 is called without
    // any match settings.
    std::mt19937 rng(3);
    TimgColorInfo tiles[256];
    for (TimgColorInfo& t : tiles)
        t = randomInfo(rng);
    const TimgColorInfo cell = randomInfo(rng);
    for (auto _ : state)
        for (const TimgColorInfo& t : tiles)
            benchmark::DoNotOptimize(ImgColorDiff64(cell, t));
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_ImgColorDiff64);

} // namespace

// The plain Google Benchmark main, which creates no Qt application object.
BENCHMARK_MAIN();

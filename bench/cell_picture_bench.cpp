// One cell picture of the final mosaic, as the road's mosaics make it: a tile bitmap at
// four times the drawn cell (240 x 240 for 60-pixel cells, 320 x 320 for 80-pixel
// cells), colour-shifted, blended with its 31 or 16 pixels of photo at 0.25, cut to a
// rounded square and reduced to the drawn size. The steps one by one (copy, ShiftRGB,
// BlendBitmap, ApplyStretchedAlphaMask, AreaResampleVectorised) against the one pass
// that gives the same bytes (BlendCutReduce4), on one thread.

#include "bench/qt_bench_main.h"
#include "imaging/area_resample.h"
#include "imaging/bitmap_ops.h"
#include "imaging/cell_reduce.h"
#include "imaging/shapes.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct CellSetup {
    QImage photo, tile, cut;
    PhotoOverlay overlay;
    ChannelShift shift{true, 30, -20, 5};
};

// side: the tile bitmap's side; part: the photo pixels one cell covers.
CellSetup setup(int side, float part)
{
    CellSetup s;
    std::mt19937 rng(3);
    s.photo = QImage(1600, 1600, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&s.photo);
        QLinearGradient g(0, 0, 1600, 1600);
        g.setColorAt(0, Qt::yellow);
        g.setColorAt(1, Qt::darkBlue);
        p.fillRect(s.photo.rect(), g);
    }
    s.tile = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            s.tile.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    QImage mask;
    MakeShapeMask(kShapeRect10, mask);
    s.cut = StretchAlphaMask(mask, side, side);
    s.overlay.photo = &s.photo;
    s.overlay.part = TRectF{700.3f, 500.6f, 700.3f + part, 500.6f + part};
    s.overlay.opacity = 0.25f;
    return s;
}

void BM_CellPictureSteps(benchmark::State& state)
{
    const CellSetup s = setup(int(state.range(0)), float(state.range(1)));
    for (auto _ : state) {
        QImage w = s.tile.copy();
        ShiftRGB(w, s.shift.red, s.shift.green, s.shift.blue);
        BlendBitmap(w, s.photo, s.overlay.part, TRectF{0, 0, float(w.width()), float(w.height())}, s.overlay.opacity);
        ApplyStretchedAlphaMask(w, s.cut);
        benchmark::DoNotOptimize(AreaResampleVectorised(w, QRectF(w.rect()), w.width() / 4, w.height() / 4));
    }
}
BENCHMARK(BM_CellPictureSteps)->Args({240, 31})->Args({320, 16})->Unit(benchmark::kMicrosecond);

void BM_CellPictureOnePass(benchmark::State& state)
{
    const CellSetup s = setup(int(state.range(0)), float(state.range(1)));
    const CutRows rows(s.cut);
    for (auto _ : state)
        benchmark::DoNotOptimize(BlendCutReduce4(s.tile, s.overlay, s.cut, s.shift, &rows));
}
BENCHMARK(BM_CellPictureOnePass)->Args({240, 31})->Args({320, 16})->Unit(benchmark::kMicrosecond);

} // namespace

QUILLARY_QT_BENCHMARK_MAIN()

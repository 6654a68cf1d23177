// The final mosaic at print size, streamed to disk strip by strip, against the floor:
// libvips encoding a picture of the same size and format from rows already in memory.
// The project is render_bench's 100 x 100 cells from a 500-tile library. Sizes 0.1, 0.4,
// 1.6 and 6.4 gigapixels (10,000 to 80,000 pixels a side; JPEG stops at 65,500).
// Peak RSS per size: run one size per process under /usr/bin/time -v, e.g.
//   /usr/bin/time -v build/bench/print_export_bench --benchmark_filter='Export/jpeg/40000'
// The 8000-pixel working render's own timing is render_bench's.

#include "bench/qt_bench_main.h"
#include "engine/patterns.h"
#include "engine/workspace.h"
#include "imaging/color_measure.h"
#include "imaging/picture_io.h"
#include "output/print_export.h"
#include "render/final_mosaic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr int kTiles = 500;
constexpr int kTileSide = 66;
constexpr int kCells = 100;
constexpr double kCellSize = 60;
constexpr double kGap = 2;

// Half solid tiles, half diagonal gradients between two colours.
QImage tilePicture(std::mt19937& rng, int index)
{
    const QColor a(int(rng() % 256), int(rng() % 256), int(rng() % 256));
    QImage img(kTileSide, kTileSide, QImage::Format_RGB32);
    if (index % 2 == 0) {
        img.fill(a);
        return img;
    }
    const QColor b(int(rng() % 256), int(rng() % 256), int(rng() % 256));
    QLinearGradient g(0, 0, kTileSide, kTileSide);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    return img;
}

// The library, written as JPEG pictures with their catalogue, loaded as the working library.
bool makeLibrary(Workspace& ws, const QString& folder)
{
    if (!QDir(folder).mkpath(QStringLiteral("ready"))) return false;
    TTilelib& lib = ws.mtilelib;
    lib.emptytilelib();
    lib.setRootpath(folder);
    lib.cfg.widthPx = lib.cfg.heightPx = kTileSide;
    std::mt19937 rng(7);
    for (int i = 0; i < kTiles; ++i) {
        const QImage picture = tilePicture(rng, i);
        TTileItem& item = lib.items[i];
        item.FileName.set(QStringLiteral("tile%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        GetImgColorInfo8(item.ColorInfo, picture, TRectF{0, 0, float(kTileSide), float(kTileSide)});
        for (TimgColorInfo& r : item.RotColorInfo)
            r = item.ColorInfo;
        lib.ItemEnable[i] = 1;
        lib.Count = i + 1;
        if (!SavePicture(picture, lib.GetFullName(i)).ok()) return false;
    }
    return true;
}

void makeProject(Workspace& ws)
{
    TMosaicProject& prj = ws.mproject;
    TprojectCFG& cfg = prj.cfg;
    prj.patterncfg = DefaultPattern();
    cfg.ProjectPatternType = kPatternGrid;
    cfg.Hcc = cfg.Vcc = kCells;
    cfg.CellWdf = cfg.CellHtf = kCellSize;
    cfg.CellgapwdF = cfg.CellgaphtF = kGap;
    const TPointF size = prj.GetProjectSize();
    cfg.FullWidthF = size.X;
    cfg.FullHeightF = size.Y;
    cfg.CanvasUnit = kUnitPixel;
    cfg.CanvasPPI = 100;
    cfg.PreviewBMPsize = 8000;
    cfg.CellPlanBMPsizeWD = cfg.CellPlanBMPsizeHT = 600;
    prj.MainSize_Update();
    prj.Cell_Reset();
    BuildPatternShapeMasks(ws.shapeMasks, prj.patterncfg);

    // The main image at half the working canvas, a smooth gradient.
    QImage main(int(cfg.WidthPx / 2), int(cfg.HeightPx / 2), QImage::Format_ARGB32_Premultiplied);
    {
        QLinearGradient g(0, 0, main.width(), main.height());
        g.setColorAt(0, QColor(200, 40, 40));
        g.setColorAt(0.5, QColor(40, 200, 90));
        g.setColorAt(1, QColor(30, 60, 220));
        QPainter p(&main);
        p.fillRect(main.rect(), g);
    }
    ws.fullSizeImage = main;
    ws.mainImageScale = main.width() / cfg.WidthPx;

    std::mt19937 rng(11);
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            TCell& c = prj.Cells[y][x];
            c.TileID = int(rng() % kTiles);
            c.ICinfo.ci1.rgb = 0xFF000000u | (rng() & 0xFFFFFFu);
        }
    ws.moptions = TmosaicOptions{};
    ws.moptions.BgColor = 0xFFFFFFFF;
    ws.moptions.AlphaBlend = 0.25;
    ws.moptions.ColorAdjust = 0.40;
}

long peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

struct ExportSetup {
    QTemporaryDir dir;
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    bool ok = false;
};

ExportSetup& exportSetup()
{
    static ExportSetup* setup = [] {
        auto* s = new ExportSetup;
        s->ok = s->dir.isValid() && makeLibrary(*s->ws, s->dir.filePath(QStringLiteral("lib")));
        if (s->ok) makeProject(*s->ws);
        return s;
    }();
    return *setup;
}

const char* extensionOf(int format)
{
    return format == 0 ? "jpg" : "tif";
}

// Arguments: format (0 JPEG, 1 tiled TIFF), side in pixels, 0 the export or 1 the floor.
void BM_Export(benchmark::State& state)
{
    ExportSetup& setup = exportSetup();
    if (!setup.ok) {
        state.SkipWithError("cannot write the tile library");
        return;
    }
    Workspace& ws = *setup.ws;
    const TprojectCFG& cfg = ws.mproject.cfg;
    const int side = int(state.range(1));
    const bool floor = state.range(2) == 1;
    const QString out =
        setup.dir.filePath(QStringLiteral("out.%1").arg(QLatin1String(extensionOf(int(state.range(0))))));
    PrintExportSettings settings;
    settings.scale = PrintScaleForWidth(cfg, side);
    const QSize size = PrintPictureSize(cfg, settings.scale);
    // The floor's rows: a strip of the real mosaic, so the encoder sees the same kind of picture.
    QImage rows;
    if (floor) {
        Result<QImage> strip = RenderPrintRegion(ws, settings.scale, QRect(0, 0, size.width(), 512));
        if (!strip) {
            state.SkipWithError(strip.error().toStdString().c_str());
            return;
        }
        rows = *strip;
    }
    PrintExportReport report;
    for (auto _ : state) {
        if (floor) {
            const Status st = WriteEncoderFloorPicture(out, size, rows);
            if (!st) {
                state.SkipWithError(st.error().toStdString().c_str());
                return;
            }
        } else {
            Result<PrintExportReport> done = ExportMosaicForPrint(ws, out, settings);
            if (!done) {
                state.SkipWithError(done.error().toStdString().c_str());
                return;
            }
            report = *done;
        }
    }
    state.counters["gigapixels"] = double(size.width()) * size.height() / 1e9;
    state.counters["file_MB"] = double(QFileInfo(out).size()) / 1e6;
    state.counters["peak_RSS_MB"] = double(peakRssMB());
    if (!floor) {
        state.counters["strips"] = report.strips;
        state.counters["tile_px"] = report.tileSize.width();
        state.counters["tiles_loaded"] = double(report.tilesLoaded);
        state.counters["cells_drawn"] = double(report.cellsDrawn); // above 10,000: cells cut by strip borders
        state.counters["render_s"] = report.renderSeconds;
        state.counters["prepare_s"] = report.prepareSeconds;
        state.counters["draw_s"] = report.drawSeconds;
    }
    QFile::remove(out);
    state.SetLabel(QStringLiteral("%1 %2")
                       .arg(QLatin1String(extensionOf(int(state.range(0)))),
                            floor ? QStringLiteral("floor") : QStringLiteral("export"))
                       .toStdString());
}
BENCHMARK(BM_Export)
    ->ArgNames({"format", "side", "floor"})
    ->ArgsProduct({{0, 1}, {10000, 20000, 40000}, {0, 1}})
    ->Args({1, 80000, 0})
    ->Args({1, 80000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

QUILLARY_QT_BENCHMARK_MAIN()

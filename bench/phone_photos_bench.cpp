// Adding a folder of phone photos: HEIC (with the 320 x 240 thumbnail phones store) and
// JPEG of 12 megapixels, alone and mixed, on all cores, into a library of 66 x 66 tiles
// (the sample library) and of 400 x 400 tiles (a new library's default). Photos per
// second per format; the HEIC/JPEG ratio is the goal's figure (HEIC at least as fast per
// photo as JPEG).
//
// The photos (QUILLARY_BENCH_PHOTOS of each format, default 12) are made once in a
// temporary folder, not timed: the JPEGs by picture_io, the HEICs from the same pictures
// by heif-enc (Debian libheif-examples); without heif-enc the HEIC runs are skipped.
// With QUILLARY_BENCH_PHOTO_DIR set, the photos are made in that folder once and found
// there by later runs (heif-enc takes minutes per 12-megapixel photo), so two builds can
// be compared on the same files.
// peak_RSS_MB is the process's peak resident size so far.
//
// BM_DecodeOnePhoto is the floor under the adding: one photo decoded on one thread, whole
// (what heif-dec or "vips copy" does) and shrunk on load for a 400 x 400 tile (what adding
// asks for). BM_EncodeHeicTile compares the two HEIC encoders for a 400 x 400 ready tile:
// libvips' heifsave (x265's default preset, the road before) and picture_io's (libheif
// with the fastest preset).

#include "bench/qt_bench_main.h"
#include "imaging/picture_io.h"
#include "imaging/vips_pictures.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QImage makePhoto(int w, int h, int seed)
{
    std::mt19937 rng{static_cast<std::uint32_t>(seed)};
    QImage img(w, h, QImage::Format_RGB32);
    const int cx = int(rng() % std::uint32_t(w)), cy = int(rng() % std::uint32_t(h));
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng() & 15);
            const int r = (x * 255 / w + seed * 37) & 255;
            const int g = (y * 255 / h + seed * 59) & 255;
            const int b = ((std::abs(x - cx) + std::abs(y - cy)) / 12 + seed * 13) & 255;
            line[x] = qRgb(std::min(255, r + n), std::min(255, g + n), std::min(255, b + n));
        }
    }
    return img;
}

struct PhotoSet {
    QTemporaryDir temporary;
    QDir dir;
    QStringList jpeg, heic;
    QString why; // why the HEICs are missing
};

const PhotoSet& photos()
{
    static PhotoSet set;
    static const bool made = [] {
        PhotoSet* s = &set;
        const char* env = std::getenv("QUILLARY_BENCH_PHOTOS");
        const int count = env ? std::max(1, std::atoi(env)) : 12;
        const QString kept = qEnvironmentVariable("QUILLARY_BENCH_PHOTO_DIR");
        s->dir = QDir(kept.isEmpty() ? s->temporary.path() : kept);
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
        if (tool.isEmpty()) s->why = QStringLiteral("heif-enc is not installed (libheif-examples)");
        QDir().mkpath(s->dir.filePath(QStringLiteral("photos")));
        std::fprintf(stderr, "making %d JPEG and %d HEIC photos of 4000 x 3000 in %s ...\n", count, count,
                     qPrintable(s->dir.absolutePath()));
        for (int i = 0; i < count; ++i) {
            const QString base = s->dir.filePath(QStringLiteral("photos/IMG_%1").arg(i, 4, 10, QLatin1Char('0')));
            if (QFile::exists(base + ".jpg") && (!s->why.isEmpty() || QFile::exists(base + ".heic"))) {
                // Made by an earlier run.
            } else if (i < 4) {
                const QImage photo = makePhoto(4000, 3000, i);
                if (!SavePicture(photo, base + ".jpg").ok()) std::abort();
                if (s->why.isEmpty()) {
                    photo.save(base + ".png", "PNG");
                    QProcess p;
                    p.start(tool, {"-q", "80", "-t", "320", "-o", base + ".heic", base + ".png"});
                    if (!p.waitForFinished(600000) || p.exitCode() != 0) s->why = QStringLiteral("heif-enc failed");
                    QFile::remove(base + ".png");
                }
            } else {
                // Four distinct pictures are enough content; every file is its own photo.
                const QString from = s->dir.filePath(QStringLiteral("photos/IMG_%1").arg(i % 4, 4, 10, QLatin1Char('0')));
                if (!QFile::copy(from + ".jpg", base + ".jpg")) std::abort();
                if (s->why.isEmpty() && !QFile::copy(from + ".heic", base + ".heic")) std::abort();
            }
            s->jpeg << base + ".jpg";
            if (s->why.isEmpty()) s->heic << base + ".heic";
        }
        return true;
    }();
    (void)made;
    return set;
}

enum Mix { JpegOnly = 0, HeicOnly = 1, Mixed = 2 };

void BM_AddPhoneFolder(benchmark::State& state)
{
    const PhotoSet& set = photos();
    const Mix mix = Mix(state.range(0));
    const int side = int(state.range(1));
    if (mix != JpegOnly && !set.why.isEmpty()) {
        state.SkipWithError(qPrintable(set.why));
        return;
    }
    QStringList paths = mix == JpegOnly ? set.jpeg : mix == HeicOnly ? set.heic : set.jpeg + set.heic;
    const QString folder = set.dir.filePath(QStringLiteral("library"));
    auto lib = std::make_unique<TTilelib>();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(folder).removeRecursively();
        if (!CreateTileLibrary(*lib, folder, QStringLiteral("Phone"), side, side, 200).ok()) std::abort();
        state.ResumeTiming();
        const AddPhotosReport report = AddPhotos(*lib, paths, AddPhotosOptions{}, nullptr, {});
        added = int(report.added.size());
        if (!report.failed.isEmpty()) {
            state.SkipWithError(qPrintable(report.failed.first().message));
            break;
        }
    }
    state.SetLabel(mix == JpegOnly ? "JPEG" : mix == HeicOnly ? "HEIC" : "HEIC+JPEG");
    state.counters["photos_per_s"] =
        benchmark::Counter(double(paths.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["added"] = added;
    state.counters["peak_RSS_MB"] = peakRssMB();
}
BENCHMARK(BM_AddPhoneFolder)
    ->ArgsProduct({{JpegOnly, HeicOnly, Mixed}, {66, 400}})
    ->ArgNames({"mix", "tile"})
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_DecodeOnePhoto(benchmark::State& state)
{
    const PhotoSet& set = photos();
    const bool heic = state.range(0) == HeicOnly;
    const bool shrunk = state.range(1) != 0;
    if (heic && !set.why.isEmpty()) {
        state.SkipWithError(qPrintable(set.why));
        return;
    }
    const QString path = heic ? set.heic.first() : set.jpeg.first();
    const PictureLoadOptions options{shrunk ? QSize(400, 400) : QSize()};
    QSize size;
    for (auto _ : state) {
        const Result<QImage> picture = LoadPicture(path, options);
        if (!picture.ok()) {
            state.SkipWithError(qPrintable(picture.error()));
            break;
        }
        size = picture->size();
    }
    state.SetLabel(QStringLiteral("%1 %2 -> %3x%4")
                       .arg(heic ? "HEIC" : "JPEG", shrunk ? "shrunk" : "whole")
                       .arg(size.width())
                       .arg(size.height())
                       .toStdString());
    state.counters["photos_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_RSS_MB"] = peakRssMB();
}
BENCHMARK(BM_DecodeOnePhoto)
    ->ArgsProduct({{JpegOnly, HeicOnly}, {0, 1}})
    ->ArgNames({"format", "shrunk"})
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_EncodeHeicTile(benchmark::State& state)
{
    const bool viaVips = state.range(0) == 0;
    const QImage tile = makePhoto(400, 400, 5);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const Result<QByteArray> encoded = viaVips ? imaging::EncodeVipsPicture(tile, QStringLiteral("heic"))
                                                   : EncodePicture(tile, QStringLiteral("tile.heic"));
        if (!encoded.ok()) {
            state.SkipWithError(qPrintable(encoded.error()));
            break;
        }
        bytes = encoded->size();
    }
    state.SetLabel(viaVips ? "libvips heifsave" : "picture_io (libheif, fastest preset)");
    state.counters["tile_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeHeicTile)->Arg(0)->Arg(1)->ArgName("encoder")->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

QUILLARY_QT_BENCHMARK_MAIN()

// Near-duplicate photos: how well the tile fingerprints find planted groups of
// look-alike photos, and how often a mosaic shows photos of one group side by side with
// "Treat similar photos as one" off and on.
//
// The library (66 x 66 tiles, as the sample library) is made of `scenes` generated
// scenes; every third scene is shot again 2 to 6 times (moved a few pixels, lighter or
// darker, with noise, saved as JPEG), as phones do in bursts. Counters:
// - precision, recall: over pairs of tiles, found groups against the planted ones;
// - adjacent_same_group_off / _on: neighbouring cell pairs (8-neighbourhood) of a 48 x 48
//   mosaic whose tiles belong to one planted group, without and with the option, same
//   seed, repeat radius 1 and maximum uses 50 (the window's defaults).

#include "bench/qt_bench_main.h"
#include "engine/patterns.h"
#include "engine/workspace.h"
#include "imaging/picture_io.h"
#include "render/mosaic_workflow.h"
#include "tilelib/library_building.h"
#include "tilelib/tile_fingerprints.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace {

QImage scene(int w, int h, quint32 seed)
{
    QRandomGenerator rng(seed);
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(int(rng.bounded(360)), 80 + int(rng.bounded(120)), 80 + int(rng.bounded(150))));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        p.setBrush(QColor::fromHsv(int(rng.bounded(360)), 60 + int(rng.bounded(190)), 40 + int(rng.bounded(215))));
        p.drawEllipse(QPoint(int(rng.bounded(w)), int(rng.bounded(h))), w / 8 + int(rng.bounded(w / 3)),
                      h / 8 + int(rng.bounded(h / 3)));
    }
    return img;
}

QImage reshoot(const QImage& original, quint32 seed)
{
    QRandomGenerator rng(seed);
    const int dx = int(rng.bounded(9)) - 4, dy = int(rng.bounded(7)) - 3, light = int(rng.bounded(25)) - 12;
    QImage img(original.size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        // Moved, and a little closer: what a second shot of the same scene looks like.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(dx - 4, dy - 3, original.width() + 8, original.height() + 6), original);
    }
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(11)) - 5;
            const auto ch = [&](int v) { return std::clamp(v + light + n, 0, 255); };
            row[x] = qRgb(ch(qRed(row[x])), ch(qGreen(row[x])), ch(qBlue(row[x])));
        }
    }
    return img;
}

struct Fixture {
    QTemporaryDir dir;
    QString library;
    QString photo;
    std::vector<int> planted; // per tile, its planted group (scene number)
    bool ok = false;
};

Fixture& fixture(int scenes)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto& f = made[scenes];
    if (f) return *f;
    f = std::make_unique<Fixture>();
    QDir().mkpath(f->dir.filePath("photos"));
    QStringList photos;
    std::vector<int> truth;
    for (int s = 0; s < scenes; ++s) {
        const QImage original = scene(400, 300, quint32(1000 + s));
        const int shots = s % 3 == 0 ? 2 + s / 3 % 5 : 1;
        for (int k = 0; k < shots; ++k) {
            const QString path = f->dir.filePath(QStringLiteral("photos/s%1-%2.jpg").arg(s, 3, 10, QChar('0')).arg(k));
            if (!SavePicture(k == 0 ? original : reshoot(original, quint32(s * 10 + k)), path).ok()) return *f;
            photos << path;
            truth.push_back(s);
        }
    }
    f->library = f->dir.filePath("lib");
    auto lib = std::make_unique<TTilelib>();
    if (!CreateTileLibrary(*lib, f->library, "Bursts", 66, 66, 200).ok()) return *f;
    const AddPhotosReport report = AddPhotos(*lib, photos, AddPhotosOptions{}, nullptr, {});
    if (report.added.size() != photos.size() || !lib->SaveTilelib().ok()) return *f;
    f->planted = truth;
    f->photo = f->dir.filePath("photo.jpg");
    f->ok = SavePicture(scene(1200, 1200, 7), f->photo).ok();
    return *f;
}

int adjacentSameGroup(const Workspace& ws, const std::vector<int>& planted)
{
    const TMosaicProject& p = ws.mproject;
    int pairs = 0;
    for (int y = 0; y < p.cfg.Vcc; ++y)
        for (int x = 0; x < p.cfg.Hcc; ++x) {
            const int t = p.Cells[y][x].TileID;
            if (t < 0) continue;
            // Each pair once: right, and the three below.
            const int around[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
            for (const auto& d : around) {
                const int nx = x + d[0], ny = y + d[1];
                if (nx < 0 || nx >= p.cfg.Hcc || ny >= p.cfg.Vcc) continue;
                const int u = p.Cells[ny][nx].TileID;
                if (u >= 0 && planted[size_t(u)] == planted[size_t(t)]) ++pairs;
            }
        }
    return pairs;
}

int mosaicPairs(const Fixture& f, bool asOne)
{
    Workspace ws(Platform{}, 42);
    if (!ws.mtilelib.LoadTilelib(GetTilelibFileName(f.library)).ok()) return -1;
    ws.mproject.patterncfg = DefaultPattern();
    Result<QImage> picture = LoadPicture(f.photo);
    if (!picture.ok()) return -1;
    ws.mainImage = *picture;
    ws.zoomedImage = *picture;
    ws.screenScale = 1.0f;
    NewProjectSettings s;
    s.similarAsOne = asOne;
    const QSize preview(200, 200);
    SizeUpdate(ws, s, preview);
    CropState crop;
    AutoCropRect(ws, crop);
    QImage view;
    if (!CreateMosaicCommand(ws, s, crop, preview, view, nullptr, nullptr).ok()) return -1;
    return adjacentSameGroup(ws, f.planted);
}

void BM_SimilarPhotos(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("could not make the library");
        return;
    }
    double precision = 0, recall = 0;
    for (auto _ : state) {
        auto lib = std::make_unique<TTilelib>();
        if (!lib->LoadTilelib(GetTilelibFileName(f.library)).ok()) {
            state.SkipWithError("cannot load the library");
            return;
        }
        QFile::remove(GetFingerprintFileName(f.library));
        const std::vector<std::int32_t> found = SimilarGroups(LoadTileFingerprints(*lib));
        std::int64_t truePairs = 0, foundPairs = 0, both = 0;
        for (size_t i = 0; i < found.size(); ++i)
            for (size_t j = i + 1; j < found.size(); ++j) {
                const bool t = f.planted[i] == f.planted[j], g = found[i] == found[j];
                truePairs += t;
                foundPairs += g;
                both += t && g;
            }
        precision = foundPairs ? double(both) / double(foundPairs) : 1.0;
        recall = truePairs ? double(both) / double(truePairs) : 1.0;
    }
    state.counters["tiles"] = double(f.planted.size());
    state.counters["precision"] = precision;
    state.counters["recall"] = recall;
    state.counters["adjacent_same_group_off"] = mosaicPairs(f, false);
    state.counters["adjacent_same_group_on"] = mosaicPairs(f, true);
}
BENCHMARK(BM_SimilarPhotos)->Arg(120)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

QUILLARY_QT_BENCHMARK_MAIN()

// library_floor: the least work any program must do to build a tile library from a
// folder of photos with our codecs: decode each photo once (read from disk, with the
// decoder settings library building uses for that tile size) and encode each ready tile
// once (JPEG at the quality and size of the ready pictures), on every core. Library
// building measures, crops, turns and writes on top of that; its time over this floor
// says how much of the work is ours.
//
// usage: library_floor PHOTOS_DIR READY_DIR [--threads N] [--tile-width 400] [--tile-height 400]
// READY_DIR holds the library's ready pictures, named as the photos; they are decoded
// (untimed) in batches and encoded again (timed), so the encoder sees the pixels it saw
// when the library was built. Prints one line: FLOOR seconds=S photos=N threads=T.

#include "bench/tool_args.h"
#include "imaging/picture_io.h"
#include "platform/file_io.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Ready tiles decoded ahead at once: 100 of 400 x 400 hold 64 MB.
constexpr int kBatch = 100;

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "usage: library_floor PHOTOS_DIR READY_DIR [--threads N] [--tile-width 400] "
                             "[--tile-height 400]\n");
        return 2;
    }
    const QDir photos(QString::fromLocal8Bit(argv[1]));
    const QDir ready(QString::fromLocal8Bit(argv[2]));
    const int threads = std::max(1, intArg(argc, argv, "--threads", QThread::idealThreadCount()));
    const QSize tile(intArg(argc, argv, "--tile-width", 400), intArg(argc, argv, "--tile-height", 400));
    const QStringList names = photos.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "library_floor: no photos in %s\n", argv[1]);
        return 1;
    }

    std::int64_t nanos = 0;
    std::atomic<bool> failed{false};
    for (int first = 0; first < names.size(); first += kBatch) {
        const int last = std::min<int>(int(names.size()), first + kBatch);
        std::vector<QImage> tiles;
        for (int i = first; i < last; ++i) {
            Result<QImage> t = LoadPicture(ready.filePath(names[i]));
            if (!t) {
                std::fprintf(stderr, "library_floor: %s\n", qPrintable(t.error()));
                return 1;
            }
            tiles.push_back(std::move(*t));
        }
        std::atomic<int> next{first};
        QElapsedTimer watch;
        watch.start();
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                for (int i; (i = next++) < last;) {
                    const QString path = photos.filePath(names[i]);
                    Result<QByteArray> bytes = readWholeFile(path, qint64(1) << 31);
                    Result<QImage> photo = bytes ? LoadPictureFromBytes(*bytes, path, PictureLoadOptions{tile})
                                                 : Result<QImage>::failure(bytes.error());
                    Result<QByteArray> encoded = EncodePicture(tiles[std::size_t(i - first)], names[i]);
                    if (!photo || !encoded) {
                        std::fprintf(stderr, "library_floor: %s\n",
                                     qPrintable(!photo ? photo.error() : encoded.error()));
                        failed = true;
                    }
                }
            });
        for (std::thread& t : pool)
            t.join();
        nanos += watch.nsecsElapsed();
        if (failed) return 1;
    }
    std::printf("FLOOR seconds=%.3f photos=%d threads=%d\n", double(nanos) / 1e9, int(names.size()), threads);
    return 0;
}

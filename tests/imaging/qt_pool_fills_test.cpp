#include "imaging/bitmap_ops.h"
#include "platform/ordered_pipeline.h"
#include "platform/qt_pool_fills.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

// Noise shows a resampled row that restarts one pixel off; smooth pictures hide it.
QImage noise(int w, int h, std::uint32_t seed)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t s = seed;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (s >> 8);
        }
    }
    return img;
}

// What the library does to a tile, and what Qt hands to its pool for big pictures.
std::vector<QImage> drawings(const QImage& tile)
{
    std::vector<QImage> out;
    for (int k = 1; k < 12; ++k) {
        QImage turned = tile;
        RotateBitmap(turned, float(k) * 30.0f);
        out.push_back(turned);
    }
    out.push_back(ResizeFill(tile, tile.width() * 2 + 1, tile.height() * 2 - 1));
    out.push_back(tile.scaled(tile.width() / 3, tile.height() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    out.push_back(tile.convertToFormat(QImage::Format_RGB888));
    return out;
}

// Runs `work` on a thread of its own: the test's main thread may be one Qt treats alike.
template <typename F>
auto onOwnThread(F work)
{
    auto task = std::async(std::launch::async, work);
    return task.get();
}

} // namespace

TEST(QtPoolFills, PiecesRunHereDrawTheSameBytesAsThePool)
{
    struct Case {
        const char* name;
        int w, h;
    };
    const Case cases[] = {{"default tile", 400, 400}, {"odd oblong", 333, 250}, {"tall", 120, 517}, {"small", 40, 40}};
    long long piecesHere = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage tile = noise(c.w, c.h, std::uint32_t(c.w * 7919 + c.h));
        const std::vector<QImage> byPool = onOwnThread([&] { return drawings(tile); });
        const long long before = QtFillPiecesRunHere();
        const std::vector<QImage> here = onOwnThread([&] {
            const RunQtFillsHere fillsHere;
            return drawings(tile);
        });
        piecesHere += QtFillPiecesRunHere() - before;
        ASSERT_EQ(byPool.size(), here.size());
        for (std::size_t i = 0; i < here.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(here[i], byPool[i]);
        }
    }
    // Without this the comparison above would prove nothing: the pieces must really have
    // been run on the drawing thread.
    EXPECT_GT(piecesHere, 0);
}

TEST(QtPoolFills, WorkOutsideAGuardStillGoesToThePool)
{
    const long long before = QtFillPiecesRunHere();
    std::promise<Qt::HANDLE> ranOn;
    QThreadPool::globalInstance()->start(std::function<void()>([&] { ranOn.set_value(QThread::currentThreadId()); }));
    EXPECT_NE(ranOn.get_future().get(), QThread::currentThreadId());
    EXPECT_EQ(QtFillPiecesRunHere(), before);
}

TEST(QtPoolFills, PipelineWorkersDrawHere)
{
    const QImage tile = noise(400, 400, 5);
    QImage expected = tile;
    RotateBitmap(expected, 60.0f);
    const long long before = QtFillPiecesRunHere();
    OrderedPipelineOptions options;
    options.threads = 2;
    std::vector<QImage> got;
    RunOrderedPipeline<QImage>(
        4, options,
        [&](int, int) {
            QImage turned = tile;
            RotateBitmap(turned, 60.0f);
            return turned;
        },
        [&](int, QImage&& turned) {
            got.push_back(std::move(turned));
            return PipelineFlow::Continue;
        });
    EXPECT_GT(QtFillPiecesRunHere(), before);
    ASSERT_EQ(got.size(), 4u);
    for (const QImage& g : got)
        EXPECT_EQ(g, expected);
}

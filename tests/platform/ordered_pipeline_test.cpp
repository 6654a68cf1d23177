/*
 * Tests RunOrderedPipeline. The prepare callback runs for each item index, on worker threads when
 * there are any. The commit callback gets each result strictly in index order and returns Continue
 * or Stop. An optional weight function limits the total weight being prepared at once. An optional
 * drop callback receives results prepared beyond a stop. An exception thrown by prepare comes back
 * out of the call at that item's turn. The counters report the number of workers, the look-ahead
 * and the peak concurrency. CopyFilesInOrder is checked here as well.
 */
#include "platform/ordered_pipeline.h"

#include "platform/file_io.h"
#include "platform/ordered_file_copy.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// A short, index-dependent pause so that later items often finish before earlier ones.
void jitter(int i)
{
    // (i * 7919) % 13 gives a value from 0 to 12, so the pause is 0 to 1800 microseconds. For
    // example, i = 1 gives 7919 % 13 = 2, so 300 microseconds, and i = 0 gives no pause at all.
    std::this_thread::sleep_for(std::chrono::microseconds(((i * 7919) % 13) * 150));
}

void raiseTo(std::atomic<std::int64_t>& peak, std::int64_t value)
{
    // A lock-free running maximum. On failure, compare_exchange_weak reloads seen with the current
    // peak, so the loop retries only while value still exceeds it. Spurious failures simply loop
    // again.
    std::int64_t seen = peak.load();
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
}

} // namespace

TEST(OrderedPipeline, CommitsEveryResultInIndexOrderAndBoundsTheLookAhead)
{
    struct Case {
        const char* name;
        int count, threads, aheadPerThread;
    };
    const Case cases[] = {
        {.name = "calling thread only", .count = 20, .threads = 1, .aheadPerThread = 2},
        {.name = "two workers", .count = 60, .threads = 2, .aheadPerThread = 1},
        {.name = "more workers than cores", .count = 60, .threads = 5, .aheadPerThread = 3},
        {.name = "more workers than items", .count = 3, .threads = 8, .aheadPerThread = 2},
        {.name = "no items", .count = 0, .threads = 4, .aheadPerThread = 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only commit writes committedSoFar, while prepare reads it on other threads, hence the
        // atomic. order is pushed to without a lock, so the test relies on commits never
        // overlapping.
        std::atomic<int> committedSoFar{0};
        std::atomic<std::int64_t> peakAhead{0};
        std::vector<int> order;
        OrderedPipelineOptions options;
        options.threads = c.threads;
        options.aheadPerThread = c.aheadPerThread;
        OrderedPipelineCounters counters;
        const int commits = RunOrderedPipeline<int>(
            c.count, options,
            [&](int i, int) {
                // Items taken beyond the last commit, seen from inside the work itself.
                raiseTo(peakAhead, i + 1 - committedSoFar.load());
                jitter(i);
                return i * i;
            },
            [&](int i, int&& square) {
                EXPECT_EQ(square, i * i);
                order.push_back(i);
                committedSoFar = i + 1;
                return PipelineFlow::Continue;
            },
            {}, {}, &counters);
        EXPECT_EQ(commits, c.count);
        std::vector<int> expected(std::size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            expected[std::size_t(i)] = i;
        EXPECT_EQ(order, expected);
        // Worker threads are expected only with more than one thread and more than one item, and
        // never more workers than items. Threads 8 with count 3 gives 3. Threads 1 or count 0
        // gives 0, which means the work runs on the calling thread.
        const int workers = c.threads > 1 && c.count > 1 ? std::min(c.threads, c.count) : 0;
        EXPECT_EQ(counters.workers, workers);
        // The window of items taken ahead of the last commit, at least 1. Threads 5, count 60 and
        // ahead 3 gives 15. Threads 1 gives max(1, 0) = 1.
        const int lookAhead = std::max(1, workers * c.aheadPerThread);
        // Seen from the work, the item whose commit is under way counts as well: its turn
        // has come (the pipeline no longer holds it) but its commit has not finished.
        EXPECT_LE(peakAhead.load(), lookAhead + 1);
        EXPECT_LE(counters.maxTakenAhead, lookAhead);
        // Real overlap is demanded only when there are several workers and enough items to fill
        // the window twice. Two workers with ahead 1 give a window of 2, and 60 > 4.
        if (workers > 1 && c.count > 2 * lookAhead) {
            EXPECT_GT(counters.maxPreparing, 1);
        }
    }
}

TEST(OrderedPipeline, KeepsTheWeightBeingPreparedWithinTheBudgetAndRunsAHeavyItemAlone)
{
    struct Case {
        const char* name;
        std::vector<std::int64_t> weights;
        std::int64_t budget;
        std::int64_t bound; // the most weight the schedule may ever prepare at once
    };
    const std::vector<std::int64_t> equal(12, 200);
    // Each bound follows from the budget. Budget 400 admits two items of 200. Budget 399 admits
    // only one. An item of 900 exceeds budget 100, so it runs alone and the bound is 900. Budget 0
    // means no weight limit, so four threads preparing 200 each give 800.
    const Case cases[] = {
        {.name = "two of equal weight fit", .weights = equal, .budget = 400, .bound = 400},
        {.name = "one fits", .weights = equal, .budget = 399, .bound = 200},
        {.name = "heavier than the budget runs alone",
         .weights = {50, 50, 900, 50, 50, 50},
         .budget = 100,
         .bound = 900},
        {.name = "no budget", .weights = equal, .budget = 0, .bound = 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.weights.size());
        std::atomic<std::int64_t> preparing{0}, peak{0};
        std::atomic<int> running{0};
        std::atomic<bool> heavyShared{false};
        OrderedPipelineOptions options;
        options.threads = 4;
        options.aheadPerThread = 4;
        options.weightBudget = c.budget;
        OrderedPipelineCounters counters;
        int commits = 0;
        RunOrderedPipeline<int>(
            n, options,
            [&](int i, int) {
                const std::int64_t w = c.weights[std::size_t(i)];
                // += returns the new total, so peak records the sum that includes this item.
                raiseTo(peak, preparing += w);
                // Post-increment returns the count before this item, so others is the number of
                // prepares already running when this one starts.
                const int others = running++;
                if (c.budget > 0 && w > c.budget && others > 0) heavyShared = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                // Checking again after the 5 ms pause also catches a heavy item that another item
                // started alongside partway through.
                if (c.budget > 0 && w > c.budget && running.load() > 1) heavyShared = true;
                --running;
                preparing -= w;
                return i;
            },
            [&](int i, int&& r) {
                EXPECT_EQ(r, i);
                ++commits;
                return PipelineFlow::Continue;
            },
            [&](int i) { return c.weights[std::size_t(i)]; }, {}, &counters);
        EXPECT_EQ(commits, n);
        // The counter also covers the moment between admission and the start of the work.
        EXPECT_LE(peak.load(), counters.maxWeightPreparing);
        EXPECT_LE(counters.maxWeightPreparing, c.bound);
        // The peak must reach at least the heaviest item, which shows that the weights really are
        // summed while items run.
        EXPECT_GE(peak.load(), *std::max_element(c.weights.begin(), c.weights.end()));
        EXPECT_FALSE(heavyShared.load());
    }
}

TEST(OrderedPipeline, AStopEndsTheRunAndHandsWorkMadeAheadToDrop)
{
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        const int n = 40, stopAt = 9;
        std::atomic<int> prepared{0};
        std::vector<int> committed, dropped;
        const int commits = RunOrderedPipeline<int>(
            n, OrderedPipelineOptions{.threads = threads, .whileWaiting = {}},
            [&](int i, int) {
                ++prepared;
                return i;
            },
            [&](int i, int&&) {
                committed.push_back(i);
                // The commit of item 9 returns Stop. That commit still counts, so the call returns
                // stopAt + 1.
                return i == stopAt ? PipelineFlow::Stop : PipelineFlow::Continue;
            },
            {},
            [&](int i, int&& r) {
                EXPECT_EQ(r, i);
                EXPECT_GT(i, stopAt);
                dropped.push_back(i);
            });
        EXPECT_EQ(commits, stopAt + 1);
        ASSERT_EQ(committed.size(), std::size_t(stopAt + 1));
        EXPECT_EQ(committed.back(), stopAt);
        // Every prepared result went to exactly one of commit and drop, and no worker is
        // still running once the call returns.
        const int afterReturn = prepared.load();
        // If any worker were still running after the return, prepared would grow during this
        // pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(prepared.load(), afterReturn);
        EXPECT_EQ(int(committed.size() + dropped.size()), afterReturn);
        // The look-ahead window keeps preparation from reaching all 40 items before the stop at 9.
        EXPECT_LT(afterReturn, n);
    }
}

TEST(OrderedPipeline, AFailingPrepareIsRethrownAtItsTurnAfterTheItemsBeforeIt)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::vector<int> committed;
        EXPECT_THROW(RunOrderedPipeline<int>(
                         30, OrderedPipelineOptions{.threads = threads, .whileWaiting = {}},
                         [&](int i, int) {
                             // Items 0..6 are committed first. The exception then leaves
                             // RunOrderedPipeline at item 7's turn, even with 4 threads where
                             // later items may already be prepared, and nothing after item 7 is
                             // committed.
                             if (i == 7) throw std::runtime_error("unreadable");
                             return i;
                         },
                         [&](int i, int&&) {
                             committed.push_back(i);
                             return PipelineFlow::Continue;
                         }),
                     std::runtime_error);
        EXPECT_EQ(committed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    }
}

TEST(CopyFilesInOrder, AFailedCopyStopsWithExactlyTheCopiesBeforeItInPlace)
{
    QTemporaryDir from, to;
    std::vector<FileCopy> copies;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("tile%1.jpg").arg(i);
        // tile8.jpg is never written, so its copy fails. Every other file holds 100 + i bytes of
        // the letter 'a' + i, so each copy's content can be told apart.
        if (i != 8) {
            ASSERT_TRUE(writeFileAtomically(from.filePath(name), QByteArray(100 + i, char('a' + i))).ok());
        }
        copies.push_back(FileCopy{from.filePath(name), to.filePath(name)});
    }
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        // The target folder is emptied before each thread count, so each run starts from nothing.
        QDir(to.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(to.path()));
        const Status s = CopyFilesInOrder(copies, threads, nullptr);
        ASSERT_FALSE(s.ok());
        // The error message must name the missing source path.
        EXPECT_TRUE(s.error().contains(from.filePath("tile8.jpg"))) << s.error().toStdString();
        QStringList expected;
        for (int i = 0; i < 8; ++i) {
            expected << QStringLiteral("tile%1.jpg").arg(i);
            EXPECT_EQ(ReadFileBytes(to.filePath(expected.back())), QByteArray(100 + i, char('a' + i)));
        }
        // QDir::Hidden also lists names starting with a dot. Both lists are sorted by name before
        // being compared.
        QStringList present = QDir(to.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        expected.sort();
        EXPECT_EQ(present, expected); // no later copy and no temporary file
    }
}

TEST(CopyFilesInOrder, LeavesAFileThatIsItsOwnTargetAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("same.png");
    ASSERT_TRUE(writeFileAtomically(path, QByteArray("keep me")).ok());
    ASSERT_TRUE(writeFileAtomically(dir.filePath("other.png"), QByteArray("other")).ok());
    // The first pair names the same path as source and target: its content must survive, while the
    // second copy is still made.
    const std::vector<FileCopy> copies = {{path, path}, {dir.filePath("other.png"), dir.filePath("copy.png")}};
    ASSERT_TRUE(CopyFilesInOrder(copies, 2, nullptr).ok());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("keep me"));
    EXPECT_EQ(ReadFileBytes(dir.filePath("copy.png")), QByteArray("other"));
}

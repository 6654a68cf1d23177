#pragma once
// Decode in parallel, commit in order: items 0..count-1 are prepared on worker threads
// and handed, one after another in index order, to a commit step on the calling thread.
// The caller sees exactly what a plain loop `for i: commit(i, prepare(i))` would give, as
// long as `prepare` touches nothing the commits change.
//
// Shared rules:
// - Look-ahead: at most `lookAhead` items are taken (being prepared, or prepared and
//   waiting for their commit) beyond the last committed one, so prepared results in
//   memory stay bounded whatever the thread count.
// - Weight: an item may declare a weight (for example the bytes its decoding takes, read
//   from a picture header). Items are admitted to preparation in index order while the
//   weight being prepared stays within `weightBudget`; an item heavier than the budget
//   waits until nothing else is being prepared and then runs alone. The weight is given
//   back when the item's preparation ends, so prepared results must be small or be
//   bounded by the look-ahead.
// - Stop: a commit that returns PipelineFlow::Stop ends the run; no further item is
//   taken, items already taken finish preparing and their results go to `drop` on the
//   calling thread, never to `commit`. A prepare that throws stops the run the same way
//   when its item's turn comes, and the exception is rethrown on the calling thread.
// - One thread (or one item): everything runs on the calling thread, prepare then commit
//   per item, with no worker started.

#include "platform/qt_pool_fills.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

enum class PipelineFlow { Continue, Stop };

struct OrderedPipelineOptions {
    // Worker threads: 0 means one per core, 1 runs everything on the calling thread.
    int threads = 0;
    // Items taken ahead of the commits, per worker.
    int aheadPerThread = 2;
    // Largest total weight being prepared at once; 0 means no limit.
    std::int64_t weightBudget = 0;
    // Called on the calling thread about every 50 ms while it waits for an item (to keep
    // a window responsive); may be empty.
    std::function<void()> whileWaiting;
};

// What a run did, for tests and benchmarks that check the bounds hold.
struct OrderedPipelineCounters {
    int workers = 0;                     // threads started (0 when all ran on the caller)
    int maxTakenAhead = 0;               // most items taken and not yet committed
    int maxPreparing = 0;                // most items being prepared at once
    std::int64_t maxWeightPreparing = 0; // most weight being prepared at once
    int committed = 0;                   // commit calls, including one that said Stop
};

// Runs the pipeline. `prepare(index, worker)` runs on a worker (worker is 0..workers-1,
// for per-thread scratch; 0 on the calling thread); `weight(index)` runs on the worker
// before the item is admitted and may be empty (every item weighs 0; it is not called when
// everything runs on the calling thread); `commit(index, R&&)`
// and `drop(index, R&&)` run on the calling thread, `drop` (may be empty) for results
// prepared ahead of a stop. Returns the number of commit calls.
template <typename R>
int RunOrderedPipeline(int count, const OrderedPipelineOptions& options,
                       const std::function<R(int index, int worker)>& prepare,
                       const std::function<PipelineFlow(int index, R&& result)>& commit,
                       const std::function<std::int64_t(int index)>& weight = {},
                       const std::function<void(int index, R&& result)>& drop = {},
                       OrderedPipelineCounters* counters = nullptr)
{
    OrderedPipelineCounters seen;
    const auto report = [&] {
        if (counters) *counters = seen;
    };
    int threads = options.threads > 0 ? options.threads : std::max(1, QThread::idealThreadCount());
    const int workers = threads > 1 && count > 1 ? std::min(threads, count) : 0;
    if (workers == 0) {
        for (int i = 0; i < count; ++i) {
            seen.maxTakenAhead = seen.maxPreparing = 1;
            ++seen.committed;
            if (commit(i, prepare(i, 0)) == PipelineFlow::Stop) break;
        }
        report();
        return seen.committed;
    }
    seen.workers = workers;
    const int lookAhead = std::max(1, workers * std::max(1, options.aheadPerThread));

    struct Slot {
        bool done = false;
        std::optional<R> result;
        std::exception_ptr error;
    };
    std::vector<Slot> prepared(static_cast<std::size_t>(count));
    std::mutex mutex;
    std::condition_variable changed;
    int nextTaken = 0;    // next item a worker takes
    int nextAdmitted = 0; // next item allowed to start preparing, in index order
    int committed = 0;    // items whose turn at the commit has come
    int preparing = 0;
    std::int64_t weightPreparing = 0;
    bool stop = false;

    const auto work = [&](int worker) {
        // The workers already keep the cores busy; Qt's drawing on them stays on them.
        const RunQtFillsHere fillsHere;
        for (;;) {
            int i;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || nextTaken >= count || nextTaken < committed + lookAhead; });
                if (stop || nextTaken >= count) return;
                i = nextTaken++;
                seen.maxTakenAhead = std::max(seen.maxTakenAhead, nextTaken - committed);
            }
            std::int64_t w = 0;
            std::exception_ptr error;
            try {
                if (weight) w = std::max<std::int64_t>(0, weight(i));
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::unique_lock lock(mutex);
                const std::int64_t budget = options.weightBudget;
                changed.wait(lock, [&] {
                    return stop ||
                           (nextAdmitted == i && (budget <= 0 || preparing == 0 || weightPreparing + w <= budget));
                });
                if (nextAdmitted == i) ++nextAdmitted;
                if (stop) {
                    changed.notify_all();
                    return;
                }
                ++preparing;
                weightPreparing += w;
                seen.maxPreparing = std::max(seen.maxPreparing, preparing);
                seen.maxWeightPreparing = std::max(seen.maxWeightPreparing, weightPreparing);
            }
            changed.notify_all();
            std::optional<R> result;
            if (!error) {
                try {
                    result.emplace(prepare(i, worker));
                } catch (...) {
                    error = std::current_exception();
                }
            }
            {
                std::lock_guard lock(mutex);
                --preparing;
                weightPreparing -= w;
                Slot& slot = prepared[std::size_t(i)];
                slot.result = std::move(result);
                slot.error = error;
                slot.done = true;
            }
            changed.notify_all();
        }
    };

    std::exception_ptr failure;
    {
        std::vector<std::jthread> pool;
        pool.reserve(std::size_t(workers));
        // Stops and joins the workers however the loop below ends.
        struct Joiner {
            std::vector<std::jthread>& pool;
            std::mutex& mutex;
            std::condition_variable& changed;
            bool& stop;
            ~Joiner()
            {
                {
                    std::lock_guard lock(mutex);
                    stop = true;
                }
                changed.notify_all();
                pool.clear();
            }
        } joiner{pool, mutex, changed, stop};
        for (int k = 0; k < workers; ++k)
            pool.emplace_back(work, k);

        for (int i = 0; i < count; ++i) {
            Slot slot;
            {
                std::unique_lock lock(mutex);
                const auto ready = [&] { return prepared[std::size_t(i)].done; };
                if (options.whileWaiting) {
                    while (!changed.wait_for(lock, std::chrono::milliseconds(50), ready)) {
                        lock.unlock();
                        options.whileWaiting();
                        lock.lock();
                    }
                } else {
                    changed.wait(lock, ready);
                }
                slot = std::exchange(prepared[std::size_t(i)], Slot{});
                committed = i + 1;
            }
            changed.notify_all();
            ++seen.committed;
            if (slot.error) {
                failure = slot.error;
                break;
            }
            if (commit(i, std::move(*slot.result)) == PipelineFlow::Stop) break;
        }
    }
    // The workers are joined: every slot left holds a result made ahead of the stop.
    for (int i = 0; i < count; ++i) {
        Slot& slot = prepared[std::size_t(i)];
        if (slot.done && slot.result && drop) drop(i, std::move(*slot.result));
    }
    report();
    if (failure) std::rethrow_exception(failure);
    return seen.committed;
}

#include "platform/qt_pool_fills.h"

#include <QRunnable>
#include <QThreadPool>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <utility>

namespace {

thread_local int t_fillsHere = 0;
std::atomic<long long> g_piecesRunHere{0};

} // namespace

RunQtFillsHere::RunQtFillsHere()
{
    ++t_fillsHere;
}

RunQtFillsHere::~RunQtFillsHere()
{
    --t_fillsHere;
}

long long QtFillPiecesRunHere()
{
    return g_piecesRunHere.load(std::memory_order_relaxed);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
// Qt's painting library reaches the pool through this exported member; a definition in
// the program comes first in the dynamic linker's search, so every call passes here.
// Outside a RunQtFillsHere it does what Qt's own does: wrap the function and queue it.
// (From Qt 6.6 the member is a template compiled into its callers, and the pool is used
// as before.)
void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    if (!functionToRun) return;
    if (t_fillsHere > 0) {
        g_piecesRunHere.fetch_add(1, std::memory_order_relaxed);
        functionToRun();
        return;
    }
    start(QRunnable::create(std::move(functionToRun)), priority);
}
#endif

#include "util/worker_pool.h"

#include <QCoreApplication>
#include <QList>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {
// The program's pool, from `start` to the end of the process: once stopped it is kept, with its
// parked threads (see `drain`), and no longer handed out.
QThreadPool* g_pool = nullptr;
constexpr int kStartTimeoutMs = 10000;
std::atomic<bool> g_closing{false};
std::mutex g_drainMutex;
QList<QThreadPool*> g_drained;

// Registered once; the application object runs it from its destructor, while it still exists.
void stopAtExit() {
    static const bool registered = [] {
        qAddPostRoutine(&WorkerPool::stop);
        return true;
    }();
    Q_UNUSED(registered)
}

// Waits until no job of `pool` runs. Its threads are left parked rather than ended: Qt's threads
// are detached, and one ended now would still be winding down (its thread-local destructors)
// while the process is taken apart. Only at exit, so a short poll will do.
void drain(QThreadPool* pool) {
    pool->clear();
    while (pool->activeThreadCount() > 0)
        QThread::msleep(1);
}

} // namespace

int WorkerPool::workerCount(int processors) {
    return std::max(1, processors - 1);
}

bool WorkerPool::start(int workers, QString* error) {
    if (g_closing) {
        if (error)
            *error = QStringLiteral("the program is closing");
        return false;
    }
    if (g_pool)
        return true;
    workers = std::max(1, workers);
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(workers);
    // Threads come as the jobs do and go when left idle: a screen at rest keeps none.
    pool->setExpiryTimeout(kIdleExpiryMs);

    // One job proves that a thread can start at all.
    auto started = std::make_shared<QSemaphore>();
    pool->start([started] { started->release(); });
    if (!started->tryAcquire(1, kStartTimeoutMs)) {
        if (error)
            *error = QStringLiteral("the background workers did not start");
        pool->waitForDone();
        delete pool;
        return false;
    }
    g_pool = pool;
    stopAtExit();
    return true;
}

QThreadPool* WorkerPool::instance() {
    return g_closing ? nullptr : g_pool;
}

void WorkerPool::stop() {
    g_closing = true;
    QList<QThreadPool*> others;
    {
        std::lock_guard lock(g_drainMutex);
        others = g_drained;
    }
    // All first, so that the queues of every pool are empty before any is waited for.
    for (QThreadPool* pool : others)
        pool->clear();
    if (g_pool)
        g_pool->clear();
    for (QThreadPool* pool : others)
        drain(pool);
    if (g_pool)
        drain(g_pool);
}

bool WorkerPool::closing() {
    return g_closing;
}

void WorkerPool::drainAtExit(QThreadPool* pool) {
    if (!pool)
        return;
    {
        std::lock_guard lock(g_drainMutex);
        if (!g_drained.contains(pool))
            g_drained.append(pool);
    }
    stopAtExit();
}

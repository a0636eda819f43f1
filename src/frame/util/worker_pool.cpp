#include "util/worker_pool.h"

#include <QCoreApplication>
#include <QList>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace {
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

void drain(QThreadPool* pool) {
    pool->clear();
    pool->waitForDone();
}
} // namespace

int WorkerPool::workerCount(int processors) {
    return std::max(1, processors - 1);
}

bool WorkerPool::start(int workers, QString* error) {
    if (g_pool)
        return true;
    if (g_closing) {
        if (error)
            *error = QStringLiteral("the program is closing");
        return false;
    }
    workers = std::max(1, workers);
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(workers);
    // The workers live for the run, as the image jobs may come at any time.
    pool->setExpiryTimeout(-1);

    // Every task holds its thread until all have started, so each one gets a thread of its own.
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < workers; ++i) {
        pool->start([started, go] {
            started->release();
            go->acquire();
        });
    }
    const bool ready = started->tryAcquire(workers, kStartTimeoutMs);
    go->release(workers);
    if (!ready) {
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
    return g_pool;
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
    if (QThreadPool* pool = std::exchange(g_pool, nullptr)) {
        drain(pool);
        delete pool;
    }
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

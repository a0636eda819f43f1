#include "page/worker_pool.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <memory>

namespace {
QThreadPool* g_pool = nullptr;
constexpr int kStartTimeoutMs = 10000;
} // namespace

int WorkerPool::workerCount(int processors) {
    return std::max(1, processors - 1);
}

bool WorkerPool::start(int workers, QString* error) {
    if (g_pool)
        return true;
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
    return true;
}

QThreadPool* WorkerPool::instance() {
    return g_pool;
}

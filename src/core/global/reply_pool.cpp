#include "global/reply_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct Slot {
    ReplyPool::Delivery delivery;
    bool ready = false;
};

using Queue = std::deque<std::shared_ptr<Slot>>;

// Touched on the interface thread only.
std::unordered_map<const QObject*, Queue>& queues() {
    static std::unordered_map<const QObject*, Queue> map;
    return map;
}

// The object on the interface thread that deliveries are queued to. Never destroyed: a worker may
// finish while the program ends.
QObject* receiver() {
    static QObject* object = [] {
        auto* o = new QObject;
        if (QCoreApplication* app = QCoreApplication::instance())
            o->moveToThread(app->thread());
        return o;
    }();
    return object;
}

std::shared_ptr<Slot> enqueue(const QObject* caller) {
    auto slot = std::make_shared<Slot>();
    queues()[caller].push_back(slot);
    return slot;
}

// Runs the ready deliveries at the head of `caller`'s queue.
void drain(const QObject* caller) {
    auto& map = queues();
    for (;;) {
        auto it = map.find(caller);
        if (it == map.end())
            return;
        Queue& queue = it->second;
        if (queue.empty()) {
            map.erase(it);
            return;
        }
        if (!queue.front()->ready)
            return;
        const std::shared_ptr<Slot> slot = std::move(queue.front());
        queue.pop_front();
        // A delivery may start calls of its own, which may touch the map.
        if (slot->delivery)
            slot->delivery();
    }
}

void fulfil(const QObject* caller, const std::shared_ptr<Slot>& slot, ReplyPool::Delivery d) {
    QMetaObject::invokeMethod(
        receiver(),
        [caller, slot, d = std::move(d)]() mutable {
            slot->delivery = std::move(d);
            slot->ready = true;
            drain(caller);
        },
        Qt::QueuedConnection);
}

std::atomic<bool> g_stopped{false};
// The works being read, so that `stop` can wait for them. Under the mutex, `g_stopped` turns true
// only while no work is between its check and its count.
std::mutex g_workMutex;
std::condition_variable g_idle;
int g_working = 0;

// Registered at the first reply; the application object runs it from its destructor, while it
// still exists, so that no worker reads a reply or posts its result once it is gone.
void stopAtExit() {
    static const bool registered = [] {
        qAddPostRoutine(&ReplyPool::stop);
        return true;
    }();
    Q_UNUSED(registered)
}

// Runs `work` unless the pool has stopped, counted in `g_working` meanwhile.
template <class Work> void counted(Work&& work) {
    {
        std::lock_guard lock(g_workMutex);
        if (g_stopped)
            return;
        ++g_working;
    }
    work();
    {
        std::lock_guard lock(g_workMutex);
        --g_working;
    }
    g_idle.notify_all();
}

} // namespace

QThreadPool& ReplyPool::pool() {
    static QThreadPool* workers = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qBound(2, QThread::idealThreadCount() / 2, 4));
        // Started threads are kept for the run (see `stop`): at most four, asleep when idle.
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *workers;
}

void ReplyPool::run(const QObject* caller, Work work) {
    // Once the program is closing a reply is dropped unread.
    if (g_stopped)
        return;
    receiver();
    stopAtExit();
    std::shared_ptr<Slot> slot = enqueue(caller);
    pool().start([caller, slot, work = std::move(work)]() mutable {
        counted([&] {
            Delivery delivery = work ? work() : Delivery();
            fulfil(caller, slot, std::move(delivery));
        });
    });
}

void ReplyPool::runAside(std::function<void()> job) {
    if (g_stopped || !job)
        return;
    stopAtExit();
    pool().start([job = std::move(job)] { counted(job); });
}

void ReplyPool::deliver(const QObject* caller, Delivery delivery) {
    std::shared_ptr<Slot> slot = enqueue(caller);
    fulfil(caller, slot, std::move(delivery));
}

void ReplyPool::stop() {
    // The queued replies are dropped; those being read are waited for. The threads themselves
    // stay parked to the end: Qt's threads are detached, so one ended now would still be winding
    // down (its thread-local destructors) while the process is taken apart.
    std::unique_lock lock(g_workMutex);
    g_stopped = true;
    pool().clear();
    g_idle.wait(lock, [] { return g_working == 0; });
}

bool ReplyPool::stopped() {
    return g_stopped;
}

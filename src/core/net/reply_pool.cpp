#include "net/reply_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <deque>
#include <memory>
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

// Registered at the first reply; the application object runs it from its destructor, while it
// still exists, so that no worker reads a reply or posts its result once it is gone.
void stopAtExit() {
    static const bool registered = [] {
        qAddPostRoutine(&ReplyPool::stop);
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace

QThreadPool& ReplyPool::pool() {
    static QThreadPool* workers = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qBound(2, QThread::idealThreadCount() / 2, 4));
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
        Delivery delivery = work ? work() : Delivery();
        fulfil(caller, slot, std::move(delivery));
    });
}

void ReplyPool::deliver(const QObject* caller, Delivery delivery) {
    std::shared_ptr<Slot> slot = enqueue(caller);
    fulfil(caller, slot, std::move(delivery));
}

void ReplyPool::stop() {
    g_stopped = true;
    // The queued replies are dropped; those being read are waited for.
    pool().clear();
    pool().waitForDone();
}

bool ReplyPool::stopped() {
    return g_stopped;
}

#pragma once

#include <QObject>

#include <functional>

class QThreadPool;

/// The workers that read replies (parse, decipher, convert) away from the interface thread, and
/// the ordered hand-back of their results to it. A pool of the core's own, independent of any
/// pool the interface keeps.
class ReplyPool {
public:
    /// What a worker hands back; it runs on the interface thread.
    using Delivery = std::function<void()>;
    /// The work of one reply; it runs on a worker.
    using Work = std::function<Delivery()>;

    /// Runs `work` on a worker and its delivery on the interface thread. Deliveries of the same
    /// `caller` run in the order of their `run` calls, whichever worker finishes first. Call it on
    /// the interface thread.
    static void run(const QObject* caller, Work work);
    /// Queues `delivery` in `caller`'s order like the result of a worker that has already
    /// finished; it still runs later, never from inside this call.
    static void deliver(const QObject* caller, Delivery delivery);

    /// Runs `job` on a worker with nothing handed back, as long as the pool has not stopped;
    /// after that it is dropped unrun. `stop` waits for it like for a reply being read.
    static void runAside(std::function<void()> job);

    /// The workers.
    static QThreadPool& pool();

    /// Drops the replies not yet started and waits for those being read; later ones are
    /// dropped unread. Runs by itself when the application object goes.
    static void stop();
    /// True once stopped.
    static bool stopped();
};

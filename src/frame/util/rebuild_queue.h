#pragma once

#include <QObject>

#include <functional>

/// A view's rebuild after a change of its data: asked for any number of times while an event is
/// handled, it runs once, on the next turn of the event loop, and never after its owner is gone.
/// A member of the view it rebuilds.
class RebuildQueue {
public:
    RebuildQueue(QObject* owner, std::function<void()> build);
    RebuildQueue(const RebuildQueue&) = delete;
    RebuildQueue& operator=(const RebuildQueue&) = delete;

    /// Queues the rebuild unless one is queued already.
    void request();
    /// Whether a rebuild is queued and has not run yet.
    bool pending() const { return m_queued; }
    /// Drops a queued rebuild (the view was rebuilt or disposed meanwhile).
    void cancel() { m_queued = false; }

private:
    QObject* m_owner;
    std::function<void()> m_build;
    bool m_queued = false;
};

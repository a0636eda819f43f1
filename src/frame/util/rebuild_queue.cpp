#include "util/rebuild_queue.h"

RebuildQueue::RebuildQueue(QObject* owner, std::function<void()> build)
    : m_owner(owner), m_build(std::move(build)) {}

void RebuildQueue::request() {
    if (m_queued)
        return;
    m_queued = true;
    // Queued on the owner, so Qt drops the call when the owner is destroyed first.
    QMetaObject::invokeMethod(
        m_owner,
        [this] {
            if (!m_queued)
                return;
            m_queued = false;
            m_build();
        },
        Qt::QueuedConnection);
}

/*
 * Queues fired events and hands them to listeners later, from the event loop. Firing records the
 * ids of the current listeners with the event, and delivery looks each id up again, so a listener
 * must be subscribed at both moments. A subscription holds just such an id, with 0 for none. The
 * listener map and the queue are shared without a lock, so calls belong on the bus's thread.
 */
#include "store/util_eventbus.h"

QString BusEvent::name() const {
    const auto it = map.find("name");
    if (it == map.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get_ref<const std::string&>());
}

EventbusSubscription::EventbusSubscription(EventbusSubscription&& other) noexcept
    : m_id(other.m_id) {
    // Without this, the destructor of the moved-from object would cancel the subscription that now
    // lives here.
    other.m_id = 0;
}

EventbusSubscription& EventbusSubscription::operator=(EventbusSubscription&& other) noexcept {
    if (this != &other) {
        // The listener held so far must go first; its id is about to be overwritten and nothing
        // else could cancel it.
        cancel();
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

EventbusSubscription::~EventbusSubscription() {
    cancel();
}

void EventbusSubscription::cancel() {
    if (m_id != 0) {
        UtilEventbus::instance().cancel(m_id);
        m_id = 0;
    }
}

bool EventbusSubscription::active() const {
    // The bus is asked because a destroyed context ends the subscription without resetting `m_id`.
    return m_id != 0 && UtilEventbus::instance().isActive(m_id);
}

UtilEventbus& UtilEventbus::instance() {
    // Never deleted, so a subscription destroyed during program exit can still cancel. The object
    // belongs to the thread that makes the first call, and `deliver` runs there.
    static UtilEventbus* bus = new UtilEventbus;
    return *bus;
}

void UtilEventbus::fire(const EventbusClass& event) {
    enqueue({true, event.map()});
}

void UtilEventbus::firePlain(const Json& map) {
    enqueue({false, map});
}

EventbusSubscription UtilEventbus::on(QObject* context,
                                      std::function<void(const EventbusClass&)> listener) {
    Listener l;
    l.context = context;
    l.typedOnly = true;
    l.typed = std::move(listener);
    return add(std::move(l));
}

EventbusSubscription UtilEventbus::onAny(QObject* context,
                                         std::function<void(const BusEvent&)> listener) {
    Listener l;
    l.context = context;
    l.typedOnly = false;
    l.any = std::move(listener);
    return add(std::move(l));
}

EventbusSubscription UtilEventbus::add(Listener listener) {
    // Ids are not reused, so an id left in a queued event cannot reach a later listener. The map
    // is ordered by id, which makes delivery follow subscription order.
    const quint64 id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return EventbusSubscription(id);
}

void UtilEventbus::enqueue(BusEvent event) {
    Pending pending{std::move(event), {}};
    for (const auto& [id, listener] : m_listeners) {
        if (listener.typedOnly && !pending.event.typed)
            continue;
        pending.receivers.push_back(id);
    }
    m_queue.push_back(std::move(pending));
    // Three events fired in a row post one `deliver` call, which empties the queue.
    if (!m_scheduled) {
        m_scheduled = true;
        QMetaObject::invokeMethod(this, &UtilEventbus::deliver, Qt::QueuedConnection);
    }
}

void UtilEventbus::deliver() {
    // Cleared before the loop so that firing from a listener can post a further call; if this loop
    // has already taken the event, that call finds an empty queue.
    m_scheduled = false;
    // Events fired by a listener join the end of the queue, so firing order holds throughout.
    while (!m_queue.empty()) {
        Pending pending = std::move(m_queue.front());
        m_queue.pop_front();
        for (const quint64 id : pending.receivers) {
            // Looked up for each receiver, since an earlier one may have cancelled it during this
            // same event.
            const auto it = m_listeners.find(id);
            if (it == m_listeners.end())
                continue;
            if (it->second.context.isNull()) {
                // Listeners of a destroyed context are removed here, when an event next comes up
                // for them; a later `cancel` with that id does nothing.
                m_listeners.erase(it);
                continue;
            }
            // Copy the callable: the listener may cancel itself while it runs.
            if (it->second.typedOnly) {
                auto fn = it->second.typed;
                fn(EventbusClass::fromMap(pending.event.map));
            } else {
                auto fn = it->second.any;
                fn(pending.event);
            }
        }
    }
}

void UtilEventbus::cancel(quint64 id) {
    m_listeners.erase(id);
}

bool UtilEventbus::isActive(quint64 id) const {
    const auto it = m_listeners.find(id);
    return it != m_listeners.end() && !it->second.context.isNull();
}

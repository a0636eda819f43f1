#pragma once

#include "store/eventbus_class.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <vector>

/// Something fired on the bus: an `EventbusClass`, or a plain map sent as it is.
struct BusEvent {
    /// True for an `EventbusClass`; false for a plain map.
    bool typed = true;
    /// The event's map ("name", and "data" or the sender's own keys).
    Json map;
    /// The "name" text of the map, empty when absent.
    QString name() const;
};

class UtilEventbus;

/// A listener's hold on the bus; dropping or cancelling it stops delivery at once.
class EventbusSubscription {
public:
    EventbusSubscription() = default;
    EventbusSubscription(EventbusSubscription&& other) noexcept;
    EventbusSubscription& operator=(EventbusSubscription&& other) noexcept;
    EventbusSubscription(const EventbusSubscription&) = delete;
    EventbusSubscription& operator=(const EventbusSubscription&) = delete;
    ~EventbusSubscription();

    /// Stops delivery; events fired before but not yet delivered are dropped too.
    void cancel();
    /// True while the subscription can still receive events.
    bool active() const;

private:
    friend class UtilEventbus;
    explicit EventbusSubscription(quint64 id) : m_id(id) {}
    quint64 m_id = 0;
};

/// The process-wide broadcast bus. Events reach listeners later, on the interface thread, in
/// firing order, and only listeners that were subscribed when the event was fired.
class UtilEventbus : public QObject {
    Q_OBJECT
public:
    /// The one instance, created at its first use.
    static UtilEventbus& instance();

    /// Broadcasts an event object.
    void fire(const EventbusClass& event);
    /// Broadcasts a plain map; only untyped listeners hear it.
    void firePlain(const Json& map);

    /// Listens to `EventbusClass` events, for as long as `context` lives and the subscription is
    /// kept.
    [[nodiscard]] EventbusSubscription on(QObject* context,
                                          std::function<void(const EventbusClass&)> listener);
    /// Listens to every fired event, typed or plain.
    [[nodiscard]] EventbusSubscription onAny(QObject* context,
                                             std::function<void(const BusEvent&)> listener);

private:
    UtilEventbus() = default;
    friend class EventbusSubscription;

    struct Listener {
        QPointer<QObject> context;
        bool typedOnly = true;
        std::function<void(const EventbusClass&)> typed;
        std::function<void(const BusEvent&)> any;
    };
    struct Pending {
        BusEvent event;
        std::vector<quint64> receivers;
    };

    EventbusSubscription add(Listener listener);
    void enqueue(BusEvent event);
    void deliver();
    void cancel(quint64 id);
    bool isActive(quint64 id) const;

    std::map<quint64, Listener> m_listeners;
    std::deque<Pending> m_queue;
    quint64 m_nextId = 1;
    bool m_scheduled = false;
};

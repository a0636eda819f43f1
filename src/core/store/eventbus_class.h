#pragma once

#include "model/json.h"

#include <QString>

/// One event of the bus: a map whose "name" is the event and whose "data", if any, its payload.
class EventbusClass {
public:
    EventbusClass() = default;
    /// An event with `name` and, unless `data` is null, the payload under "data".
    explicit EventbusClass(const QString& name, const Json& data = nullptr);
    /// An event from a whole map (as the sender built it).
    static EventbusClass fromMap(Json map);

    /// The event's map.
    const Json& map() const { return m_map; }
    /// The "name" text, empty when there is none or it is not a text.
    QString name() const;
    /// The payload under "data", null when there is none.
    Json data() const;

private:
    Json m_map = Json::object();
};

/*
 * Wraps a JSON map as a bus event and reads its name and payload back without throwing when they
 * are missing.
 */
#include "store/eventbus_class.h"

EventbusClass::EventbusClass(const QString& name, const Json& data) {
    m_map["name"] = name.toStdString();
    if (!data.is_null())
        m_map["data"] = data;
}

EventbusClass EventbusClass::fromMap(Json map) {
    EventbusClass event;
    // Anything but an object is dropped, leaving the empty map, because the lookups by key expect
    // an object.
    if (map.is_object())
        event.m_map = std::move(map);
    return event;
}

QString EventbusClass::name() const {
    const auto it = m_map.find("name");
    if (it == m_map.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get_ref<const std::string&>());
}

Json EventbusClass::data() const {
    const auto it = m_map.find("data");
    return it == m_map.end() ? Json() : *it;
}

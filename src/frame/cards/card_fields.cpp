#include "cards/card_fields.h"

namespace CardFields {

const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    auto it = map.find(key);
    return it == map.end() ? null : *it;
}

QString asText(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

QString text(const Json& map, const char* key) {
    const Json& v = at(map, key);
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : asText(v);
}

QString string(const Json& map, const char* key) {
    const Json& v = at(map, key);
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

qint64 integer(const Json& map, const char* key) {
    const Json& v = at(map, key);
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float())
        return static_cast<qint64>(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace CardFields

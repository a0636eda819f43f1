#include "util/json_value_text.h"

#include <cmath>

namespace Utils {

QString jsonText(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float()) {
        const double x = value.get<double>();
        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15)
            return QString::number(qint64(x)) + QStringLiteral(".0");
    }
    return QString::fromStdString(value.dump());
}

QString jsonText(const Json& map, const char* key) {
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    return it == map.end() ? QString() : jsonText(*it);
}

} // namespace Utils

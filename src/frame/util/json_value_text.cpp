/*
 * Writes a JSON value as text. Strings, null and integers are settled first, alike for both forms;
 * reals, booleans, lists and maps then go to the helper of the form asked for.
 */
#include "util/json_value_text.h"

#include <cmath>

namespace Utils {

namespace {

QString jsonForm(const Json& value) {
    if (value.is_number_float()) {
        const double x = value.get<double>();
        // Below 1e15 the cast to qint64 is exact and in range. 3.0 becomes "3.0" here, while 2.5
        // goes on to dump().
        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15)
            return QString::number(qint64(x)) + QStringLiteral(".0");
    }
    return QString::fromStdString(value.dump());
}

QString shownForm(const Json& value) {
    if (value.is_number_float())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

} // namespace

QString jsonText(const Json& value, JsonTextForm form) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    // Asked before the signed test, which also holds for unsigned numbers: a value above the
    // qint64 range would come out wrong there.
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return form == JsonTextForm::Json ? jsonForm(value) : shownForm(value);
}

QString jsonText(const Json& map, const char* key, JsonTextForm form) {
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    return it == map.end() ? QString() : jsonText(*it, form);
}

} // namespace Utils

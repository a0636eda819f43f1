/*
 * Reads loosely typed JSON without failing on a missing key or a wrong kind. `string` and
 * `integer` fetch through `at`, so a value that is not a map reads like an empty one.
 */
#include "cards/card_fields.h"

#include "util/json_value_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace CardFields {

// The result refers into `map` or to one shared null, so it must not be used after the map or that
// entry is gone.
const Json& at(const Json& map, const char* key) {
    static const Json null;
    if (!map.is_object())
        return null;
    auto it = map.find(key);
    return it == map.end() ? null : *it;
}

QString asText(const Json& value) {
    return Utils::jsonText(value, JsonTextForm::Shown);
}

QString text(const Json& map, const char* key) {
    return Utils::jsonText(map, key, JsonTextForm::Shown);
}

QString string(const Json& map, const char* key) {
    const Json& v = at(map, key);
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

qint64 integerOf(double value) {
    // 2^63 is exact as a double: everything below it (and from -2^63 up) converts as it is.
    constexpr double kLimit = 9223372036854775808.0;
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

qint64 integer(const Json& map, const char* key) {
    const Json& v = at(map, key);
    // Unsigned comes first because `is_number_integer` is true for it as well, and a value above
    // the qint64 maximum would turn negative there.
    if (v.is_number_unsigned()) {
        const auto n = v.get<std::uint64_t>();
        return n > std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(n);
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float())
        return integerOf(v.get<double>());
    if (v.is_string()) {
        bool ok = false;
        // Only a whole number is accepted: "12" gives 12, "3.5" gives 0.
        const qint64 n = QString::fromStdString(v.get<std::string>()).toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace CardFields

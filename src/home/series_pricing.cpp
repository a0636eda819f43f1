/*
 * Works out coin prices in integer arithmetic, scaling by the percentage before dividing so that
 * no rounding error builds up. `coinsOf` reads the base price from JSON, and the other functions
 * turn a base and a percentage into an amount or a text.
 */
#include "home/series_pricing.h"

#include <cmath>

namespace SeriesPricing {

namespace {

QString tenths(qint64 t) {
    // The sign is handled apart, since -5 / 10 is 0 and would lose it.
    if (t < 0)
        return u'-' + tenths(-t);
    return QString::number(t / 10) + u'.' + QString::number(t % 10);
}

} // namespace

std::optional<qint64> coinsOf(const Json& entry) {
    if (!entry.is_object())
        return qint64(0);
    const auto it = entry.find("coins");
    if (it == entry.end() || it->is_null())
        return qint64(0);
    std::optional<qint64> coins;
    if (it->is_number_integer()) {
        coins = it->get<qint64>();
    } else if (it->is_number_float()) {
        const double v = it->get<double>();
        // Beyond 2^53 a double holds no fraction, but neither is it a price.
        if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15)
            coins = qint64(v);
    } else if (it->is_string()) {
        bool ok = false;
        const qint64 v = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
        if (ok)
            coins = v;
    }
    // A negative price is refused here, whichever kind of value it came from.
    if (coins && *coins < 0)
        return std::nullopt;
    return coins;
}

qint64 charged(qint64 base, qint64 discount) {
    if (discount == 0)
        return base;
    // 15 at 85 gives (1275 + 99) / 100 = 13; an exact 1200 stays 12.
    return (base * discount + 99) / 100;
}

QString shownPrice(qint64 base, qint64 discount) {
    if (discount == 0)
        return QString::number(base);
    // 15 at 85 gives (1275 + 5) / 10 = 128 tenths, shown as "12.8".
    return tenths((base * discount + 5) / 10);
}

QString discountText(qint64 discount) {
    return tenths(discount);
}

} // namespace SeriesPricing

#pragma once

#include "model/json.h"

#include <QString>

#include <optional>

/// The coin prices of a series and its episodes, in whole numbers only: what is charged, what
/// the purchase dialog shows, and the discount it names.
namespace SeriesPricing {

/// The "coins" of an entry: a whole number, a whole real (15.0) or a text of digits; absent or
/// null is 0. Anything else (a fraction, a negative price, another kind) has no price.
std::optional<qint64> coinsOf(const Json& entry);
/// The coins charged for `base` at `discount` percent (0 for none): the base without a discount,
/// else base x discount / 100 raised to the next whole coin.
qint64 charged(qint64 base, qint64 discount);
/// The price the dialog shows: the base without a discount, else base x discount / 100 with one
/// decimal, rounded half up ("12.8" for 15 at 85).
QString shownPrice(qint64 base, qint64 discount);
/// The discount as the dialog names it: the percentage divided by 10 with one decimal ("8.5").
QString discountText(qint64 discount);

} // namespace SeriesPricing

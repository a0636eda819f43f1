#pragma once

#include <QDateTime>
#include <QString>

namespace Utils {

/// The shortest decimal text of `x` cut (not rounded) after one digit behind the point:
/// 1.2345 gives "1.2", 12.99 gives "12.9", 3 gives "3.0".
QString formatNum(double x);

/// A count for display: below 1000 its digits, up to 9999 thousands ("qa"), above that tens of
/// thousands ("w"), one decimal cut off.
QString renderFixedNumber(qint64 n);

/// A byte size for display: above 1048575 in "M", above 1023 in "K", else its digits.
QString renderByteNumber(qint64 n);

/// The age of `time` against the hooks' clock: seconds ("mq"), minutes ("fq"), hours ("sq"),
/// then month and day of `time`. Empty for an invalid time.
QString format(const QDateTime& time);
/// As `format`, against the given current time.
QString format(const QDateTime& time, const QDateTime& now);

/// The text with a blank after every fourth user-perceived character (bank-card numbers).
QString subStringFour(const QString& text);

} // namespace Utils

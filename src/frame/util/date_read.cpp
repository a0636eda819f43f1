/*
 * Tries one accepted form after another, each only while no earlier one gave a valid time, and
 * returns nothing when none fits.
 */
#include "util/date_read.h"

namespace Utils {

std::optional<QDateTime> readDateTime(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1String("0000-00-00")))
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Ten characters is the length of a bare date, which becomes midnight local time.
    if (!time.isValid() && text.size() == 10) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            time = QDateTime(date, QTime(0, 0));
    }
    if (!time.isValid() && text.contains(QLatin1Char('T'))) {
        time = QDateTime::fromString(text, Qt::ISODateWithMs);
        // A text ending in "Z" parses as UTC and is converted here.
        if (time.isValid() && time.timeSpec() != Qt::LocalTime)
            time = time.toLocalTime();
    }
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace Utils

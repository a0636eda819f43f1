#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace Utils {

/// Reads a server date or date-time: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", and ISO 8601 with "T"
/// (seconds' fractions and a zone allowed; a zoned time comes back in local time). Surrounding
/// blanks are ignored. The empty date "0000-00-00" (with or without a time) and anything else
/// unreadable give nothing.
std::optional<QDateTime> readDateTime(const QString& text);

} // namespace Utils

/*
 * Formats numbers, byte sizes, ages and card numbers for display. The two count functions divide
 * by their unit and leave the cutting to one decimal to formatNum; ages are whole-second
 * differences matched against rising limits.
 */
#include "util/utils_format.h"

#include "text/text_table.h"
#include "util/utils_hooks.h"

#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>

namespace Utils {

QString formatNum(double x) {
    // Room for both extremes in fixed notation: the largest double has 309 digits, and the
    // smallest needs over 320 places behind the point.
    char buffer[400];
    // Fixed notation at the shortest round-trip precision: large counts must not turn into
    // exponents, and 0.1 + 0.2 must read as 0.3..., not as its 17-digit expansion.
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
    if (error != std::errc())
        return QString::number(x);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Infinity and NaN are words, so they must not get ".0" added.
    if (!std::isfinite(x))
        return text;
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text + QStringLiteral(".0");
    return text.left(point + 2);
}

QString renderFixedNumber(qint64 n) {
    // 12999 becomes 1.2999 and is cut to "1.2"; rounding would show 1.3.
    if (n > 9999)
        return formatNum(double(n) / 10000) + txt(QStringLiteral("w"));
    if (n < 1000)
        return QString::number(n);
    return formatNum(double(n) / 1000) + txt(QStringLiteral("qa"));
}

QString renderByteNumber(qint64 n) {
    if (n > 1048575)
        return formatNum(double(n) / 1048576) + QStringLiteral("M");
    if (n > 1023)
        return formatNum(double(n) / 1024) + QStringLiteral("K");
    return QString::number(n);
}

namespace {

qint64 wholeSeconds(const QDateTime& time) {
    return std::llround(double(time.toMSecsSinceEpoch()) / 1000.0);
}

} // namespace

QString format(const QDateTime& time) {
    return format(time, hooks().now());
}

QString format(const QDateTime& time, const QDateTime& now) {
    if (!time.isValid() || !now.isValid())
        return {};
    // Both times are rounded to seconds before subtracting, so 1.4 s and 1.6 s count as one second
    // apart.
    const qint64 d = wholeSeconds(now) - wholeSeconds(time);
    // A time in the future gives a negative difference and reads as 1 second.
    if (d < 60)
        return QString::number(std::max<qint64>(d, 1)) + txt(QStringLiteral("mq"));
    // The limit is inclusive: 3600 seconds is 60 minutes, 3601 is 1 hour.
    if (d <= 3600)
        return QString::number(std::max<qint64>(d / 60, 1)) + txt(QStringLiteral("fq"));
    // Up to twelve hours; anything older shows its date.
    if (d <= 43200)
        return QString::number(d / 3600) + txt(QStringLiteral("sq"));
    const QDate date = time.date();
    return QString::number(date.month()) + QStringLiteral("月/") + QString::number(date.day()) +
           QStringLiteral("日");
}

QString subStringFour(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 4 + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int count = 0;
    // Whole graphemes are copied, so a combined character is never split; the finder returns -1 at
    // the end.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        out += QStringView(text).sliced(start, end - start);
        start = end;
        // A full last group gets its blank too: "12345678" gives "1234 5678 ".
        if (++count % 4 == 0)
            out += u' ';
    }
    return out;
}

} // namespace Utils

/*
 * Writes the player page's route and reads its arguments back; make() and readCover() must agree
 * on the marker for an empty cover.
 */
#include "util/player_route.h"

#include "util/utils_uri.h"

#include <QUrl>

namespace PlayerRoute {

QString make(const QString& cover, const QString& url, const QString& extra) {
    QString route = QStringLiteral("/homeplayerpage/");
    route += cover.isEmpty() ? QString::fromUtf16(kNoCover) : Utils::encodeComponent(cover);
    route += u'/' + Utils::encodeComponent(url);
    // Without an extra text the route ends at the video address, with no trailing slash.
    if (!extra.isEmpty())
        route += u'/' + Utils::encodeComponent(extra);
    return route;
}

QString readCover(const QString& argument) {
    if (argument == QString::fromUtf16(kNoCover))
        return {};
    return QUrl::fromPercentEncoding(argument.toUtf8());
}

QString readUrl(const QString& argument) {
    return QUrl::fromPercentEncoding(argument.toUtf8());
}

} // namespace PlayerRoute

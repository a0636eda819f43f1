/*
 * Cuts a route string at its slashes and puts it together again; join checks nothing, so an empty
 * argument is lost on the next split.
 */
#include "routing/route_string.h"

std::optional<RouteString> RouteString::split(const QString& path) {
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    RouteString route;
    route.name = parts.takeFirst();
    route.args = std::move(parts);
    return route;
}

QString RouteString::join() const {
    QString out = u'/' + name;
    for (const QString& arg : args)
        out += u'/' + arg;
    return out;
}

#include "util/notice_route.h"

#include "util/utils_hooks.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace Utils {

std::optional<QString> noticeRoute(const QString& target) {
    const QStringList parts = target.split(QStringLiteral("??"));
    if (parts.first() == u"web")
        return QStringLiteral("/web/") + parts.last().mid(4);

    std::vector<std::pair<QString, QString>> arguments;
    if (parts.size() >= 2 && !parts.last().isEmpty()) {
        for (const QString& pair : parts.at(1).split(u'&')) {
            const QStringList pieces = pair.split(u'=');
            if (pieces.size() < 2) {
                qCWarning(lcFrameUtils) << "notice route pair without a value:" << pair;
                return std::nullopt;
            }
            auto same = [&](const auto& argument) { return argument.first == pieces.at(0); };
            const auto found = std::find_if(arguments.begin(), arguments.end(), same);
            if (found != arguments.end())
                found->second = pieces.at(1);
            else
                arguments.emplace_back(pieces.at(0), pieces.at(1));
        }
    }
    QString route = u'/' + parts.first();
    for (const auto& argument : arguments)
        route += u'/' + QUrl::fromPercentEncoding(argument.second.toUtf8());
    return route;
}

} // namespace Utils

#pragma once

#include "util/utils_hooks.h"

#include <QStringList>

#include <utility>

// Puts recording doubles in place of every outside effect of the helpers. One event log keeps
// the order in which the helpers reached the outside.
struct HookDoubles {
    QStringList events;
    QList<QUrl> opened;
    QStringList toasts;
    QStringList routes;
    QList<std::pair<Json, Json>> reports;
    bool openerAccepts = true;
    QDateTime clock;

    void install() {
        Utils::resetHooks();
        UtilsHooks& hooks = Utils::hooks();
        hooks.openExternal = [this](const QUrl& url) {
            events << QStringLiteral("open ") + url.toString();
            opened << url;
            return openerAccepts;
        };
        hooks.showText = [this](const QString& message) {
            events << QStringLiteral("toast ") + message;
            toasts << message;
        };
        hooks.jumpRoute = [this](QWidget*, const QString& route) {
            events << QStringLiteral("route ") + route;
            routes << route;
        };
        hooks.reportClick = [this](QWidget*, const Json& id, const Json& type) {
            events << QStringLiteral("report");
            reports.append(std::pair(id, type));
        };
        hooks.now = [this] { return clock; };
    }
};

#include "util/utils_hooks.h"

#include <QDesktopServices>

Q_LOGGING_CATEGORY(lcFrameUtils, "vexa.frame.utils")

UtilsHooks UtilsHooks::defaults() {
    UtilsHooks hooks;
    hooks.openExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    hooks.showText = [](const QString& message) {
        qCWarning(lcFrameUtils) << "toast without a toast layer:" << message;
    };
    hooks.jumpRoute = [](QWidget*, const QString& route) {
        qCWarning(lcFrameUtils) << "route without a router:" << route;
    };
    hooks.reportClick = [](QWidget*, const Json&, const Json&) {};
    hooks.now = [] { return QDateTime::currentDateTime(); };
    return hooks;
}

namespace Utils {

UtilsHooks& hooks() {
    static UtilsHooks shared = UtilsHooks::defaults();
    return shared;
}

void resetHooks() {
    hooks() = UtilsHooks::defaults();
}

} // namespace Utils

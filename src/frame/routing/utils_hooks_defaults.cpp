// The defaults of the shared helpers' hooks. They are the toast and the split view's routes, both
// above the helpers; defined here, at the routes, so that the helpers include nothing above them.
#include "util/utils_hooks.h"

#include "api/home_api.h"
#include "overlays/toasts.h"
#include "routing/go_split_routers.h"

#include <QCoreApplication>
#include <QDesktopServices>

UtilsHooks UtilsHooks::defaults() {
    UtilsHooks hooks;
    hooks.openExternal = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    hooks.showText = [](const QString& message) { Utils::showText(message); };
    hooks.jumpRoute = [](QWidget* context, const QString& route) {
        GoSplitRouters::prepJumpRoute(context, route);
    };
    // The report outlives the card that was clicked; its answer is not used.
    hooks.reportClick = [](QWidget*, const Json& reportId, const Json& reportType) {
        reqAdClickCount(reportId, reportType, qApp,
                        [](const std::optional<ResponseModel<Json>>&) {});
    };
    hooks.now = [] { return QDateTime::currentDateTime(); };
    return hooks;
}

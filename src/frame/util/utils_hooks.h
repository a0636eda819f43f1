#pragma once

#include "model/json.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcFrameUtils)

/// The outside effects of the shared helpers, replaceable so that tests can put doubles in their
/// place. Touched only on the interface thread.
struct UtilsHooks {
    /// Hands a checked http/https address to the system; false when the system refuses it.
    /// Default: QDesktopServices::openUrl.
    std::function<bool(const QUrl& url)> openExternal;
    /// Shows a toast. Default: `Utils::showText`.
    std::function<void(const QString& message)> showText;
    /// Opens a route string in the split view's secondary pane. Default:
    /// `GoSplitRouters::prepJumpRoute`.
    std::function<void(QWidget* context, const QString& route)> jumpRoute;
    /// Starts the click report of an advert item; called only when both values are present.
    /// Default: the click-report call function.
    std::function<void(QWidget* context, const Json& reportId, const Json& reportType)> reportClick;
    /// The current time of relative dates. Default: QDateTime::currentDateTime.
    std::function<QDateTime()> now;

    /// Hooks holding the defaults above (defined with the routes, routing/, which they reach).
    static UtilsHooks defaults();
};

namespace Utils {

/// The hooks in force for the whole program.
UtilsHooks& hooks();
/// Puts every hook back to its default.
void resetHooks();

} // namespace Utils

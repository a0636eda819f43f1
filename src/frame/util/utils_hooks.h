#pragma once

#include "model/json.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcFrameUtils)

/// The outside effects of the shared helpers, replaceable so that the frame can wire them to its
/// own parts and tests can put doubles in their place. Touched only on the interface thread.
struct UtilsHooks {
    /// Hands a checked http/https address to the system; false when the system refuses it.
    /// Default: QDesktopServices::openUrl.
    std::function<bool(const QUrl& url)> openExternal;
    /// Shows a toast. Default: only logs the text; the frame connects it to `Utils::showText`.
    std::function<void(const QString& message)> showText;
    /// Opens a route string in the split view's secondary pane. Default: only logs; the frame
    /// connects it to `GoSplitRouters::prepJumpRoute`.
    std::function<void(QWidget* context, const QString& route)> jumpRoute;
    /// Starts the click report of an advert item; called only when both values are present.
    /// Default: does nothing; the frame connects it to the click-report call function.
    std::function<void(QWidget* context, const Json& reportId, const Json& reportType)> reportClick;
    /// The current time of relative dates. Default: QDateTime::currentDateTime.
    std::function<QDateTime()> now;

    /// Hooks holding the defaults above.
    static UtilsHooks defaults();
};

namespace Utils {

/// The hooks in force for the whole program.
UtilsHooks& hooks();
/// Puts every hook back to its default.
void resetHooks();

} // namespace Utils

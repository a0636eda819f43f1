#pragma once

#include "overlays/busy_view.h"

#include <QString>

#include <functional>

namespace Utils {

/// When a toast closes and how long it stays.
struct ToastOptions {
    /// Runs once, when the toast has gone.
    std::function<void()> call;
    /// Seconds on screen.
    int time = 1;
};

/// Shows a toast of `msg` (the unknown-message text when empty) at once, beside the toasts still
/// standing.
void showText(const QString& msg, const ToastOptions& options = {});

/// Shows a busy overlay with a small red spinner and `tip`; it stands until the handle closes it
/// (or its last copy goes), or the busy overlays are all closed.
[[nodiscard]] BusyView startGif(const QString& tip = QStringLiteral("发布中"));

/// Closes every busy overlay (this one, the loading overlay and the upload overlay); toasts and
/// dialogs stay.
void closeAllLoading();

/// Closes every toast, busy overlay and dialog.
void closeAllOverlays();

} // namespace Utils

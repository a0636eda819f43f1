/*
 * Shows toasts and the loading spinner, and closes them, through the one shared overlay layer, so
 * callers hold no handle to what they opened.
 */
#include "util/toasts.h"

#include "text/text_table.h"
#include "util/desktop_extension.h"
#include "util/overlay_layer.h"
#include "util/style_theme.h"
#include "views/loading_overlay.h"

using DesktopExtension::w;

namespace Utils {

void showText(const QString& msg, const ToastOptions& options) {
    // An empty message is replaced by a text from the table.
    const QString text = msg.isEmpty() ? Utils::txt(QStringLiteral("wzxx")) : msg;
    OverlayLayer::instance().showToast(text, options.time, options.call);
}

void startGif(const QString& tip) {
    QWidget* content =
        LoadingOverlay::spinnerColumn(QColor::fromRgba(StyleTheme::red246Color), w(20), 2, w(12),
                                      tip, StyleTheme::font_red_246_12);
    // Black at 26 percent opacity, so the page still shows through behind the spinner.
    QColor backdrop(0, 0, 0);
    backdrop.setAlphaF(0.26);
    OverlayLayer::instance().showLoading(content, backdrop);
}

void closeAllLoading() {
    OverlayLayer::instance().closeAllLoading();
}

void closeAllOverlays() {
    OverlayLayer::instance().closeAll();
}

} // namespace Utils

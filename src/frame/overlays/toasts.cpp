/*
 * Turns plain requests for toasts and busy views into calls on the shared overlay layer, filling
 * in texts, colours and sizes.
 */
#include "overlays/toasts.h"

#include "overlays/loading_overlay.h"
#include "overlays/overlay_layer.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

using DesktopExtension::w;

namespace Utils {

void showText(const QString& msg, const ToastOptions& options) {
    const QString text = msg.isEmpty() ? Utils::txt(QStringLiteral("wzxx")) : msg;
    OverlayLayer::instance().showToast(text, options.time, options.call);
}

BusyView startGif(const QString& tip) {
    QWidget* content =
        LoadingOverlay::spinnerColumn(QColor::fromRgba(StyleTheme::red246Color), w(20), 2, w(12),
                                      tip, StyleTheme::font_red_246_12);
    QColor backdrop(0, 0, 0);
    backdrop.setAlphaF(0.26);
    // The closing function from showLoading goes into the returned BusyView; without a host the
    // layer deletes the content and that function does nothing.
    return BusyView(OverlayLayer::instance().showLoading(content, backdrop));
}

void closeAllLoading() {
    OverlayLayer::instance().closeAllLoading();
}

void closeAllOverlays() {
    OverlayLayer::instance().closeAll();
}

} // namespace Utils

/*
 * Opens the payment sheet over the overlay layer's host, or over the context's own window when the
 * layer has none.
 */
#include "mine/nvideo_url_minxin.h"

#include "mine/mine_pay_sheet.h"
#include "overlays/overlay_layer.h"

#include <QWidget>

MinePaySheet* NVideoURLMinxin::showPayAlert(QWidget* context, const Json& product,
                                            const QString& notice) {
    QWidget* host = OverlayLayer::instance().host();
    if (!host && context)
        host = context->window();
    if (!host)
        return nullptr;
    return new MinePaySheet(host, product, notice);
}

/*
 * Opens the club sheet with the signed-in user's money as its balance, or returns nullptr without
 * a user or a host.
 */
#include "cards/utils_subscript.h"

#include "overlays/overlay_layer.h"
#include "store/base_store.h"

#include <QWidget>

namespace Utils {

SubscriptSheet* showAlertSubscript(QWidget* context, const Json& item,
                                   SubscriptSheet::OnPick onPick) {
    const auto& user = BaseStore::instance().user();
    if (!user)
        return nullptr;
    QWidget* host = OverlayLayer::instance().host();
    // The context's window stands in when the overlay layer has no host.
    if (!host && context)
        host = context->window();
    if (!host)
        return nullptr;
    return new SubscriptSheet(host, item, user->money, std::move(onPick));
}

} // namespace Utils

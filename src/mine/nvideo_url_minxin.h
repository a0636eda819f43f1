#pragma once

#include "model/json.h"

#include <QString>

class MinePaySheet;
class QWidget;

/// The part both purchase centres share: the payment-channel sheet over their selected product.
class NVideoURLMinxin {
public:
    /// Opens the payment-channel sheet for `product` over the window of `context`, with the
    /// page's `notice` at its bottom. Null when there is no window to cover.
    static MinePaySheet* showPayAlert(QWidget* context, const Json& product, const QString& notice);
};

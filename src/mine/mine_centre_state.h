#pragma once

#include "model/json.h"
#include "page/base_widget_state.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class EasyPullRefresh;
class MineLoginStrip;
class MinePaySheet;
class MinePurchaseBar;
class QScrollArea;
class QVBoxLayout;
class RightModuleUI;

/// What the VIP and coin centres share: the goods-list load with its placeholders, the selected
/// product, the pull-down refresh, the purchase bar and the payment-channel sheet, and a rebuild
/// on every notification of the store.
class MineCentreState : public BaseWidgetState {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    bool isNetError() const { return m_netError; }
    const Json& products() const { return m_products; }
    /// The index of the selected product; none before a load or for an empty list.
    std::optional<int> selectedIndex() const { return m_selected; }
    const QString& notice() const { return m_notice; }

    /// Loads the products; `done` runs once the reply has been handled.
    void getData(std::function<void(bool ok)> done = {});
    /// A tap on a product card.
    void selectProduct(int index);
    /// The pay button: the sheet over the selected product.
    MinePaySheet* pay();

    MinePurchaseBar* purchaseBar() const { return m_bar; }
    MineLoginStrip* loginStrip() const { return m_strip; }
    EasyPullRefresh* refresher() const { return m_refresh; }
    /// The network-error placeholder (shown or not).
    QWidget* errorPlaceholder() const { return statusStack()->view(Status::Error); }

protected:
    /// `type` of the goods list (1 VIP, 2 coins) and the reply's key of the notice text.
    MineCentreState(int type, const char* noticeKey);

    void onCreate() override;
    QWidget* pageBody() override;
    void render() override;

    /// The title bar's set-up, called first by `onCreate`.
    virtual void setUpTitle() = 0;
    /// Fills the scrolling column of the loaded page under the login strip.
    virtual void buildContent(QVBoxLayout* column) = 0;
    /// Brings the loaded page up to date with the products, the selection and the store.
    virtual void refreshContent() = 0;
    /// Called once a new selection is set.
    virtual void selectionChanged() {}
    /// The scrolling area's inner margins (left/right, top/bottom) in design units.
    virtual QMargins listMargins() const = 0;

    const Json* selectedProduct() const;

private:
    int m_type;
    const char* m_noticeKey;
    bool m_loading = true;
    bool m_netError = false;
    Json m_products = Json::array();
    std::optional<int> m_selected;
    QString m_notice;

    // Of the body built last.
    EasyPullRefresh* m_refresh = nullptr;
    MinePurchaseBar* m_bar = nullptr;
    MineLoginStrip* m_strip = nullptr;
    QPointer<RightModuleUI> m_column;
};

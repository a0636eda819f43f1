#pragma once

#include "mine/mine_centre_state.h"
#include "page/base_widget.h"

#include <QList>
#include <QPointer>

class MineProductCard;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

/// The VIP centre: the user's membership in a header, the membership products as cards with the
/// rights of the selected one, and the purchase bar that opens the payment-channel sheet.
class MineVIPCenterPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineVIPCenterPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the VIP centre.
class MineVIPCenterPageState : public MineCentreState {
    Q_OBJECT
public:
    MineVIPCenterPageState();

    /// The header's VIP line for the store's user.
    static QString vipLine(qint64 vipLevel, const QString& vipStr, const QString& expiredAt);

    const Json& rights() const { return m_rights; }
    QList<MineProductCard*> cards() const;
    QLabel* headerName() const { return m_name; }
    QLabel* headerVipLine() const { return m_vipLine; }
    /// The rows of the rights list now shown.
    int rightRows() const;

protected:
    void setUpTitle() override;
    QWidget* backGroundView() override;
    void buildContent(QVBoxLayout* column) override;
    void refreshContent() override;
    void selectionChanged() override;
    QMargins listMargins() const override { return {13, 0, 13, 0}; }

private:
    void refreshHeader();
    static double headerHeight();

    Json m_rights = Json::array();
    QPointer<QWidget> m_back;
    QHBoxLayout* m_headerRow = nullptr;
    QWidget* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_vipLine = nullptr;
    QWidget* m_spacer = nullptr;
    QHBoxLayout* m_cardRow = nullptr;
    QVBoxLayout* m_rightsColumn = nullptr;
};

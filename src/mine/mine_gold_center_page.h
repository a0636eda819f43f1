#pragma once

#include "mine/mine_centre_state.h"
#include "page/base_widget.h"

#include <QList>

class MineProductCard;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class TapBox;

/// The coin centre: the user's balance, the coin products in a grid of five columns, and the
/// purchase bar that opens the payment-channel sheet.
class MineGoldCenterPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineGoldCenterPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the coin centre.
class MineGoldCenterPageState : public MineCentreState {
    Q_OBJECT
public:
    MineGoldCenterPageState();

    QList<MineProductCard*> cards() const;
    QLabel* balance() const { return m_balance; }
    TapBox* spendingPill() const { return m_pill; }
    /// The grid cell of product `index`: its row and column.
    std::pair<int, int> cellOf(int index) const;

protected:
    void setUpTitle() override;
    void buildContent(QVBoxLayout* column) override;
    void refreshContent() override;
    QMargins listMargins() const override { return {13, 13, 13, 13}; }

private:
    QWidget* m_card = nullptr;
    QLabel* m_balance = nullptr;
    TapBox* m_pill = nullptr;
    QGridLayout* m_grid = nullptr;
};

#pragma once

#include "model/json.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>

/// The club prices: the creator's price in coins of a one-month, a three-month and a one-year
/// membership, saved together.
class MineSubscriptSetPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineSubscriptSetPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the club prices page.
class MineSubscriptSetPageState : public BaseWidgetState {
    Q_OBJECT
public:
    /// The most digits a price field takes.
    static constexpr int kPriceCap = 9;

    /// The three plans in order (month, quarter, year): "title", "subtitle" and "coins".
    const Json& plans() const { return m_plans; }
    QLineEdit* field(int plan) const { return m_fields.value(plan); }
    /// The confirm button: checks the prices and saves them.
    void save();

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    Json m_plans = Json::array();
    QList<QPointer<QLineEdit>> m_fields;
};

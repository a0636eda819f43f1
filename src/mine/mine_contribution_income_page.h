#pragma once

#include "lists/paged_list_widget.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class ListController;
class QLabel;
class StatusStack;

/// The contribution income: the whole balance and the royalty balance with their links, and
/// below them the income log as bills.
class MineContributionIncomePage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineContributionIncomePage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the contribution income page.
class MineContributionIncomePageState : public BaseWidgetState {
    Q_OBJECT
public:
    ListController* controller() const { return m_controller; }
    PagedListWidget* listWidget() const { return m_listWidget; }
    /// The two balances as shown: the whole income and the royalties.
    QString totalText() const;
    QString royaltiesText() const;
    /// The buttons under the balances.
    void openRecords();
    void openWithdraw();

protected:
    void onCreate() override;
    QWidget* appbar() override;
    QWidget* pageBody() override;
    void render() override;

private:
    ListController* m_controller = nullptr;
    QPointer<StatusStack> m_incomeStatus;
    QPointer<QWidget> m_column;
    QLabel* m_total = nullptr;
    QLabel* m_royalties = nullptr;
    QPointer<PagedListWidget> m_listWidget;
};

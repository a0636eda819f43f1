#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class ListController;
class PagedListWidget;
class QLabel;
class QStackedLayout;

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

private:
    void refresh();

    ListController* m_controller = nullptr;
    QPointer<QWidget> m_body;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_errorView = nullptr;
    QWidget* m_loadingView = nullptr;
    QWidget* m_contentView = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_royalties = nullptr;
    PagedListWidget* m_listWidget = nullptr;
};

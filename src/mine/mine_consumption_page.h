#pragma once

#include "lists/paged_list_widget.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class ListController;

/// The movements of the user's coin balance, income and spending, page by page.
class MineConsumptionPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineConsumptionPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the coin spending details.
class MineConsumptionPageState : public BaseWidgetState {
    Q_OBJECT
public:
    PagedListWidget* listWidget() const { return m_list; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    ListController* m_controller = nullptr;
    QPointer<PagedListWidget> m_list;
};

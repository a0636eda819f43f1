#pragma once

#include "page/base_widget.h"
#include "page/base_widget_state.h"

#include <QPointer>

class ListController;
class PagedListWidget;

/// The income details: the income records of the creator's posts, ten to a page.
class MineEarnListPage : public BaseWidget {
    Q_OBJECT
public:
    explicit MineEarnListPage(QWidget* parent = nullptr);

protected:
    BaseWidgetState* cState() override;
};

/// The state of the list page: its paging and its rows.
class MineEarnListPageState : public BaseWidgetState {
    Q_OBJECT
public:
    ListController* controller() const { return m_controller; }
    PagedListWidget* listWidget() const { return m_listWidget; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;

private:
    ListController* m_controller = nullptr;
    QPointer<PagedListWidget> m_listWidget;
};

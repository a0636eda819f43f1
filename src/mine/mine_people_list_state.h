#pragma once

#include "lists/list_controller.h"
#include "lists/paged_list_widget.h"
#include "page/base_widget_state.h"
#include "shell/right_module_ui.h"

#include <QPointer>
#include <QString>

#include <memory>

class PagedList;

/// The body shared by the follows and the subscriptions: a paged list of users beside the
/// right-hand column. Every reply that carries data is a page, whatever its status.
class MinePeopleListState : public BaseWidgetState {
    Q_OBJECT
public:
    /// Sends the list call for one page.
    using Call = std::function<void(qint64 page, QObject* context, RawDone done)>;

    /// `titleKey`: the text key of the title; `withPill`: rows carry the unfollow pill.
    MinePeopleListState(QString titleKey, Call call, bool withPill);

    ListController* controller() const { return m_controller; }
    PagedList* list() const;
    PagedListWidget* listWidget() const { return m_listWidget; }
    RightModuleUI* column() const { return m_column; }

protected:
    void onCreate() override;
    QWidget* pageBody() override;
    /// A tap on the pill of `item`'s row.
    virtual void pillTapped(const std::shared_ptr<Json>& item);

private:
    QString m_titleKey;
    bool m_withPill;
    ListController* m_controller = nullptr;
    QPointer<PagedListWidget> m_listWidget;
    QPointer<RightModuleUI> m_column;
};

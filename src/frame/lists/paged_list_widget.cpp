#include "lists/paged_list_widget.h"

#include "lists/card_delegate.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"

#include <QStackedLayout>

PagedListWidget::PagedListWidget(PagedList* list,
                                 const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                                 Options options, QWidget* parent)
    : QWidget(parent), m_list(list) {
    m_view = new RefreshListView;
    m_view->setModel(list->model());
    if (CardDelegate* delegate = makeDelegate ? makeDelegate(m_view) : nullptr) {
        m_view->setItemDelegate(delegate);
        m_view->setUniformItemSizes(delegate->uniformHeights());
    }
    EasyPullRefresh::Options pull;
    if (options.refresh)
        pull.onRefresh = list->refreshAction();
    if (options.loadMore)
        pull.onLoad = list->loadAction();
    m_container = new EasyPullRefresh(m_view, std::move(pull));

    m_loading = LoadStatus::showLoading(true);
    m_error = LoadStatus::netErrorWork([this] { m_list->retry(); });
    m_empty = LoadStatus::noData();
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {m_loading, m_error, m_empty, static_cast<QWidget*>(m_container)})
        m_stack->addWidget(w);
    connect(list, &PagedList::changed, this, &PagedListWidget::showState);
    showState();
}

QWidget* PagedListWidget::current() const {
    return m_stack->currentWidget();
}

PagedListWidget::Shown PagedListWidget::shown() const {
    QWidget* now = current();
    if (now == m_loading)
        return Shown::Loading;
    if (now == m_error)
        return Shown::Error;
    if (now == m_empty)
        return Shown::Empty;
    return Shown::Rows;
}

void PagedListWidget::showState() {
    if (m_list->isLoading())
        m_stack->setCurrentWidget(m_loading);
    // A failed later page keeps the rows on screen; its footer offers the retry.
    else if (m_list->hasNetError() && m_list->model()->size() == 0)
        m_stack->setCurrentWidget(m_error);
    else if (m_list->model()->size() == 0)
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_container);
}

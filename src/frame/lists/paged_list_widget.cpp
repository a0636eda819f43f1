#include "lists/paged_list_widget.h"

#include "lists/card_delegate.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"

#include <QScrollBar>
#include <QStackedLayout>

#include <algorithm>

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
    m_emptyInList = options.emptyRefreshable || options.emptyUnderHeader;
    m_emptyRefreshable = options.emptyRefreshable;

    m_loading = LoadStatus::showLoading(true);
    m_error = LoadStatus::netErrorWork([this] {
        // A later page that failed under the error view left the footer in its failure state,
        // where it would load nothing more once the rows are back.
        if (!m_list->isBusy())
            m_container->container()->resetFooter();
        m_list->retry();
    });
    m_empty = LoadStatus::noData();
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {m_loading, m_error, static_cast<QWidget*>(m_container)})
        m_stack->addWidget(w);
    if (m_emptyInList)
        putEmptyInList();
    else
        m_stack->addWidget(m_empty);
    connect(list, &PagedList::changed, this, &PagedListWidget::showState);
    showState();
}

void PagedListWidget::putEmptyInList() {
    m_stack->removeWidget(m_empty);
    m_empty->setParent(m_view->viewport());
    m_empty->hide();
    connect(m_view, &RefreshListView::contentMoved, this, &PagedListWidget::placeEmpty,
            Qt::UniqueConnection);
}

void PagedListWidget::setHeader(QWidget* header) {
    m_view->setHeaderWidget(header);
    showState();
}

QWidget* PagedListWidget::header() const {
    return m_view->headerWidget();
}

void PagedListWidget::placeEmpty() {
    if (!m_emptyInList)
        return;
    const bool show =
        !m_list->isLoading() && m_list->model()->size() == 0 && !m_list->hasNetError();
    m_empty->setVisible(show);
    if (show) {
        const int top = m_view->headerExtent() - m_view->verticalScrollBar()->value();
        m_empty->setGeometry(0, top, m_view->viewport()->width(),
                             std::max(0, m_view->viewport()->height() - top));
    }
}

QWidget* PagedListWidget::current() const {
    if (m_emptyInList && m_empty->isVisibleTo(m_view->viewport()))
        return m_empty;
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
    const bool empty = m_list->model()->size() == 0;
    if (m_list->isLoading())
        m_stack->setCurrentWidget(m_loading);
    // A failed later page keeps the rows on screen, unless the list says otherwise; its footer
    // offers the retry.
    else if (m_list->hasNetError() && (empty || m_list->failureShowsError()))
        m_stack->setCurrentWidget(m_error);
    else if (empty && !m_emptyInList)
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_container);
    m_container->container()->setRefreshEnabled(!empty || m_emptyRefreshable);
    placeEmpty();
}

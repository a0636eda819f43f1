#include "lists/paged_list_widget.h"

#include "lists/card_delegate.h"
#include "lists/easy_pull_refresh.h"
#include "lists/paged_list.h"
#include "lists/refresh_list_view.h"
#include "overlays/load_status.h"
#include "theme/screen_scaler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <utility>

PagedListWidget::PagedListWidget(PagedList* list,
                                 const std::function<CardDelegate*(RefreshListView*)>& makeDelegate,
                                 Options options, QWidget* parent)
    : QWidget(parent), m_list(list), m_options(options) {
    m_view = new RefreshListView;
    m_view->setModel(list->model());
    m_view->setBackground(m_options.background);
    if (CardDelegate* delegate = makeDelegate ? makeDelegate(m_view) : nullptr) {
        m_view->setItemDelegate(delegate);
        m_view->setUniformItemSizes(delegate->uniformHeights());
        delegate->prepareView(m_view);
    }
    EasyPullRefresh::Options pull;
    if (options.refresh)
        pull.onRefresh = options.onRefresh ? options.onRefresh : list->refreshAction();
    if (options.loadMore)
        pull.onLoad = list->loadAction();
    m_container = new EasyPullRefresh(m_view, std::move(pull));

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
    for (QWidget* w : {m_loading, static_cast<QWidget*>(m_container)})
        m_stack->addWidget(w);
    const auto inList = [this](QWidget* placeholder, bool in) {
        if (!in) {
            m_stack->addWidget(placeholder);
            return;
        }
        placeholder->setParent(m_view->viewport());
        placeholder->hide();
    };
    inList(m_error, m_options.errorInList);
    inList(m_empty, emptyInList());
    if (m_options.errorInList || emptyInList())
        connect(m_view, &RefreshListView::contentMoved, this, &PagedListWidget::placeEmpty);
    connect(list, &PagedList::changed, this, &PagedListWidget::showState);
    // The list view takes every press, so that a tap on a blank part of the content no longer
    // reaches the widgets around it: it is told from here.
    m_view->viewport()->installEventFilter(this);
    // Cards are drawn in design units: at a new scale every row is measured again, once the
    // screen around the list (a header, the list's own width) has followed, and the row at the
    // top stays at the top.
    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_list->model()->forgetHeights();
                m_view->remeasure();
                placeEmpty();
            },
            Qt::QueuedConnection);
    });
    showState();
}

bool PagedListWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    const auto blankAt = [this](QMouseEvent* e) {
        return e->button() == Qt::LeftButton && !m_view->indexAt(e->position().toPoint()).isValid();
    };
    if (event->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        m_blankPressed = blankAt(e);
        m_pressedAt = e->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool tap = (e->position().toPoint() - m_pressedAt).manhattanLength() <
                         QApplication::startDragDistance();
        if (std::exchange(m_blankPressed, false) && blankAt(e) && tap)
            emit blankTapped();
    }
    return false;
}

void PagedListWidget::setHeader(QWidget* header) {
    m_header = header;
    if (!header) {
        for (QWidget* placeholder : {m_empty, m_error})
            if (placeholder->parentWidget() == m_view->headerWidget())
                placeholder->setParent(m_view->viewport());
        m_view->setHeaderWidget(nullptr);
        placeEmpty();
        return;
    }
    // The header and, under it, the placeholder of an empty or failed list: the list's height
    // takes the placeholder in, so that it can be scrolled to under a header taller than the
    // view.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    m_view->setHeaderWidget(box);
    placeEmpty();
}

QWidget* PagedListWidget::header() const {
    return m_view->headerWidget() ? m_header.data() : nullptr;
}

bool PagedListWidget::emptyShown() const {
    return m_options.emptyPlaceholder && !m_list->isLoading() && m_list->model()->size() == 0 &&
           !m_list->hasNetError();
}

bool PagedListWidget::errorShown() const {
    return m_list->hasNetError() && (m_list->model()->size() == 0 || m_list->failureShowsError());
}

void PagedListWidget::placeEmpty() {
    const int top = m_view->headerExtent() - m_view->verticalScrollBar()->value();
    const QRect below(0, top, m_view->viewport()->width(),
                      std::max(0, m_view->viewport()->height() - top));
    QWidget* box = m_view->headerWidget();
    for (auto [placeholder, in, show] :
         {std::tuple{m_empty, emptyInList(), emptyShown()},
          std::tuple{m_error, m_options.errorInList, errorShown()}}) {
        if (!in)
            continue;
        if (box) {
            if (placeholder->parentWidget() != box)
                box->layout()->addWidget(placeholder);
            placeholder->setVisible(show);
            continue;
        }
        placeholder->setVisible(show);
        if (show)
            placeholder->setGeometry(below);
    }
}

QWidget* PagedListWidget::current() const {
    if (emptyInList() && !m_empty->isHidden() && m_empty->parentWidget() != this)
        return m_empty;
    if (m_options.errorInList && !m_error->isHidden() && m_error->parentWidget() != this)
        return m_error;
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
    // A failed later page keeps the rows on screen, unless the list says otherwise; its footer
    // offers the retry.
    else if (errorShown() && !m_options.errorInList)
        m_stack->setCurrentWidget(m_error);
    else if (emptyShown() && !emptyInList())
        m_stack->setCurrentWidget(m_empty);
    else
        m_stack->setCurrentWidget(m_container);
    // An empty list under its header is refreshed by a pull only where it says so.
    m_container->container()->setRefreshEnabled(m_list->model()->size() > 0 ||
                                                m_options.emptyRefreshable);
    placeEmpty();
}

#include "page/base_widget_state.h"

#include "page/app_route_observer.h"
#include "page/base_widget.h"
#include "page/page_header.h"
#include "page/split_view.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

SplitView* containingSplitView(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<SplitView*>(const_cast<QWidget*>(w)))
            return view;
    }
    return nullptr;
}

} // namespace

BaseWidgetState::BaseWidgetState() : m_barColor(QColor::fromRgba(StyleTheme::navColor)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(StyleTheme::bgColor));
    setPalette(palette);

    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* back = new QWidget;
    m_backLayer = new QVBoxLayout(back);
    m_backLayer->setContentsMargins(0, 0, 0, 0);
    m_backLayer->setSpacing(0);
    auto* front = new QWidget;
    m_frontLayer = new QVBoxLayout(front);
    m_frontLayer->setContentsMargins(0, 0, 0, 0);
    m_frontLayer->setSpacing(0);
    stack->addWidget(back);
    stack->addWidget(front);
    stack->setCurrentWidget(front);

    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] { setState(); });
}

BaseWidgetState::~BaseWidgetState() = default;

void BaseWidgetState::initState() {
    onCreate();
}

void BaseWidgetState::didChangeDependencies() {
    QWidget* route = m_widget;
    if (SplitView* view = containingSplitView(m_widget)) {
        if (QWidget* page = view->pageOf(m_widget))
            route = page;
    }
    AppRouteObserver::instance().subscribe(this, route);
}

void BaseWidgetState::didPush() {
    updateNav();
}

void BaseWidgetState::updateNav() {
    SplitView* view = containingSplitView(m_widget);
    if (!m_showNav && view && view->canPop(view->pageOf(m_widget))) {
        m_showNav = true;
        setState();
    }
}

void BaseWidgetState::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    AppRouteObserver::instance().unsubscribe(this);
    onDestroy();
}

void BaseWidgetState::setState(const std::function<void()>& change) {
    if (m_disposed)
        return;
    if (change)
        change();
    if (!m_widget)
        return;
    m_rebuild.request();
}

void BaseWidgetState::build() {
    m_rebuild.cancel();
    ++m_builds;
    QWidget* back = backGroundView();
    QWidget* bar = appbar();
    QWidget* body = pageBody();
    place(m_backLayer, m_back, back, 1);
    place(m_frontLayer, m_bar, bar, 0);
    place(m_frontLayer, m_body, body, 1);
}

void BaseWidgetState::place(QVBoxLayout* layer, QPointer<QWidget>& slot, QWidget* next,
                            int stretch) {
    if (slot == next)
        return;
    int index = layer->count();
    if (slot) {
        index = layer->indexOf(slot);
        layer->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    } else if (&slot == &m_bar) {
        index = 0;
    }
    slot = next;
    if (next) {
        layer->insertWidget(index, next, stretch);
        next->show();
    }
}

QWidget* BaseWidgetState::backGroundView() {
    return nullptr;
}

QWidget* BaseWidgetState::appbar() {
    if (!m_showNav)
        return nullptr;
    PageHeader* bar = templateBar();
    bar->setTitle(m_title);
    bar->setBackground(m_barColor);
    bar->setLineColor(m_lineColor);
    bar->setRight(m_rightW);
    return bar;
}

PageHeader* BaseWidgetState::templateBar() {
    if (!m_templateBar) {
        m_templateBar = new PageHeader;
        m_templateBar->setLeading(PageHeader::backArrow(27, 40, [this] { finish(); }));
    }
    m_templateBar->relayout();
    return m_templateBar;
}

void BaseWidgetState::setAppTitle(const AppTitleArgs& args) {
    m_title = args.title;
    m_lineColor = QColor::fromRgba(args.lineColor);
    if (m_rightW && m_rightW != args.rightW)
        m_rightW->deleteLater();
    m_rightW = args.rightW;
    // Owned by the page until a bar shows it, also when no bar ever does.
    if (m_rightW && !m_rightW->parent()) {
        m_rightW->setParent(this);
        m_rightW->hide();
    }
    m_barColor = Qt::transparent;
    setState();
}

void BaseWidgetState::finish() {
    // This page only, and only while it is a page of its pane: a second call, or one that comes
    // late, closes nothing else.
    SplitView* split = SplitView::of(this);
    if (QWidget* page = split ? split->pageOf(this) : nullptr)
        split->close(page);
}

/*
 * Carries a template page from its first build to its disposal. Hooks supply the views of a back
 * layer, a bar and a body, and build swaps only those that differ from the ones standing, then
 * lets render fill in the data. Changes go through setState, which only requests a build, so
 * several changes can share one. When the scale has changed, build first forgets the old body and
 * background, so that the hooks make new ones, and then carries scroll positions and focus over.
 */
#include "page/base_widget_state.h"

#include "page/app_route_observer.h"
#include "page/base_widget.h"
#include "page/page_header.h"
#include "page/split_view.h"
#include "theme/screen_scaler.h"
#include "theme/style_theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Sets `bar` to `target` once its range reaches it: a body made anew lays out over the next
// turns of the event loop. Given up after a second, so that it never fights the user's scroll.
void carryScroll(QScrollBar* bar, int target) {
    if (target <= 0)
        return;
    bar->setValue(target);
    // A scroll bar clamps the value to its range: a target of 300 with a maximum of 0 leaves 0,
    // and the wait below is needed.
    if (bar->value() == target)
        return;
    // Held through a shared pointer because the slot is copied before connect returns the handle
    // it must disconnect; the timer shares it too.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(bar, &QScrollBar::rangeChanged, bar,
                                   [bar, target, connection](int, int max) {
                                       // With a target of 300, a range growing to 120 gives 120
                                       // and keeps waiting; once it grows to 500 the value becomes
                                       // 300 and the waiting ends.
                                       bar->setValue(std::min(target, max));
                                       if (bar->value() == target)
                                           QObject::disconnect(*connection);
                                   });
    QTimer::singleShot(1000, bar, [connection] { QObject::disconnect(*connection); });
}

// The scroll positions of a body about to be made anew. The new body is built the same way, so
// its scroll areas come in the same order; those the page kept and placed again keep their own.
class ScrollMemory {
public:
    // A null body leaves the memory empty and makes carryTo return at once; build passes null when
    // the scale is unchanged.
    explicit ScrollMemory(QWidget* body) : m_body(body) {
        if (!body)
            return;
        for (QAbstractScrollArea* area : body->findChildren<QAbstractScrollArea*>())
            m_areas.push_back(
                {area, area->verticalScrollBar()->value(), area->horizontalScrollBar()->value()});
    }

    void carryTo(QWidget* next, double ratio) const {
        if (!m_body || !next || next == m_body)
            return;
        // Areas that the page moved into the new body are no longer under the old one, so only
        // those left behind are paired with new areas.
        std::vector<const Entry*> dropped;
        for (const Entry& entry : m_areas)
            if (entry.area && m_body->isAncestorOf(entry.area))
                dropped.push_back(&entry);
        size_t i = 0;
        for (QAbstractScrollArea* area : next->findChildren<QAbstractScrollArea*>()) {
            if (kept(area))
                continue;
            if (i >= dropped.size())
                return;
            const Entry& old = *dropped[i++];
            // Pairs are matched by order alone, so the first one that differs in class or object
            // name ends the carrying: the later ones could be shifted as well.
            if (qstrcmp(old.area->metaObject()->className(), area->metaObject()->className()) ||
                old.area->objectName() != area->objectName())
                return;
            // Positions are in pixels and grow with the scale: 300 at factor 1.0 becomes 450 at
            // factor 1.5.
            carryScroll(area->verticalScrollBar(), int(std::lround(old.vertical * ratio)));
            carryScroll(area->horizontalScrollBar(), int(std::lround(old.horizontal * ratio)));
        }
    }

private:
    struct Entry {
        QPointer<QAbstractScrollArea> area;
        int vertical;
        int horizontal;
    };

    bool kept(const QAbstractScrollArea* area) const {
        for (const Entry& entry : m_areas)
            if (entry.area == area)
                return true;
        return false;
    }

    QPointer<QWidget> m_body;
    std::vector<Entry> m_areas;
};

// The keyboard focus in a body about to be made anew: a widget the page keeps (a list, a field)
// keeps it, else the field of the same name in the new body takes it, with the caret where it
// was.
class FocusMemory {
public:
    explicit FocusMemory(QWidget* body) {
        QWidget* focus = QApplication::focusWidget();
        // Focus outside the body leaves the pointer null and the name empty, so carryTo then moves
        // nothing.
        if (!body || !focus || !body->isAncestorOf(focus))
            return;
        m_focus = focus;
        m_name = focus->objectName();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            m_caret = line->cursorPosition();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
            m_caret = text->textCursor().position();
    }

    void carryTo(QWidget* next) const {
        if (!next)
            return;
        // A widget the page kept keeps the focus itself.
        if (m_focus && next->isAncestorOf(m_focus)) {
            // Moving a widget to another parent can take the focus from it, so it is set again.
            m_focus->setFocus();
            return;
        }
        if (m_name.isEmpty())
            return;
        auto* field = next->findChild<QWidget*>(m_name);
        if (!field)
            return;
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->setCursorPosition(m_caret);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(field)) {
            QTextCursor cursor = text->textCursor();
            // The character count includes the closing paragraph mark: "abc" counts 4, and its
            // last caret position is 3. A larger position would be out of range.
            cursor.setPosition(std::min(m_caret, text->document()->characterCount() - 1));
            text->setTextCursor(cursor);
        }
    }

private:
    QPointer<QWidget> m_focus;
    QString m_name;
    int m_caret = 0;
};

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
    // Both layers stay visible at once, and the current one is raised, so the front has to be made
    // current for the bar and body to lie over the background.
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
    auto* bodyArea = new QWidget;
    // The body area takes all spare height; a bar is later inserted above it with stretch 0 and
    // keeps its own height.
    m_frontLayer->addWidget(bodyArea, 1);
    m_status = new StatusStack(bodyArea);

    connect(&ScreenScaler::instance(), &ScreenScaler::changed, this, [this] {
        // Only marks the change; the next build compares the factors and decides whether the body
        // really has to be made anew.
        m_rescale = true;
        setState();
    });
}

BaseWidgetState::~BaseWidgetState() = default;

void BaseWidgetState::initState() {
    onCreate();
}

// The route is the pane's page that holds this widget, or the widget itself outside a split view.
// Subscribing calls didPush at once, so the bar is already decided when mount goes on to the first
// build.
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
    // The flag is never turned off again, so a bar once shown stays even if the pages below go
    // away.
    if (!m_showNav && view && view->canPop(view->pageOf(m_widget))) {
        m_showNav = true;
        setState();
    }
}

void BaseWidgetState::dispose() {
    if (m_disposed)
        return;
    // Set before onDestroy, so that a setState made there neither runs its change nor asks for a
    // build.
    m_disposed = true;
    AppRouteObserver::instance().unsubscribe(this);
    onDestroy();
}

// The change runs immediately, only the build waits. Before the state is attached to its page the
// change still counts, and the first build picks it up.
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
    // This build already covers whatever was requested so far, such as a setState in onCreate
    // during mount.
    m_rebuild.cancel();
    ++m_builds;
    const double factor = ScreenScaler::instance().factor();
    // The exchange comes first in the condition, so the mark is cleared even when there is no body
    // or the factor has come back to its old value.
    const bool rescale = std::exchange(m_rescale, false) && m_body && factor != m_bodyFactor;
    // Both memories must be taken before the hooks run, while kept widgets still stand in the old
    // body and the focus has not moved.
    const ScrollMemory scrolls(rescale ? m_body.data() : nullptr);
    const FocusMemory focus(rescale ? m_body.data() : nullptr);
    const double ratio = m_bodyFactor > 0 ? factor / m_bodyFactor : 1.0;
    QPointer<QWidget> droppedBack;
    if (rescale) {
        // Clearing both pointers makes builtBody and builtBackground return null, which tells the
        // hooks to build anew. The old background is held aside, since place can no longer find it
        // through its slot.
        droppedBack = std::exchange(m_back, nullptr);
        m_body = nullptr;
    }
    QWidget* back = backGroundView();
    QWidget* bar = appbar();
    QWidget* body = pageBody();
    if (droppedBack && droppedBack == back) {
        // A page that keeps its background across scales.
        m_back = back;
    } else if (droppedBack) {
        m_backLayer->removeWidget(droppedBack);
        droppedBack->hide();
        droppedBack->deleteLater();
    }
    place(m_backLayer, m_back, back, 1);
    place(m_frontLayer, m_bar, bar, 0);
    QWidget* old = m_body;
    placeBody(body);
    // The factor belongs to the body, not to the build: a build that keeps its body keeps the
    // factor it was made at, from which the next ratio is worked out.
    if (body != old || rescale)
        m_bodyFactor = factor;
    render();
    // Carried only after render, because scroll ranges and caret positions depend on the data it
    // fills in.
    if (rescale) {
        scrolls.carryTo(body, ratio);
        focus.carryTo(body);
    }
}

void BaseWidgetState::placeBody(QWidget* body) {
    m_body = body;
    m_status->setContent(body);
}

void BaseWidgetState::place(QVBoxLayout* layer, QPointer<QWidget>& slot, QWidget* next,
                            int stretch) {
    if (slot == next)
        return;
    // A replacement takes the index of the view before it. A first bar goes to 0, above the body
    // area; any other first view goes to the end.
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
    // The same bar is handed out at every build, so place keeps it and only its contents are set
    // again.
    PageHeader* bar = templateBar();
    bar->setTitle(m_title);
    bar->setBackground(m_barColor);
    bar->setLineColor(m_lineColor);
    bar->setRight(m_rightW);
    return bar;
}

PageHeader* BaseWidgetState::templateBar() {
    // Null on first use, and again once a bar that was replaced has been deleted.
    if (!m_templateBar) {
        m_templateBar = new PageHeader;
        m_templateBar->setLeading(PageHeader::backArrow(27, 40, [this] { finish(); }));
    }
    // The bar outlives scale changes, so its sizes are read again here.
    m_templateBar->relayout();
    return m_templateBar;
}

void BaseWidgetState::setAppTitle(const AppTitleArgs& args) {
    m_title = args.title;
    m_lineColor = QColor::fromRgba(args.lineColor);
    // A right view that is passed in again must survive; only a different one is deleted.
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
    // The lookup may fall back to a split view that does not hold this page; pageOf then returns
    // null and nothing is closed.
    if (QWidget* page = split ? split->pageOf(this) : nullptr)
        split->close(page);
}

/*
 * Shows a stack of pages beside a main page, or in place of it when the window is narrow. Index 0
 * is the bottom page, which pop and close never remove, and the last index is the page on show.
 * Changes to the stack end in a new layout and the pagesChanged signal. Removed pages are deleted
 * later, so a page may close itself from its own handler.
 */
#include "page/split_view.h"

#include "overlays/alert_overlay.h"
#include "overlays/overlay_layer.h"
#include "page/base_widget.h"
#include "page/base_widget_state.h"
#include "widgets/tap_rule.h"

#include <QApplication>
#include <QMouseEvent>
#include <QShortcut>
#include <QStackedWidget>

#include <cmath>

SplitView::SplitView(QWidget* parent) : QWidget(parent) {
    m_pane = new QStackedWidget(this);
    // Not the platform's whole back binding: on Windows it holds Backspace.
    for (const QKeySequence& key :
         {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(key, this);
        // Works wherever the keyboard focus is in the window, not only inside this view.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &SplitView::back);
    }
    // A mouse press goes to the innermost widget, so the back button can only be caught for all
    // children by watching the whole application.
    qApp->installEventFilter(this);
}

SplitView* SplitView::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<SplitView*>(const_cast<QWidget*>(w)))
            return view;
    }
    if (!context)
        return nullptr;
    // A context outside any split view, such as a dialog's content, gets the last visible one in
    // its window, or the last one found if none is visible.
    const QList<SplitView*> views = context->window()->findChildren<SplitView*>();
    for (auto it = views.crbegin(); it != views.crend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return views.isEmpty() ? nullptr : views.last();
}

void SplitView::setMainPage(QWidget* page) {
    if (m_main == page)
        return;
    if (m_main) {
        m_main->hide();
        m_main->deleteLater();
    }
    m_main = page;
    if (m_main) {
        m_main->setParent(this);
        m_main->show();
    }
    applyLayout();
}

void SplitView::setChildWidth(double width) {
    m_childWidth = width;
    applyLayout();
}

void SplitView::setBreakpoint(double width) {
    m_breakpoint = width;
    applyLayout();
}

void SplitView::push(QWidget* page) {
    if (!page)
        return;
    TapRule::endGesture();
    // The page must be in the pane before it is mounted: its state looks up its parents and its
    // index to decide whether to show a bar. The explicit mount serves a page that gets no show
    // event, and does nothing if showing it has mounted it already.
    m_pane->addWidget(page);
    showTop();
    if (auto* template_ = qobject_cast<BaseWidget*>(page))
        template_->mount();
    emit pagesChanged();
}

void SplitView::pop() {
    if (m_pane->count() > 1)
        remove(m_pane->widget(m_pane->count() - 1));
}

bool SplitView::close(QWidget* page) {
    const int index = page ? m_pane->indexOf(page) : -1;
    // Index -1 is a page not in this pane, or one already closed; 0 is the bottom page. Both are
    // refused.
    if (index <= 0)
        return false;
    remove(page);
    return true;
}

void SplitView::setSecondary(QWidget* page) {
    while (m_pane->count() > 0) {
        QWidget* old = m_pane->widget(m_pane->count() - 1);
        m_pane->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    push(page);
}

void SplitView::setBottom(QWidget* page) {
    if (!page)
        return;
    if (m_pane->count() == 0) {
        push(page);
        return;
    }
    // The new page goes beneath the others, and the page on show stays current. Being covered, the
    // new one gets no show event and is mounted by hand.
    QWidget* top = topPage();
    m_pane->insertWidget(0, page);
    m_pane->setCurrentWidget(top);
    if (auto* template_ = qobject_cast<BaseWidget*>(page))
        template_->mount();
    // The pages that were at the bottom can be closed now: they get their back arrow.
    for (int i = 1; i < m_pane->count(); ++i) {
        if (auto* above = qobject_cast<BaseWidget*>(m_pane->widget(i)); above && above->state())
            above->state()->updateNav();
    }
    applyLayout();
    emit pagesChanged();
}

// Does nothing while a modal overlay or pop-up covers this window, so that a page is not closed
// beneath it. An overlay on another window does not hold it back.
void SplitView::back() {
    QWidget* host = OverlayLayer::instance().host();
    if (host == window() &&
        (OverlayLayer::instance().hasModal() || !AlertOverlay::openOn(host).isEmpty()))
        return;
    // A pop-up stands over the split view's own window too when the layer covers another one.
    if (!AlertOverlay::openOn(window()).isEmpty())
        return;
    pop();
}

int SplitView::pageCount() const {
    return m_pane->count();
}

QWidget* SplitView::page(int index) const {
    return m_pane->widget(index);
}

QWidget* SplitView::topPage() const {
    return m_pane->count() > 0 ? m_pane->widget(m_pane->count() - 1) : nullptr;
}

// Climbs to the pane's direct child: a label inside a page yields that page.
QWidget* SplitView::pageOf(const QWidget* context) const {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        // A removed page remains a child of the pane until it is deleted, so being its child is
        // not enough; the index check rules out pages already closed.
        if (w->parentWidget() == m_pane)
            return m_pane->indexOf(const_cast<QWidget*>(w)) >= 0 ? const_cast<QWidget*>(w)
                                                                 : nullptr;
        if (w == this)
            return nullptr;
    }
    return nullptr;
}

bool SplitView::canPop(const QWidget* page) const {
    return page && m_pane->indexOf(const_cast<QWidget*>(page)) > 0;
}

void SplitView::remove(QWidget* page) {
    TapRule::endGesture();
    m_pane->removeWidget(page);
    page->hide();
    // The page may be closing itself from one of its own handlers.
    page->deleteLater();
    showTop();
    emit pagesChanged();
}

void SplitView::showTop() {
    if (m_pane->count() > 0)
        m_pane->setCurrentIndex(m_pane->count() - 1);
    applyLayout();
}

void SplitView::applyLayout() {
    const int childWidth = m_main ? int(std::lround(m_childWidth)) : 0;
    // A breakpoint of 0 or less keeps the two side by side at any width.
    const bool row = m_breakpoint <= 0 || width() >= m_breakpoint;
    if (m_main) {
        // With a child width of 300 and a breakpoint of 700, a view 1000 wide gives the main page
        // 300 and the pane 700. At 600 the main page fills the view while the pane is empty, and
        // is hidden once a page is pushed.
        const bool showMain = row || m_pane->count() == 0;
        m_main->setVisible(showMain);
        m_main->setGeometry(0, 0, row ? childWidth : width(), height());
    }
    const int left = (row && m_main) ? childWidth : 0;
    // The view can be narrower than the main page, so the width is kept from going negative.
    m_pane->setGeometry(left, 0, std::max(0, width() - left), height());
    m_pane->setVisible(row || m_pane->count() > 0);
}

void SplitView::resizeEvent(QResizeEvent*) {
    applyLayout();
}

bool SplitView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
        auto* target = qobject_cast<QWidget*>(watched);
        // Presses elsewhere pass through untouched. One inside this view is consumed, so it goes
        // back only once and does not reach the widget below.
        if (target && (target == this || isAncestorOf(target))) {
            back();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Switches a host widget between its content and placeholder views held in one stacked layout. A
 * status change goes through view, which has make build a missing placeholder and then keeps it
 * for later showings. Taps on the standard error view reach the stored retry action through two
 * flags that setStatus also consults.
 */
#include "overlays/status_stack.h"

#include "overlays/load_status.h"

#include <QStackedLayout>
#include <QWidget>

namespace {

// Loading, Error and Empty give 0, 1 and 2, the indexes of the three-slot arrays; Content gives 3,
// past their end, so callers rule it out first.
int slotOf(StatusStack::Status status) {
    return int(status);
}

} // namespace

StatusStack::StatusStack(QWidget* host) : StatusStack(host, Options{}) {}

StatusStack::StatusStack(QWidget* host, Options options)
    : QObject(host), m_host(host), m_options(std::move(options)) {
    m_stack = new QStackedLayout(host);
    m_stack->setContentsMargins(0, 0, 0, 0);
}

void StatusStack::setContent(QWidget* content) {
    if (content == m_content)
        return;
    if (QWidget* old = m_content) {
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_content = content;
    if (content)
        m_stack->addWidget(content);
    if (m_status == Status::Content && content)
        m_stack->setCurrentWidget(content);
}

void StatusStack::setRetry(std::function<void()> retry) {
    m_retry = std::move(retry);
}

void StatusStack::setFactory(Status status, ViewFactory factory) {
    if (status == Status::Content)
        return;
    const int slot = slotOf(status);
    m_factories[size_t(slot)] = std::move(factory);
    if (QWidget* old = m_views[size_t(slot)]) {
        // Cleared by hand because deleteLater leaves the old view alive for now; otherwise view
        // below would find the slot filled and return the old one.
        m_views[size_t(slot)] = nullptr;
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    if (m_status == status)
        m_stack->setCurrentWidget(view(status));
}

QWidget* StatusStack::make(Status status) {
    if (const ViewFactory& factory = m_factories[size_t(slotOf(status))])
        return factory();
    switch (status) {
    case Status::Loading:
        return LoadStatus::showLoading(m_options.loadingSpinner, m_options.loadingText);
    case Status::Error:
        // Looked up at the tap, so that a retry set later is the one that runs.
        return LoadStatus::netErrorWork(
            [self = QPointer<StatusStack>(this)] {
                if (self)
                    self->retryTapped();
            },
            m_options.errorText);
    case Status::Empty:
        return LoadStatus::noData(m_options.emptyText);
    case Status::Content:
        break;
    }
    return nullptr;
}

QWidget* StatusStack::view(Status status) {
    if (status == Status::Content)
        return m_content;
    QPointer<QWidget>& slot = m_views[size_t(slotOf(status))];
    // The slot is also null when its view was deleted elsewhere, in which case a new one is made.
    if (!slot) {
        slot = make(status);
        if (slot)
            m_stack->addWidget(slot);
    }
    return slot;
}

QWidget* StatusStack::current() const {
    if (m_status == Status::Content)
        return m_content;
    return m_views[size_t(slotOf(m_status))];
}

void StatusStack::retryTapped() {
    if (!m_retry || m_retrying)
        return;
    m_retrying = true;
    // A setStatus(Loading) made inside m_retry finds this true and leaves m_retrying set, so more
    // taps are ignored; a setStatus(Error) after m_retry has returned clears it.
    m_inRetry = true;
    // The retry may close the screen and this stack with it.
    QPointer<StatusStack> self(this);
    m_retry();
    if (self)
        m_inRetry = false;
}

void StatusStack::setStatus(Status status) {
    // The screen says where it stands: the retry's load has answered (what the retry itself
    // says, a loading view, is said while its load is still on its way).
    if (!m_inRetry)
        m_retrying = false;
    const bool changed = status != m_status;
    m_status = status;
    // Content with no widget set yet gives null and leaves the stack as it is; setContent brings
    // the widget forward later, since m_status already says Content.
    if (QWidget* shown = view(status))
        m_stack->setCurrentWidget(shown);
    if (changed)
        emit statusChanged(status);
}

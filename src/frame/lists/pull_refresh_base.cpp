#include "lists/pull_refresh_base.h"

#include "lists/refresh_list_view.h"
#include "widgets/tap_rule.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Movement before a press becomes a pull rather than a click.
constexpr double kDragSlop = 4;
// The list follows the pointer at this share of its movement.
constexpr double kDragFriction = 0.6;
// A notch of the wheel (120 units) pulls 35 pixels, so two notches past the top arm a refresh.
constexpr double kWheelPullPerUnit = 35.0 / 120.0;
constexpr double kWheelPullPerPixel = 0.5;
// The wheel has been let go once it has been still this long.
constexpr int kWheelReleaseMs = 250;
constexpr int kSettleMs = 200;

} // namespace

PullRefreshBase::PullRefreshBase(QAbstractScrollArea* content, RefreshAction onRefresh,
                                 LoadAction onLoad, Settings settings, QWidget* parent)
    : QWidget(parent), m_content(content), m_rows(qobject_cast<RefreshListView*>(content)),
      m_onRefresh(std::move(onRefresh)), m_onLoad(std::move(onLoad)), m_settings(settings) {
    m_content->setParent(this);
    m_content->viewport()->installEventFilter(this);
    m_content->show();

    m_settle.setDuration(kSettleMs);
    m_settle.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_settle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toInt()); });
    m_wheelRelease.setSingleShot(true);
    m_wheelRelease.setInterval(kWheelReleaseMs);
    connect(&m_wheelRelease, &QTimer::timeout, this, &PullRefreshBase::release);
    m_closeHeader.setSingleShot(true);
    connect(&m_closeHeader, &QTimer::timeout, this, [this] {
        animateOffset(0);
        setHeader(PullState::Idle);
    });

    QScrollBar* bar = m_content->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &PullRefreshBase::maybeLoad);
    // Queued: the range changes in the middle of a layout, and the rows settle first.
    connect(bar, &QScrollBar::rangeChanged, this, &PullRefreshBase::maybeLoad,
            Qt::QueuedConnection);
    if (m_rows)
        connect(m_rows, &RefreshListView::contentMoved, this, &PullRefreshBase::placeFooter);
}

void PullRefreshBase::setIndicators(PullIndicator* header, PullIndicator* footer) {
    m_header = hasHeader() ? header : nullptr;
    m_footer = hasFooter() ? footer : nullptr;
    if (header && !m_header)
        delete header;
    if (footer && !m_footer)
        delete footer;
    if (m_header) {
        m_header->setParent(this);
        m_header->hide();
    }
    if (m_footer) {
        m_footer->setParent(m_rows ? m_rows->viewport() : static_cast<QWidget*>(this));
        // A tap on the footer in its failure state asks for the page again.
        m_footer->installEventFilter(this);
        if (m_rows)
            m_rows->setFooterExtent(m_settings.footerExtent);
    }
    layoutChildren();
}

PullState PullRefreshBase::headerState() const {
    return m_header ? m_header->state() : PullState::Idle;
}

PullState PullRefreshBase::footerState() const {
    return m_footer ? m_footer->state() : PullState::Idle;
}

void PullRefreshBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void PullRefreshBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(this, &PullRefreshBase::maybeLoad, Qt::QueuedConnection);
}

void PullRefreshBase::layoutChildren() {
    // The list follows the pull: it moves down by the offset and the header fills the gap.
    m_content->setGeometry(0, m_offset, width(), height());
    if (m_header) {
        m_header->setGeometry(0, m_offset - m_settings.headerExtent, width(),
                              m_settings.headerExtent);
        m_header->setVisible(m_offset > 0);
        m_header->raise();
    }
    placeFooter();
}

void PullRefreshBase::placeFooter() {
    if (!m_footer)
        return;
    if (m_rows) {
        const int rows = m_rows->model() ? m_rows->model()->rowCount(m_rows->rootIndex()) : 0;
        m_footer->setGeometry(0, m_rows->contentBottom(), m_rows->viewport()->width(),
                              m_settings.footerExtent);
        m_footer->setVisible(rows > 0 || footerState() != PullState::Idle);
        return;
    }
    // Over a scroll view of its own the footer stands over the bottom of the viewport, while it
    // has something to say and the view is at its end.
    m_footer->setGeometry(0, height() - m_settings.footerExtent, width(), m_settings.footerExtent);
    const PullState s = footerState();
    m_footer->setVisible(s == PullState::Running ||
                         ((s == PullState::NoMore || s == PullState::Succeeded) && nearEnd()));
    m_footer->raise();
}

void PullRefreshBase::setOffset(int offset) {
    offset = std::max(0, offset);
    if (offset == m_offset)
        return;
    m_offset = offset;
    layoutChildren();
}

void PullRefreshBase::animateOffset(int to) {
    m_settle.stop();
    if (to == m_offset)
        return;
    m_settle.setStartValue(m_offset);
    m_settle.setEndValue(to);
    m_settle.start();
}

void PullRefreshBase::setHeader(PullState state) {
    if (!m_header || m_header->state() == state)
        return;
    m_header->setState(state);
    emit headerStateChanged(state);
}

void PullRefreshBase::setFooter(PullState state) {
    if (!m_footer || m_footer->state() == state)
        return;
    m_footer->setState(state);
    // Only the failed footer takes clicks (its tap asks again); otherwise they go to the rows.
    m_footer->setAttribute(Qt::WA_TransparentForMouseEvents, state != PullState::Failed);
    if (state == PullState::Failed)
        m_footer->setCursor(Qt::PointingHandCursor);
    else
        m_footer->unsetCursor();
    placeFooter();
    emit footerStateChanged(state);
}

bool PullRefreshBase::atTop() const {
    const QScrollBar* bar = m_content->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

bool PullRefreshBase::atBottom() const {
    const QScrollBar* bar = m_content->verticalScrollBar();
    return bar->value() >= bar->maximum();
}

bool PullRefreshBase::nearEnd() const {
    if (m_rows)
        return m_rows->contentBottom() - m_rows->viewport()->height() <= m_settings.loadDistance;
    const QScrollBar* bar = m_content->verticalScrollBar();
    return bar->maximum() - bar->value() <= m_settings.loadDistance;
}

void PullRefreshBase::updatePull() {
    const PullState s = headerState();
    if (s == PullState::Running || s == PullState::Succeeded || s == PullState::Failed)
        return;
    if (m_offset >= m_settings.triggerOffset)
        setHeader(PullState::Armed);
    else if (m_offset > 0)
        setHeader(PullState::Pulling);
    else
        setHeader(PullState::Idle);
}

void PullRefreshBase::release() {
    const PullState s = headerState();
    if (s == PullState::Running || s == PullState::Succeeded || s == PullState::Failed)
        return;
    if (s == PullState::Armed) {
        startRefresh();
        return;
    }
    animateOffset(0);
    setHeader(PullState::Idle);
}

void PullRefreshBase::callRefresh() {
    if (!hasHeader())
        return;
    const PullState s = headerState();
    if (s == PullState::Running)
        return;
    m_closeHeader.stop();
    startRefresh();
}

void PullRefreshBase::startRefresh() {
    setHeader(PullState::Running);
    animateOffset(m_settings.headerExtent);
    const quint64 run = ++m_refreshRun;
    QPointer<PullRefreshBase> self(this);
    m_onRefresh([self, run](bool ok) {
        // Applied only while the container still exists, and only for the latest refresh.
        if (self && self->m_refreshRun == run)
            self->refreshFinished(ok);
    });
}

void PullRefreshBase::refreshFinished(bool ok) {
    if (headerState() != PullState::Running)
        return;
    setHeader(ok ? PullState::Succeeded : PullState::Failed);
    // A failed refresh leaves the rows, and with them where their paging stood.
    if (ok)
        resetFooter();
    m_closeHeader.start(m_settings.headerHoldMs);
}

void PullRefreshBase::resetFooter() {
    const PullState s = footerState();
    if (s == PullState::NoMore || s == PullState::Failed) {
        setFooter(PullState::Idle);
        QMetaObject::invokeMethod(this, &PullRefreshBase::maybeLoad, Qt::QueuedConnection);
    }
}

void PullRefreshBase::retryLoad() {
    if (footerState() != PullState::Failed || headerState() == PullState::Running)
        return;
    startLoad();
}

void PullRefreshBase::holdClicksAfterTap() {
    TapRule::endGesture();
}

void PullRefreshBase::maybeLoad() {
    placeFooter();
    if (!m_footer || !isVisible())
        return;
    const PullState s = footerState();
    // After a failure the page is asked again on a tap or a pull past the end, not by every
    // scroll near the end.
    if (s == PullState::Running || s == PullState::NoMore || s == PullState::Failed ||
        headerState() == PullState::Running)
        return;
    // An empty list has no next page to come near: it shows its placeholder and waits for a
    // pull.
    if (m_rows && (!m_rows->model() || m_rows->model()->rowCount(m_rows->rootIndex()) == 0))
        return;
    if (nearEnd())
        startLoad();
}

void PullRefreshBase::startLoad() {
    setFooter(PullState::Running);
    QPointer<PullRefreshBase> self(this);
    m_onLoad([self](LoadResult result) {
        if (self && self->footerState() == PullState::Running)
            self->loadFinished(result);
    });
}

void PullRefreshBase::loadFinished(LoadResult result) {
    if (result == LoadResult::End) {
        setFooter(PullState::NoMore);
        return;
    }
    if (result == LoadResult::Failed) {
        setFooter(PullState::Failed);
        return;
    }
    setFooter(PullState::Succeeded);
    QPointer<PullRefreshBase> self(this);
    QTimer::singleShot(m_settings.footerHoldMs, this, [self] {
        if (self && self->footerState() == PullState::Succeeded)
            self->setFooter(PullState::Idle);
    });
}

bool PullRefreshBase::wheel(QEvent* event) {
    auto* e = static_cast<QWheelEvent*>(event);
    const int turn = e->pixelDelta().isNull() ? e->angleDelta().y() : e->pixelDelta().y();
    // One gesture of the wheel at the end asks a failed page once, as a tap on the footer does:
    // a gesture ends where the wheel rests, or where a touchpad says it begins anew.
    const bool newGesture = !m_wheelGesture.isValid() ||
                            m_wheelGesture.elapsed() >= kWheelReleaseMs ||
                            e->phase() == Qt::ScrollBegin;
    m_wheelGesture.start();
    if (newGesture)
        m_wheelRetried = false;
    if (turn < 0 && !m_wheelRetried && footerState() == PullState::Failed && atBottom()) {
        retryLoad();
        m_wheelRetried = footerState() == PullState::Running;
    }
    if (!hasHeader() || !m_refreshEnabled)
        return false;
    const PullState s = headerState();
    if (s == PullState::Running || s == PullState::Succeeded || s == PullState::Failed)
        return false;
    double delta = 0;
    if (!e->pixelDelta().isNull())
        delta = e->pixelDelta().y() * kWheelPullPerPixel;
    else
        delta = e->angleDelta().y() * kWheelPullPerUnit;
    if (delta == 0)
        return false;
    // Turning up at the top pulls; turning down while pulled gives the pull back first.
    if (m_offset == 0 && !(delta > 0 && atTop()))
        return false;
    m_settle.stop();
    setOffset(int(std::lround(m_offset + delta)));
    updatePull();
    m_wheelRelease.start();
    return true;
}

bool PullRefreshBase::eventFilter(QObject* watched, QEvent* event) {
    if (m_footer && watched == m_footer) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            footerState() == PullState::Failed) {
            holdClicksAfterTap();
            retryLoad();
            return true;
        }
        return false;
    }
    if (watched != m_content->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        return wheel(event);
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_dragging = false;
            // Global: the viewport itself moves with the pull.
            m_dragFrom = e->globalPosition().y();
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_pressed || !(e->buttons() & Qt::LeftButton) || !hasHeader() || !m_refreshEnabled)
            return false;
        const PullState s = headerState();
        if (s == PullState::Running || s == PullState::Succeeded || s == PullState::Failed)
            return false;
        const double y = e->globalPosition().y();
        if (!m_dragging) {
            if (!atTop() || y - m_dragFrom <= kDragSlop)
                return false;
            m_dragging = true;
            m_dragFrom = y;
            m_dragStartOffset = m_offset;
            m_settle.stop();
        }
        setOffset(int(std::lround(m_dragStartOffset + (y - m_dragFrom) * kDragFriction)));
        updatePull();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        m_pressed = false;
        if (!m_dragging)
            return false;
        m_dragging = false;
        release();
        return true;
    }
    default:
        break;
    }
    return false;
}

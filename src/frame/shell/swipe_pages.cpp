/*
 * Moves a row of equal-width pages by shifting one strip widget that holds them all, with the
 * position kept as a fraction in page units. Jumps, slides, drags and wheel scrolling all end in
 * setPosition, which moves the strip, hides the pages out of view and emits the signal. Dragging
 * and touchpad scrolling stop a running slide first, so that two sources do not move the strip at
 * once, and then settle on the nearest page.
 */
#include "shell/swipe_pages.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A settle after a drag or a wheel takes the time of a title tap's slide.
constexpr int kSettleMs = 200;

} // namespace

SwipePages::SwipePages(const QList<QWidget*>& pages, QWidget* parent) : QWidget(parent) {
    m_strip = new QWidget(this);
    // Null entries are dropped and the later pages move up, so indices count only the pages kept.
    for (QWidget* page : pages) {
        if (!page)
            continue;
        page->setParent(m_strip);
        m_pages.append(page);
    }
    showPagesInView();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_slide.setEasingCurve(QEasingCurve::Linear);
    connect(&m_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPosition(value.toDouble()); });
}

QWidget* SwipePages::page(int index) const {
    return index >= 0 && index < m_pages.size() ? m_pages.at(index).data() : nullptr;
}

void SwipePages::jumpTo(int page) {
    m_slide.stop();
    setPosition(clamp(page));
}

void SwipePages::slideTo(int page, int ms) {
    m_slide.stop();
    m_slideTarget = int(clamp(page));
    // An animation is started only for a real distance and a positive duration; otherwise the
    // target is set directly.
    if (ms <= 0 || std::abs(m_position - m_slideTarget) < 1e-9) {
        setPosition(m_slideTarget);
        return;
    }
    m_slide.setDuration(ms);
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(double(m_slideTarget));
    m_slide.start();
}

bool SwipePages::sliding() const {
    return m_slide.state() == QAbstractAnimation::Running;
}

void SwipePages::finishSlide() {
    if (!sliding())
        return;
    // Stopping leaves the strip where the last step put it, so the target is set by hand.
    m_slide.stop();
    setPosition(m_slideTarget);
}

double SwipePages::clamp(double position) const {
    // With no pages the upper bound is 0 rather than -1, because std::clamp needs an upper bound
    // not below the lower one.
    return std::clamp(position, 0.0, double(std::max(0, count() - 1)));
}

void SwipePages::setPosition(double position) {
    if (position == m_position)
        return;
    m_position = position;
    // At position 1.5 and a width of 400 the strip stands at x = -600.
    m_strip->move(int(std::lround(-m_position * width())), 0);
    showPagesInView();
    emit positionChanged(m_position);
}

// A page wholly out of view is hidden, so that what it animates (a loading spinner of a page not
// yet chosen) stops instead of ticking unseen.
void SwipePages::showPagesInView() {
    for (int i = 0; i < m_pages.size(); ++i) {
        if (QWidget* page = m_pages.at(i))
            page->setVisible(std::abs(i - m_position) < 1.0);
    }
}

void SwipePages::layoutPages() {
    const int w = width();
    const int h = height();
    m_strip->setGeometry(int(std::lround(-m_position * w)), 0, w * std::max(1, count()), h);
    for (int i = 0; i < m_pages.size(); ++i) {
        if (QWidget* page = m_pages.at(i))
            page->setGeometry(i * w, 0, w, h);
    }
}

void SwipePages::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPages();
}

void SwipePages::settle() {
    slideTo(int(std::lround(m_position)), kSettleMs);
}

// Only presses that no page took reach here: a list keeps its own drags.
void SwipePages::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || width() <= 0) {
        event->ignore();
        return;
    }
    m_slide.stop();
    m_dragging = true;
    m_dragStartX = event->globalPosition().x();
    m_dragStartPosition = m_position;
    event->accept();
}

void SwipePages::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    const double moved = event->globalPosition().x() - m_dragStartX;
    // Dragging left moves forward: 100 pixels left in a 400-pixel view turns 1 into 1.25.
    setPosition(clamp(m_dragStartPosition - moved / width()));
    event->accept();
}

void SwipePages::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    m_dragging = false;
    settle();
    event->accept();
}

void SwipePages::wheelEvent(QWheelEvent* event) {
    if (width() <= 0) {
        event->ignore();
        return;
    }
    if (event->phase() == Qt::NoScrollPhase) {
        // A wheel notch turns one page.
        const int dx = event->angleDelta().x();
        if (dx == 0) {
            event->ignore();
            return;
        }
        // A negative delta goes to the next page, counted from the nearest one; slideTo clamps the
        // result at both ends.
        slideTo(int(std::lround(m_position)) + (dx < 0 ? 1 : -1), kSettleMs);
        event->accept();
        return;
    }
    // A touchpad moves the pages with the fingers and settles when they lift.
    if (event->pixelDelta().x() == 0 && event->phase() == Qt::ScrollUpdate) {
        // Only an update without sideways movement is passed on; an end event may carry no
        // movement and must still reach settle below.
        event->ignore();
        return;
    }
    m_slide.stop();
    setPosition(clamp(m_position - event->pixelDelta().x() / double(width())));
    if (event->phase() == Qt::ScrollEnd || event->phase() == Qt::ScrollMomentum)
        settle();
    event->accept();
}

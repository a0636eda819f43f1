/*
 * Turns the scroll bar changes of an area into one smoothed speed. Both bars feed moved(), which
 * keeps a separate last value for each but a shared time stamp and speed. Readers compare that
 * stamp with the clock, so no timer has to reset the speed when scrolling ends.
 */
#include "lists/scroll_velocity.h"

#include <QAbstractScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// A movement older than this says the area has stopped.
constexpr qint64 kStillAfterMs = 100;
constexpr double kSmoothing = 0.5;

} // namespace

ScrollVelocity* ScrollVelocity::of(QAbstractScrollArea* area) {
    if (!area)
        return nullptr;
    // Only direct children count, so the tracker of an area nested inside this one is not taken
    // for its own.
    if (auto* tracker = area->findChild<ScrollVelocity*>(QString(), Qt::FindDirectChildrenOnly))
        return tracker;
    return new ScrollVelocity(area);
}

ScrollVelocity* ScrollVelocity::around(const QWidget* widget) {
    for (QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            return of(area);
    }
    return nullptr;
}

ScrollVelocity::ScrollVelocity(QAbstractScrollArea* area) : QObject(area), m_area(area) {
    m_clock.start();
    m_lastV = area->verticalScrollBar()->value();
    m_lastH = area->horizontalScrollBar()->value();
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { moved(v, &m_lastV); });
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { moved(v, &m_lastH); });
}

void ScrollVelocity::moved(int value, int* last) {
    const qint64 now = m_clock.elapsed();
    const int distance = std::abs(value - *last);
    *last = value;
    // The first change, or one after a pause, only restarts the timing: its distance has no useful
    // time span to be divided by.
    if (m_lastAt < 0 || now - m_lastAt > kStillAfterMs) {
        m_lastAt = now;
        m_speed = 0;
        return;
    }
    const double dt = std::max<qint64>(1, now - m_lastAt) / 1000.0;
    m_lastAt = now;
    // From 0, a step of 50 pixels in 10 ms (5000 a second) gives 2500; the same step again gives
    // 3750.
    m_speed = kSmoothing * m_speed + (1 - kSmoothing) * (distance / dt);
}

double ScrollVelocity::speed() const {
    if (m_lastAt < 0 || m_clock.elapsed() - m_lastAt > kStillAfterMs)
        return 0;
    return m_speed;
}

bool ScrollVelocity::tooFastForLoads() const {
    // Speed and screen both in device-independent pixels: the ratio to device pixels cancels.
    double longest = 1920;
    if (const QWindow* window = m_area->window()->windowHandle()) {
        if (const QScreen* screen = window->screen())
            longest = std::max(screen->size().width(), screen->size().height());
    }
    return speed() > longest;
}

/*
 * Turns pointer positions into half-step ratings and draws them as five stars. Presses and
 * left-button drags both go through pick(), which asks valueAt() for the rating and stores,
 * repaints and signals only when it differs from m_value. setValue() writes the same m_value but
 * emits nothing, so a listener may call it without starting a loop.
 */
#include "mine/mine_star_bar.h"

#include "theme/style_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int kStars = 5;

QPainterPath starPath(const QRectF& box) {
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2;
    const double inner = outer * 0.45;
    // Ten corners 36 degrees apart, starting at the top and alternating between the two radii; a
    // 20-pixel box gives 10 and 4.5.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF p(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

} // namespace

MineStarBar::MineStarBar(double starSize, QWidget* parent)
    : QWidget(parent), m_star(starSize), m_gap(starSize / 5) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize MineStarBar::sizeHint() const {
    return QSize(qCeil(kStars * m_star + (kStars - 1) * m_gap), qCeil(m_star));
}

void MineStarBar::setValue(double value) {
    m_value = std::clamp(std::round(value * 2) / 2, 0.0, double(kStars));
    update();
}

double MineStarBar::valueAt(double x) const {
    const double step = m_star + m_gap;
    if (x <= 0)
        return 0;
    // With 20-pixel stars the gap is 4 and the step 24: x = 30 is 6 into star 1 and gives 1.5, x =
    // 23 lies in the gap after star 0 and gives 1. Positions past the end stay on the last star.
    const int star = std::min(kStars - 1, int(x / step));
    const double inStar = x - star * step;
    // The left half of a star gives a half star, the right half (and the gap after it) a whole.
    const double part = inStar < m_star / 2 ? 0.5 : 1.0;
    return std::min(double(kStars), star + part);
}

void MineStarBar::pick(double x) {
    const double next = valueAt(x);
    if (next == m_value)
        return;
    m_value = next;
    update();
    emit valueChanged(m_value);
}

void MineStarBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pick(event->position().x());
}

void MineStarBar::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no button of its own, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton)
        pick(event->position().x());
}

void MineStarBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor on = QColor::fromRgba(StyleTheme::red246Color);
    const QColor off = QColor::fromRgba(StyleTheme::gray153Color);
    for (int i = 0; i < kStars; ++i) {
        const QRectF box(i * (m_star + m_gap), 0, m_star, m_star);
        const QPainterPath star = starPath(box);
        p.fillPath(star, off);
        // At 2.5, stars 0 and 1 get 1, star 2 gets 0.5 and the rest 0; the clip cuts the red at
        // that share.
        const double filled = std::clamp(m_value - i, 0.0, 1.0);
        if (filled > 0) {
            p.save();
            p.setClipRect(QRectF(box.left(), box.top(), box.width() * filled, box.height()));
            p.fillPath(star, on);
            p.restore();
        }
    }
}

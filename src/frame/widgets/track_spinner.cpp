/*
 * Paints a full ring with a quarter arc over it, and turns the arc by 8 degrees per 16 ms tick
 * between the show and hide events.
 */
#include "widgets/track_spinner.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TrackSpinner::TrackSpinner(const QColor& color, const QColor& track, double diameter, double stroke,
                           QWidget* parent)
    : QWidget(parent), m_color(color), m_track(track), m_stroke(std::max(1.0, stroke)) {
    const int side = std::max(1, int(std::lround(diameter)));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events go to whatever lies under the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

void TrackSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = m_stroke / 2;
    // Half the stroke comes off each side: 40 pixels with a stroke of 4 leave a box of 36.
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(m_track, m_stroke));
    painter.drawEllipse(box);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Angles are in sixteenths of a degree; the negative start turns the arc clockwise.
    painter.drawArc(box, -m_angle * 16, 90 * 16);
}

void TrackSpinner::showEvent(QShowEvent*) {
    m_timer.start();
}

void TrackSpinner::hideEvent(QHideEvent*) {
    m_timer.stop();
}

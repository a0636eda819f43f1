/*
 * Paints an arc whose start angle a timer moves by 8 degrees every 16 ms, a full turn in 45 ticks.
 * The timer starts with the show event and stops with the hide event.
 */
#include "widgets/spinner.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

Spinner::Spinner(const QColor& color, double diameter, double stroke, QWidget* parent)
    : QWidget(parent), m_color(color), m_stroke(stroke) {
    const int side = std::max(1, int(std::lround(diameter)));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
}

Spinner::Spinner(const QColor& color, const QColor& track, double diameter, double stroke,
                 QWidget* parent)
    : Spinner(color, diameter, stroke, parent) {
    m_track = track;
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so half its width is taken off each side to keep the
    // stroke inside the widget.
    const double inset = m_stroke / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_track) {
        painter.setPen(QPen(*m_track, m_stroke));
        painter.drawEllipse(box);
    }
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Qt counts in sixteenths of a degree, anticlockwise, so the minus sign turns the arc
    // clockwise.
    painter.drawArc(box, -m_angle * 16, (m_track ? 90 : 270) * 16);
}

void Spinner::showEvent(QShowEvent*) {
    m_timer.start();
}

void Spinner::hideEvent(QHideEvent*) {
    m_timer.stop();
}

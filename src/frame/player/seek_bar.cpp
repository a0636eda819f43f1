/*
 * Draws a horizontal slider and turns pointer positions into values and back. A left press starts
 * a drag, each move updates the value and reports it, and the release ends the drag and reports
 * the final value. Until then the drag flag keeps `setValue` from moving the thumb away from the
 * pointer.
 */
#include "player/seek_bar.h"

#include "theme/desktop_extension.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using DesktopExtension::w;

SeekBar::SeekBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Tall enough for the whole halo circle drawn around the held thumb.
    setMinimumHeight(int(std::ceil(2 * halo())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

double SeekBar::thumbRadius() const {
    return w(8);
}

double SeekBar::halo() const {
    return w(16);
}

// The clamp applies during a drag too: a value of 90000 becomes 60000 when the maximum drops to
// that.
void SeekBar::setMaximum(qint64 maximum) {
    m_maximum = std::max<qint64>(0, maximum);
    m_value = std::clamp<qint64>(m_value, 0, m_maximum);
    update();
}

void SeekBar::setValue(qint64 value) {
    if (m_dragging)
        return;
    m_value = std::clamp<qint64>(value, 0, m_maximum);
    update();
}

// The track is inset by the halo on both sides. With a width of 332 and a halo of 16 the span is
// 300, so x = 166 gives half the maximum. The lower bound of 1 prevents division by zero in a very
// narrow bar.
qint64 SeekBar::valueAt(double x) const {
    const double left = halo();
    const double span = std::max(1.0, width() - 2 * halo());
    const double fraction = std::clamp((x - left) / span, 0.0, 1.0);
    return qint64(std::llround(fraction * double(m_maximum)));
}

// The inverse of `valueAt`; with a maximum of zero the thumb rests at the left end.
QPointF SeekBar::thumbCentre() const {
    const double span = std::max(0.0, width() - 2 * halo());
    const double fraction = m_maximum > 0 ? double(m_value) / double(m_maximum) : 0.0;
    return {halo() + span * fraction, height() / 2.0};
}

void SeekBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double track = w(4);
    const double y = height() / 2.0;
    const QPointF thumb = thumbCentre();
    const QRectF whole(halo(), y - track / 2, std::max(0.0, width() - 2 * halo()), track);
    QColor rest(Qt::white);
    rest.setAlphaF(0.24);
    painter.setBrush(rest);
    painter.drawRoundedRect(whole, track / 2, track / 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(whole.left(), whole.top(), thumb.x() - whole.left(), track),
                            track / 2, track / 2);
    if (m_dragging) {
        QColor haloColor(Qt::white);
        haloColor.setAlphaF(0.10);
        painter.setBrush(haloColor);
        painter.drawEllipse(thumb, halo(), halo());
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(thumb, thumbRadius(), thumbRadius());
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
    // Without a range there is nothing to seek in, so the press is passed on to the parent.
    if (event->button() != Qt::LeftButton || m_maximum <= 0) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_value = valueAt(event->position().x());
    update();
    emit dragged(m_value);
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_value = valueAt(event->position().x());
    update();
    emit dragged(m_value);
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    // Cleared before the signal, so that a receiver's `setValue` already takes effect.
    m_dragging = false;
    m_value = valueAt(event->position().x());
    update();
    emit released(m_value);
}

/*
 * Paints a rounded box from the look given at construction, working inwards: the shadow as a
 * filled shape, then the fill and border over its middle.
 */
#include "widgets/round_box.h"

#include <QPainter>

RoundBox::RoundBox(const Look& look, QWidget* parent) : QWidget(parent), m_look(look) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Each width loses its fraction separately, so a shadow of 1.5 and a border of 1.5 give 2.
    const int inset =
        int(m_look.shadow ? m_look.shadowWidth : 0) + int(m_look.border ? m_look.borderWidth : 0);
    setContentsMargins(inset, inset, inset, inset);
}

void RoundBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect());
    if (m_look.shadow) {
        // A thin ring of the shadow colour reads as a light shadow on white.
        const double s = m_look.shadowWidth;
        QColor ring = *m_look.shadow;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        // Adding the ring's width to the radius keeps its outer curve concentric with the box.
        painter.drawRoundedRect(box, m_look.radius + s, m_look.radius + s);
        box = box.adjusted(s, s, -s, -s);
    }
    painter.setBrush(m_look.fill);
    if (m_look.border) {
        const double b = m_look.borderWidth;
        painter.setPen(QPen(*m_look.border, b));
        // A pen straddles its path, so moving the path in by half the width keeps the border
        // inside.
        box = box.adjusted(b / 2, b / 2, -b / 2, -b / 2);
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(box, m_look.radius, m_look.radius);
}

/*
 * Paints a box whose corners have separate radii, using a path built by hand. The border and
 * shadow setters go through insetContents, which reserves room for children and asks for a
 * repaint. paintEvent fills the shadow shape first and then covers its middle with the fill and
 * border; a width of 0 turns either one off.
 */
#include "widgets/rounded_box.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Runs clockwise from the end of the top-left curve. Qt measures arc angles counter-clockwise from
// three o'clock, so each sweep of -90 turns clockwise. A radius of 0 leaves a square corner.
QPainterPath roundedPath(const QRectF& r, RoundedBox::Corners c) {
    // Half the shorter side is the most that two neighbouring corners can each take: in a 100 by
    // 30 box, a radius of 20 becomes 15.
    const double limit = std::min(r.width(), r.height()) / 2;
    const double tl = std::min(c.topLeft, limit), tr = std::min(c.topRight, limit);
    const double br = std::min(c.bottomRight, limit), bl = std::min(c.bottomLeft, limit);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), -90, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

RoundedBox::RoundedBox(const QColor& fill, Corners corners, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_corners(corners) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void RoundedBox::setCorners(Corners corners) {
    m_corners = corners;
    update();
}

void RoundedBox::setBorder(const QColor& color, double width) {
    m_border = color;
    m_borderWidth = width;
    insetContents();
}

void RoundedBox::setShadow(const QColor& color, double width) {
    m_shadow = color;
    m_shadowWidth = width;
    insetContents();
}

void RoundedBox::insetContents() {
    // Summing both widths here makes the order of the two setters irrelevant.
    const int inset = int(m_shadowWidth) + int(m_borderWidth);
    setContentsMargins(inset, inset, inset, inset);
    update();
}

void RoundedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect());
    if (m_shadowWidth > 0) {
        // A thin ring of the shadow colour reads as a light shadow on white.
        const double sw = m_shadowWidth;
        Corners grown = m_corners;
        // Square corners stay square in the ring; with a ring of 2, a radius of 8 grows to 10, so
        // both curves share a centre.
        for (double* r : {&grown.topLeft, &grown.topRight, &grown.bottomRight, &grown.bottomLeft})
            *r = *r > 0 ? *r + sw : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_shadow);
        painter.drawPath(roundedPath(box, grown));
        box = box.adjusted(sw, sw, -sw, -sw);
    }
    // The pen is centred on the path, so half its width is kept free on each side; without a
    // border this is 0.
    const double inset = m_borderWidth / 2;
    box = box.adjusted(inset, inset, -inset, -inset);
    painter.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_fill);
    painter.drawPath(roundedPath(box, m_corners));
}

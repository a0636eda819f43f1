/*
 * Paints a centred text over a box filled with the theme's red gradient, whose four corners may
 * have different radii. The constructor fixes the height, `sizeHint` works out the width from the
 * text, and `paintEvent` fills the outline from `roundedPath` before it draws the text on top.
 */
#include "home/gradient_label.h"

#include "theme/style_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QPainterPath roundedPath(const QRectF& r, const RoundedBox::Corners& c) {
    QPainterPath path;
    path.moveTo(r.left() + c.topLeft, r.top());
    path.lineTo(r.right() - c.topRight, r.top());
    // An arc is a quarter circle in a square of twice the radius: radius 8 takes a 16 by 16 square
    // against the corner and runs from 90 degrees (top) clockwise by 90 to the right side.
    path.arcTo(r.right() - 2 * c.topRight, r.top(), 2 * c.topRight, 2 * c.topRight, 90, -90);
    path.lineTo(r.right(), r.bottom() - c.bottomRight);
    path.arcTo(r.right() - 2 * c.bottomRight, r.bottom() - 2 * c.bottomRight, 2 * c.bottomRight,
               2 * c.bottomRight, 0, -90);
    path.lineTo(r.left() + c.bottomLeft, r.bottom());
    path.arcTo(r.left(), r.bottom() - 2 * c.bottomLeft, 2 * c.bottomLeft, 2 * c.bottomLeft, 270,
               -90);
    path.lineTo(r.left(), r.top() + c.topLeft);
    path.arcTo(r.left(), r.top(), 2 * c.topLeft, 2 * c.topLeft, 180, -90);
    path.closeSubpath();
    return path;
}

} // namespace

GradientLabel::GradientLabel(const QString& text, const TextStyle& style,
                             RoundedBox::Corners corners, double height, double sidePadding,
                             QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style), m_corners(corners), m_height(height),
      m_sidePadding(sidePadding) {
    setFixedHeight(int(std::lround(height)));
}

QSize GradientLabel::sizeHint() const {
    const QFontMetricsF metrics(m_style.font());
    // Rounded up so that the text keeps its full width: 40.3 plus 2 * 6 gives 53.
    return {int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * m_sidePadding)),
            int(std::lround(m_height))};
}

void GradientLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(StyleTheme::gradRed.get()));
    p.drawPath(roundedPath(QRectF(rect()), m_corners));
    p.setFont(m_style.font());
    p.setPen(m_style.color);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

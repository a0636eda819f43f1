/*
 * Draws a grey rounded rectangle where the picture belongs; the address and the fit are stored but
 * play no part in painting.
 */
#include "views/net_image_box.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

NetImageBox::NetImageBox(const QString& url, double width, double height, BoxFit fit, double radius,
                         QWidget* parent)
    : QWidget(parent), m_url(url), m_fit(fit), m_radius(radius) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Sizes are rounded but kept at 1 or more, so 0.3 becomes 1. Unless both are positive, neither
    // is fixed.
    if (width > 0 && height > 0)
        setFixedSize(std::max(1, int(std::lround(width))), std::max(1, int(std::lround(height))));
}

void NetImageBox::setUrl(const QString& url) {
    if (url == m_url)
        return;
    m_url = url;
    update();
}

void NetImageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kEmptyColor));
    // Capped at half the shorter side: 30 in a 40 by 20 box becomes 10.
    const double r = std::min({m_radius, width() / 2.0, height() / 2.0});
    painter.drawRoundedRect(QRectF(rect()), r, r);
}

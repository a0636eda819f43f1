/*
 * Draws a turning three-quarter arc in the middle of the strip, its angle read from a clock
 * started in the constructor. The repaint timer runs only between show and hide, so a hidden
 * header asks for no repaints.
 */
#include "lists/gif_of_header.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QPainter>

using DesktopExtension::w;

GifOfHeader::GifOfHeader(int extent, QWidget* parent) : PullIndicator(Role::Header, parent) {
    setFixedHeight(extent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clock.start();
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] { update(); });
}

void GifOfHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = w(20);
    const QRectF box(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    p.setPen(QPen(QColor::fromRgba(StyleTheme::red246Color), 2));
    const int angle = int(m_clock.elapsed() % 1000 * 360 / 1000);
    // The pen is 2 wide, so insetting by 1 keeps the stroke inside the box.
    p.drawArc(box.adjusted(1, 1, -1, -1), -angle * 16, 270 * 16);
}

void GifOfHeader::showEvent(QShowEvent*) {
    m_spin.start();
}

void GifOfHeader::hideEvent(QHideEvent*) {
    m_spin.stop();
}

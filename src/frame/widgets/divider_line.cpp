/*
 * Paints a strip along the top of a widget whose height is the thickness rounded up.
 */
#include "widgets/divider_line.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

DividerLine::DividerLine(const QColor& color, double thickness, double inset, QWidget* parent)
    : QWidget(parent), m_color(color), m_thickness(thickness), m_inset(inset) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A thickness of 0.5 still takes a whole pixel row, which antialiasing tints by half.
    setFixedHeight(std::max(1, int(std::ceil(thickness))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DividerLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insets that together exceed the width leave an empty strip, not a negative one.
    painter.fillRect(QRectF(m_inset, 0, std::max(0.0, width() - 2 * m_inset), m_thickness),
                     m_color);
}

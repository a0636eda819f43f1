/*
 * A self-painted button whose size hint comes from its text and stored metrics. Its background is
 * dimmed by the resting opacity except while the button is held down; the text is not dimmed.
 */
#include "widgets/pill_button.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PillButton::PillButton(const QString& text, const QColor& background, const TextStyle& style,
                       QWidget* parent)
    : QAbstractButton(parent), m_background(background) {
    setText(text);
    style.applyTo(this);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PillButton::setMetrics(double height, double padding, double radius) {
    m_height = height;
    m_padding = padding;
    m_radius = radius;
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    // The padding counts once for each side: a text 50 wide with a padding of 20 gives 90.
    const int width = fontMetrics().horizontalAdvance(text()) + int(std::lround(2 * m_padding));
    return {width, int(std::lround(m_height))};
}

void PillButton::setRestingOpacity(double opacity) {
    m_restingOpacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor ground = m_background;
    // The opacity multiplies the colour's own alpha: a background of alpha 0.5 at a resting
    // opacity of 0.6 is drawn at 0.3, and at 0.5 while held down.
    if (!isDown())
        ground.setAlphaF(ground.alphaF() * m_restingOpacity);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

/*
 * A button that paints itself from theme values: a rounded gradient fill, then the centred text
 * over it. The text style is read again at each paint, while the fixed height is set once, in the
 * constructor.
 */
#include "widgets/gradient_button.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;
using DesktopExtension::wi;

GradientButton::GradientButton(const QString& text, double height, double radius, QWidget* parent)
    : QAbstractButton(parent), m_height(height), m_radius(radius) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(wi(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientButton::setFixedDesignWidth(double width) {
    setFixedWidth(wi(width));
}

QSize GradientButton::sizeHint() const {
    // Measures with the style that paintEvent draws with, not with the widget's own font.
    const QFont font = StyleTheme::font_white_255_14.now().font();
    return {QFontMetrics(font).horizontalAdvance(text()) + wi(40), wi(m_height)};
}

void GradientButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half the height is the upper limit, at which the ends become semicircles.
    const double radius = std::min(w(m_radius), height() / 2.0);
    path.addRoundedRect(QRectF(rect()), radius, radius);
    // Ending at the current width stretches the colour stops over the whole button, however wide
    // it is.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setStops(StyleTheme::gradRed.get().stops());
    p.fillPath(path, gradient);
    // The text at the window's scale, as the button's height is.
    const TextStyle style = StyleTheme::font_white_255_14.now();
    p.setFont(style.font());
    p.setPen(style.color);
    p.drawText(rect(), Qt::AlignCenter, text());
}

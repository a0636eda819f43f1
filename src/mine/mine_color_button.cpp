/*
 * Paints a pill-shaped button by hand and turns a left press and release inside it into a call of
 * the stored action. The setters change one field and ask for a repaint, so paintEvent works out
 * the look from the current text, fill and outline. The size is fixed at construction, and a
 * longer text does not widen the button.
 */
#include "mine/mine_color_button.h"

#include "overlays/local_png.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;

MineColorButton::MineColorButton(const QString& icon, const QString& text, const QColor& fill,
                                 double width, double height, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_text(text), m_fill(fill) {
    setFixedSize(qCeil(width), qCeil(height));
    setCursor(Qt::PointingHandCursor);
}

void MineColorButton::setText(const QString& text) {
    m_text = text;
    update();
}

void MineColorButton::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void MineColorButton::setOutlined(bool outlined) {
    m_outlined = outlined;
    update();
}

void MineColorButton::tap() {
    if (m_onTap)
        m_onTap();
}

void MineColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The half-pixel inset keeps the one-pixel outline inside the widget: a button of 130 by 36
    // gets a box of 129 by 35 and a corner radius of 17.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    if (m_outlined) {
        p.setPen(QPen(m_fill, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        p.fillPath(path, m_fill);
    }
    const TextStyle& style = StyleTheme::font_white_255_14;
    const QFont font = style.font();
    const double textW = QFontMetricsF(font).horizontalAdvance(m_text);
    const double iconSize = m_icon.isEmpty() ? 0 : w(16);
    const double gap = m_icon.isEmpty() ? 0 : w(5);
    // Icon, gap and text are centred as one group. With a width of 130, a text of 44, an icon of
    // 16 and a gap of 5, x starts at 32.5.
    double x = (width() - textW - iconSize - gap) / 2;
    if (!m_icon.isEmpty()) {
        const QRectF iconBox(x, (height() - iconSize) / 2, iconSize, iconSize);
        LocalPNG::draw(p, LocalPNG::fitRect(LocalPNG::sourceSize(m_icon), iconBox, BoxFit::Contain),
                       m_icon);
        x += iconSize + gap;
    }
    p.setFont(font);
    p.setPen(m_outlined ? m_fill : style.color);
    p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void MineColorButton::mousePressEvent(QMouseEvent* event) {
    // Another button pressed in between clears the flag, so the left release that follows no
    // longer counts as a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void MineColorButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (m_pressed && event->button() == Qt::LeftButton && inside)
        tap();
    m_pressed = false;
}

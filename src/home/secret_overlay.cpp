#include "home/secret_overlay.h"

#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr double kLineGap = 10;
constexpr double kButtonGap = 20;
constexpr double kButtonWidth = 160;
constexpr double kButtonHeight = 32;

} // namespace

SecretOverlay::SecretOverlay(const QString& tips, QWidget* parent)
    : QWidget(parent), m_lines(tips.split(u'#')) {
    setAttribute(Qt::WA_NoMousePropagation);
    setCursor(Qt::PointingHandCursor);
}

int SecretOverlay::lineHeight() const {
    return QFontMetrics(StyleTheme::font_white_255_14->font()).height();
}

int SecretOverlay::blockTop() const {
    const int lines = int(m_lines.size());
    const int block =
        lines * lineHeight() + (lines - 1) * wi(kLineGap) + wi(kButtonGap) + wi(kButtonHeight);
    return (height() - block) / 2;
}

QRect SecretOverlay::buttonRect() const {
    const int lines = int(m_lines.size());
    const int top = blockTop() + lines * lineHeight() + (lines - 1) * wi(kLineGap) + wi(kButtonGap);
    return QRect((width() - wi(kButtonWidth)) / 2, top, wi(kButtonWidth), wi(kButtonHeight));
}

void SecretOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), QColor::fromRgba(StyleTheme::shade128Color));

    const TextStyle& tip = StyleTheme::font_white_255_14;
    p.setFont(tip.font());
    p.setPen(tip.color);
    int y = blockTop();
    for (const QString& line : m_lines) {
        p.drawText(QRect(0, y, width(), lineHeight()), Qt::AlignCenter, line);
        y += lineHeight() + wi(kLineGap);
    }

    const QRect button = buttonRect();
    QLinearGradient fill(button.topLeft(), button.topRight());
    const QLinearGradient& red = StyleTheme::gradRed;
    fill.setStops(red.stops());
    QPainterPath pill;
    pill.addRoundedRect(button, button.height() / 2.0, button.height() / 2.0);
    p.fillPath(pill, fill);
    const TextStyle& label = StyleTheme::font_white_255_12;
    p.setFont(label.font());
    p.setPen(label.color);
    p.drawText(button, Qt::AlignCenter, Utils::txt(QStringLiteral("ljkt")));
}

void SecretOverlay::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SecretOverlay::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void SecretOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const bool tap =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    m_pressed = false;
    if (tap)
        Utils::hooks().jumpRoute(this, QString::fromLatin1(kRoute));
}

void SecretOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void SecretOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

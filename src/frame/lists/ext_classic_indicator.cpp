/*
 * Paints the state of a pull as an icon and a line of text, centred together in the strip. A state
 * change picks the next icon and sets two animations and a repaint timer going; none of them
 * draws, they only call `update`, and `paintEvent` works out the whole picture from their current
 * values. `iconFor` and `textFor` are the two tables from state to looks, so a new state needs an
 * entry in both and a look at `stateChanged`.
 */
#include "lists/ext_classic_indicator.h"

#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using DesktopExtension::w;

namespace {

constexpr int kSwapInMs = 300;
// Must not exceed `kSwapInMs`: once the swap is over the paint uses t = 1, and with a longer time
// outT would stay below 1 and the old icon would remain on screen.
constexpr int kSwapOutMs = 200;
constexpr int kTurnMs = 200;
constexpr double kIconBox = 24;
constexpr double kTextGap = 5;
constexpr int kTextSize = 14;

QColor grey() {
    return QColor::fromRgba(StyleTheme::gray186Color);
}

} // namespace

ExtClassicIndicator::ExtClassicIndicator(Role role, int extent, QWidget* parent)
    : PullIndicator(role, parent) {
    setFixedHeight(extent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set directly, not through `stateChanged`, so the first paint shows the icon in full with no
    // swap.
    m_icon = iconFor(role, state());
    m_clock.start();
    m_swap.setDuration(kSwapInMs);
    m_swap.setStartValue(0.0);
    m_swap.setEndValue(1.0);
    connect(&m_swap, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_turn.setDuration(kTurnMs);
    m_turn.setStartValue(0.0);
    m_turn.setEndValue(0.0);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] { update(); });
}

QString ExtClassicIndicator::textFor(Role role, PullState state) {
    const bool header = role == Role::Header;
    switch (state) {
    case PullState::Idle:
    case PullState::Pulling:
        return header ? QStringLiteral("下拉刷新") : QStringLiteral("上拉刷新");
    case PullState::Armed:
        return QStringLiteral("释放刷新");
    case PullState::Running:
        return QStringLiteral("加载中");
    case PullState::Succeeded:
        return QStringLiteral("成功");
    case PullState::Failed:
        return QStringLiteral("失败");
    case PullState::NoMore:
        // The footer has the text and no icon of its own here, the header the icon and no text.
        return header ? QString() : QStringLiteral("-----我是有底线的-----");
    }
    return {};
}

QString ExtClassicIndicator::text() const {
    return textFor(role(), state());
}

ExtClassicIndicator::Icon ExtClassicIndicator::iconFor(Role role, PullState state) {
    switch (state) {
    case PullState::Idle:
    case PullState::Pulling:
    case PullState::Armed:
        return Icon::Arrow;
    case PullState::Running:
        return Icon::Spinner;
    case PullState::Succeeded:
        return Icon::Check;
    case PullState::Failed:
        return Icon::Error;
    case PullState::NoMore:
        return role == Role::Header ? Icon::Inbox : Icon::None;
    }
    return Icon::None;
}

void ExtClassicIndicator::stateChanged(PullState old) {
    const Icon next = iconFor(role(), state());
    if (next != m_icon) {
        m_oldIcon = m_icon;
        m_icon = next;
        // `start` does nothing on an animation already running, so a swap cut short by another
        // state must be stopped to begin again at 0.
        m_swap.stop();
        m_swap.start();
    }
    // The arrow turns half a turn past the trigger and back when the pull falls short again;
    // a new action starts it from rest.
    const double turned = m_turn.currentValue().toDouble();
    if (state() == PullState::Armed || (old == PullState::Armed && next == Icon::Arrow)) {
        m_turn.stop();
        // Starting from the turn shown now avoids a jump: a pull that falls back when the arrow is
        // at 0.4 turns it from 0.4 to 0.
        m_turn.setStartValue(turned);
        m_turn.setEndValue(state() == PullState::Armed ? 1.0 : 0.0);
        m_turn.start();
    } else if (next != Icon::Arrow) {
        m_turn.stop();
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(0.0);
        // Moves the stopped animation to its end, so its current value is 0 at once and the next
        // arrow is drawn unturned.
        m_turn.setCurrentTime(kTurnMs);
    }
    if (state() == PullState::Running)
        m_spin.start();
    else
        m_spin.stop();
}

void ExtClassicIndicator::drawIcon(QPainter& p, Icon icon, const QPointF& centre, double opacity,
                                   double scale) {
    if (icon == Icon::None || opacity <= 0)
        return;
    p.save();
    p.setOpacity(opacity);
    p.translate(centre);
    p.scale(scale, scale);
    const double size = w(20);
    const double half = size / 2;
    QPen pen(grey(), std::max(1.0, size / 12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Arrow: {
        // Down in the header, up in the footer; a half turn past the trigger.
        const double turned = m_turn.currentValue().toDouble();
        // Positive angles turn clockwise: an armed header gets 0 + 180 and points up, an armed
        // footer 180 + 180 and points down.
        p.rotate((role() == Role::Header ? 0 : 180) + 180 * turned);
        const double top = -half * 0.8;
        const double bottom = half * 0.8;
        p.drawLine(QPointF(0, top), QPointF(0, bottom));
        p.drawLine(QPointF(-half * 0.55, bottom - half * 0.55), QPointF(0, bottom));
        p.drawLine(QPointF(half * 0.55, bottom - half * 0.55), QPointF(0, bottom));
        break;
    }
    case Icon::Spinner: {
        QPen thin(grey(), 1);
        p.setPen(thin);
        // One turn a second, taken from the clock and not from timer ticks, so a late repaint does
        // not slow it: 250 ms into a second gives 250 * 360 / 1000 = 90.
        const int angle = int(m_clock.elapsed() % 1000 * 360 / 1000);
        // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus sign makes the 270
        // degree arc run clockwise.
        p.drawArc(QRectF(-8, -8, 16, 16), -angle * 16, 270 * 16);
        break;
    }
    case Icon::Check: {
        QPainterPath tick;
        tick.moveTo(-half * 0.7, 0);
        tick.lineTo(-half * 0.2, half * 0.5);
        tick.lineTo(half * 0.75, -half * 0.5);
        p.drawPath(tick);
        break;
    }
    case Icon::Error:
        p.drawEllipse(QPointF(0, 0), half * 0.85, half * 0.85);
        p.drawLine(QPointF(0, -half * 0.45), QPointF(0, half * 0.1));
        p.drawPoint(QPointF(0, half * 0.4));
        break;
    case Icon::Inbox: {
        QPainterPath tray;
        tray.moveTo(-half * 0.8, 0);
        tray.lineTo(-half * 0.8, half * 0.7);
        tray.lineTo(half * 0.8, half * 0.7);
        tray.lineTo(half * 0.8, 0);
        tray.lineTo(half * 0.35, 0);
        tray.lineTo(half * 0.2, half * 0.25);
        tray.lineTo(-half * 0.2, half * 0.25);
        tray.lineTo(-half * 0.35, 0);
        tray.closeSubpath();
        p.drawPath(tray);
        p.drawLine(QPointF(-half * 0.8, 0), QPointF(-half * 0.5, -half * 0.7));
        p.drawLine(QPointF(half * 0.8, 0), QPointF(half * 0.5, -half * 0.7));
        p.drawLine(QPointF(-half * 0.5, -half * 0.7), QPointF(half * 0.5, -half * 0.7));
        break;
    }
    }
    p.restore();
}

void ExtClassicIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString label = text();
    const QFont font = StyleTheme::font({.size = kTextSize, .color = grey()}).font();
    const QFontMetricsF metrics(font);
    const double textWidth = label.isEmpty() ? 0 : metrics.horizontalAdvance(label);
    const bool withIcon = m_icon != Icon::None || m_oldIcon != Icon::None;
    const double iconWidth = withIcon ? kIconBox : 0;
    const double gap = withIcon && !label.isEmpty() ? kTextGap : 0;
    const double total = iconWidth + gap + textWidth;
    // With a width of 300 and a text of 71, the total is 24 + 5 + 71 = 100, so the icon is centred
    // at 112 and the text starts at 129.
    const double left = (width() - total) / 2;
    const QPointF iconCentre(left + iconWidth / 2, height() / 2.0);

    // The new icon fades and grows in over 300 ms while the old one fades and shrinks out in
    // the first 200 ms.
    const double t =
        m_swap.state() == QAbstractAnimation::Running ? m_swap.currentValue().toDouble() : 1.0;
    // At t = 0.4, outT is 0.4 * 300 / 200 = 0.6: the old icon is drawn at opacity 0.4 and scale
    // 0.7. From t = 2/3 on it is no longer drawn.
    const double outT = std::min(1.0, t * kSwapInMs / kSwapOutMs);
    if (outT < 1.0)
        drawIcon(p, m_oldIcon, iconCentre, 1.0 - outT, 1.0 - 0.5 * outT);
    drawIcon(p, m_icon, iconCentre, t, 0.5 + 0.5 * t);

    if (!label.isEmpty()) {
        p.setFont(font);
        p.setPen(grey());
        const QRectF box(left + iconWidth + gap, 0, textWidth + 1, height());
        p.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
    }
}

/*
 * Paints the footer strip from its current state: a rotating arc while Running, otherwise one
 * centred line from text(). PullIndicator::setState stores the new state before calling
 * stateChanged, which starts or stops the timer that keeps the arc repainting.
 */
#include "lists/macos_footer_indicator.h"

#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QPainter>

using DesktopExtension::w;

MacosFooterIndicator::MacosFooterIndicator(int extent, QWidget* parent)
    : PullIndicator(Role::Footer, parent) {
    setFixedHeight(extent);
    // Clicks go through to the rows until PullRefreshBase::setFooter lifts this for the Failed
    // state.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_clock.start();
    m_spin.setInterval(16);
    connect(&m_spin, &QTimer::timeout, this, [this] { update(); });
}

QString MacosFooterIndicator::text() const {
    switch (state()) {
    case PullState::Running:
        return {};
    case PullState::Failed:
        return Utils::txt(QStringLiteral("zzsb"));
    case PullState::Armed:
        return Utils::txt(QStringLiteral("ssjz"));
    case PullState::NoMore:
        return Utils::txt(QStringLiteral("wydx"));
    case PullState::Idle:
    case PullState::Pulling:
    case PullState::Succeeded:
        break;
    }
    return Utils::txt(QStringLiteral("zlyd"));
}

void MacosFooterIndicator::stateChanged(PullState) {
    if (state() == PullState::Running)
        m_spin.start();
    else
        m_spin.stop();
}

void MacosFooterIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey = QColor::fromRgba(StyleTheme::gray186Color);
    const QRectF box(0, (height() - w(50)) / 2, width(), w(50));
    if (state() == PullState::Running) {
        const double radius = 10;
        p.setPen(QPen(grey, 2));
        // One turn a second: 250 ms into a second gives 90 degrees. drawArc counts sixteenths of a
        // degree counterclockwise, so the negated start turns the arc clockwise.
        const int angle = int(m_clock.elapsed() % 1000 * 360 / 1000);
        p.drawArc(
            QRectF(box.center().x() - radius, box.center().y() - radius, 2 * radius, 2 * radius),
            -angle * 16, 270 * 16);
        return;
    }
    // Reached only outside Running, so text() is not empty by its own Running case.
    p.setFont(StyleTheme::font({.size = 14, .color = grey}).font());
    p.setPen(grey);
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text());
}

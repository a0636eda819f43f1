/*
 * Derives a cell's number, colours and optional price badge from one episode entry at
 * construction, then paints background and number by hand. The badge is a child widget, placed
 * again whenever the cell is resized. The entry is not kept, so a changed episode needs a new
 * cell.
 */
#include "home/episode_cell.h"

#include "home/detail/detail_rules.h"
#include "home/gradient_label.h"
#include "home/series_pricing.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QPainter>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr QRgb kPreviewFill = StyleTheme::gray238Color;
constexpr QRgb kFill = StyleTheme::red255Color;
constexpr QRgb kPreviewText = StyleTheme::gray209Color;

} // namespace

// `position` counts from 0, so position 0 shows 1. An entry without "is_pre" reads as 0 and is no
// preview.
EpisodeCell::EpisodeCell(int position, const Json& entry, bool current, std::function<void()> onTap,
                         QWidget* parent)
    : TapBox(std::move(onTap), parent), m_number(position + 1),
      m_preview(DetailRules::integer(entry, "is_pre") == 1), m_current(current) {
    setObjectName(QStringLiteral("episodeCell"));
    // The grid gives the cell its size; this is its size before it is placed.
    resize(wi(46), wi(37));
    m_background = QColor::fromRgba(m_preview ? kPreviewFill : kFill);
    // Being current outranks being a preview for the number's colour, while the fill above still
    // follows the preview flag.
    m_textColor = QColor::fromRgba(current     ? StyleTheme::red246Color
                                   : m_preview ? kPreviewText
                                               : StyleTheme::black31Color);
    // A missing "is_pay" also reads as 0, so such an entry gets a badge.
    if (DetailRules::integer(entry, "is_pay") == 0) {
        const auto coins = SeriesPricing::coinsOf(entry);
        // When no coin price can be worked out, the badge falls back to the raw "coins" text.
        const QString price = coins ? QString::number(*coins) : DetailRules::text(entry, "coins");
        m_badge = new GradientLabel(price + Utils::txt(QStringLiteral("jinb")),
                                    StyleTheme::font({.size = 7}),
                                    RoundedBox::Corners{0, w(6), 0, w(6)}, wi(12), w(3), this);
        placeBadge();
    }
}

void EpisodeCell::placeBadge() {
    // Cells without a badge are resized too and arrive here with a null pointer.
    if (!m_badge)
        return;
    const QSize hint = m_badge->sizeHint();
    // Right-aligned at the top: a badge 20 wide in a cell 46 wide starts at x = 26.
    m_badge->setGeometry(width() - hint.width(), 0, hint.width(), hint.height());
}

void EpisodeCell::resizeEvent(QResizeEvent* event) {
    TapBox::resizeEvent(event);
    // Needed because the grid sets the final size after construction; the badge would otherwise
    // keep the place worked out for the provisional width.
    placeBadge();
}

QString EpisodeCell::badgeText() const {
    return m_badge ? m_badge->text() : QString();
}

void EpisodeCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()), w(6), w(6));
    p.setFont(StyleTheme::font({.size = 12, .color = m_textColor, .weight = 500}).font());
    p.setPen(m_textColor);
    p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

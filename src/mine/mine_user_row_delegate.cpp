/*
 * Draws the rows of a user list and answers taps on them. layout() is the one source of the
 * geometry: it turns an item and a row width into rectangles measured from the row's top left, and
 * both paintCard() and editorEvent() call it, so a tap is tested by the same rules that placed the
 * drawing. A part that a row lacks keeps a null rectangle, which the painting skips and no tap can
 * hit. Whether rows have a pill depends only on the constructor having received a callback.
 */
#include "mine/mine_user_row_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "cards/post_card.h"
#include "cards/user_thumb.h"
#include "images/net_image_painter.h"
#include "lists/json_list_model.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_hooks.h"

#include <QFontMetricsF>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;

namespace {

constexpr double kRow = 56;
constexpr double kGapBelow = 10;
constexpr double kGap = 5;
constexpr double kNameMax = 300;
constexpr double kMark = 12;
constexpr double kVipWidth = 38;
constexpr double kVipHeight = 13;
constexpr double kPillWidth = 80;
constexpr double kPillHeight = 26;

const TextStyle& nameStyle() {
    return StyleTheme::font_black_31_16_semi;
}

} // namespace

MineUserRowDelegate::MineUserRowDelegate(QListView* view, OnPill onPill)
    : CardDelegate(view), m_onPill(std::move(onPill)), m_pictures(new NetImagePainter(view)) {}

QString MineUserRowDelegate::pillText() {
    return Utils::txt(QStringLiteral("quxao")) + Utils::txt(QStringLiteral("guanz"));
}

// Works inwards from both ends: the avatar is fixed at the left, the pill at the right, and the
// name gets what the mark and the badge leave. At a scale of 1 and a width of 375 with a pill, the
// pill starts at 295, so the limit is 290. The name starts at 61, the mark and badge need 17 + 43
// = 60, and the name may take 290 - 61 - 60 = 169.
MineUserRowDelegate::Layout MineUserRowDelegate::layout(const Json& item, double width,
                                                        bool withPill) {
    Layout l;
    const double row = w(kRow);
    l.avatar = QRectF(0, 0, row, row);
    if (withPill)
        l.pill = QRectF(width - w(kPillWidth), (row - w(kPillHeight)) / 2, w(kPillWidth),
                        w(kPillHeight));
    const double right = withPill ? l.pill.left() - w(kGap) : width;
    double x = l.avatar.right() + w(kGap);
    const QFontMetricsF metrics(nameStyle().font());
    const double nameH = metrics.height();
    const bool verified = CardFields::integer(item, "auth_status") == 1;
    const bool vip = !CardFields::text(item, "vip_bg").isEmpty();
    // The mark and the badge stay whole; the name gives up its room first.
    const double tail = (verified ? w(kGap) + w(kMark) : 0) + (vip ? w(kGap) + w(kVipWidth) : 0);
    // The smallest of the text's own width, the 300-unit cap and the free room wins; the outer max
    // keeps a very narrow row from producing a negative width.
    const double nameW =
        std::max(0.0, std::min({metrics.horizontalAdvance(CardFields::text(item, "nickname")),
                                w(kNameMax), right - x - tail}));
    l.name = QRectF(x, (row - nameH) / 2, nameW, nameH);
    x = l.name.right();
    if (verified) {
        l.verified = QRectF(x + w(kGap), (row - w(kMark)) / 2, w(kMark), w(kMark));
        x = l.verified.right();
    }
    if (vip)
        l.vip = QRectF(x + w(kGap), (row - w(kVipHeight)) / 2, w(kVipWidth), w(kVipHeight));
    return l;
}

// Depends on neither the item nor the width, as uniformHeights() promises. Rounding up keeps a
// fractional scaled height from being cut.
int MineUserRowDelegate::cardHeight(const Json&, int) const {
    return qCeil(w(kRow) + w(kGapBelow));
}

void MineUserRowDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                    const QModelIndex& index) const {
    const CardPicture::Rows rows(m_pictures, index);
    const Layout l = layout(item, rect.width(), bool(m_onPill));
    painter->save();
    // layout() measures from the row's corner, so the painter's origin moves there; restore() at
    // the end undoes this for the next row.
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    UserThumb::paint(*painter, l.avatar, item);
    const TextStyle& name = nameStyle();
    painter->setFont(name.font());
    painter->setPen(name.color);
    // The extra half unit absorbs rounding, so a name whose rectangle is exactly its own width is
    // not cut with an ellipsis.
    const QString nick =
        QFontMetricsF(name.font())
            .elidedText(CardFields::text(item, "nickname"), Qt::ElideRight, l.name.width() + 0.5);
    painter->drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter, nick);
    if (!l.verified.isNull()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(StyleTheme::red246Color));
        painter->drawEllipse(l.verified);
        QPen tick(Qt::white, qMax(1.0, w(1.5)));
        tick.setCapStyle(Qt::RoundCap);
        painter->setPen(tick);
        const QRectF r = l.verified;
        // The tick's corners are fractions of the circle's box, so it scales with it: in a 12-unit
        // mark they fall at about (3.4, 6), (5.4, 8.2) and (8.9, 4.1).
        painter->drawPolyline(
            QPolygonF({QPointF(r.left() + r.width() * 0.28, r.center().y()),
                       QPointF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.68),
                       QPointF(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34)}));
    }
    if (!l.vip.isNull())
        CardPicture::paint(*painter, l.vip, CardFields::text(item, "vip_bg"), 0);
    if (!l.pill.isNull()) {
        QPainterPath pill;
        pill.addRoundedRect(l.pill, l.pill.height() / 2, l.pill.height() / 2);
        painter->fillPath(pill, QColor::fromRgba(StyleTheme::gray153Color));
        const TextStyle& label = StyleTheme::font_white_255_12;
        painter->setFont(label.font());
        painter->setPen(label.color);
        painter->drawText(l.pill, Qt::AlignCenter, pillText());
    }
    painter->restore();
}

bool MineUserRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                      const QStyleOptionViewItem& option,
                                      const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return false;
    const QPointF at = mouse->position() - QPointF(option.rect.topLeft());
    const Layout l = layout(*item, option.rect.width(), bool(m_onPill));
    // Without a callback the pill is a null rectangle and contains no point, so an empty m_onPill
    // is never called here.
    if (l.pill.contains(at)) {
        m_onPill(item);
        return true;
    }
    if (l.avatar.contains(at)) {
        const QString route = PostCard::userRoute(*item);
        if (!route.isEmpty())
            Utils::hooks().jumpRoute(view(), route);
        // A tap on the avatar counts as handled even when the user has no route to open.
        return true;
    }
    return false;
}

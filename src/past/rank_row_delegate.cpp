/*
 * Draws ranked rows: a tinted card with a rank badge, a view count, a title, and a bottom line
 * with details on the left and the comment count on the right. The rank is the row's position plus
 * one, not a field of the item, and it selects the colours. cardHeight() and paintCard() both
 * measure the title through titleLines() and add up the same distances, so a change to one needs
 * the same change in the other. A left release sends the item through routeOf() and opens the
 * route it returns.
 */
#include "past/rank_row_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_text.h"
#include "lists/json_list_model.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;

namespace {

// Unscaled like the sizes below; w() is applied at each use. This gap is part of the row's height
// but is left unpainted under the card.
constexpr double kRowGap = 20;
constexpr double kBadgeHeight = 24;
constexpr double kBadgeWidth = 40;
constexpr double kSide = 20;
constexpr double kTitleTop = 10;
constexpr double kMetaTop = 8;
constexpr double kBottom = 12;

// Accepts a count as a JSON number or as text: "1234" gives 1234. Text that is not a whole number,
// such as "1.2k", gives 0, as does a missing key or a value of another type.
qint64 count(const Json& item, const char* key) {
    const auto it = item.find(key);
    if (it == item.end())
        return 0;
    if (it->is_number())
        return CardFields::integer(item, key);
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).toLongLong();
    return 0;
}

double titleWidth(int width) {
    // Keeps the width positive in a very narrow view: unscaled, a row of 30 would leave 30 - 40 =
    // -10, and 1 is used.
    return std::max(1.0, width - 2 * w(kSide));
}

CardText::Lines titleLines(const Json& item, int width) {
    return CardText::layout(Utils::jsonText(item, "title"),
                            StyleTheme::font_black_31_14_bold->font(), titleWidth(width), 3);
}

} // namespace

RankRowDelegate::RankRowDelegate(QListView* view) : CardDelegate(view) {}

QGradientStops RankRowDelegate::tintOf(int rank) {
    // Only ranks 1 to 3 have a tint of their own; rank 4 and up share the default. badgeOf() makes
    // the same split, and countColor() draws its line after rank 3 too, so the three should change
    // together.
    switch (rank) {
    case 1:
        return StyleTheme::gradRankFirst.get().stops();
    case 2:
        return StyleTheme::gradRankSecond.get().stops();
    case 3:
        return StyleTheme::gradRankThird.get().stops();
    default:
        return StyleTheme::gradRankRest.get().stops();
    }
}

QGradientStops RankRowDelegate::badgeOf(int rank) {
    switch (rank) {
    case 1:
        return StyleTheme::gradRed.get().stops();
    case 2:
        return StyleTheme::gradOrange.get().stops();
    case 3:
        return StyleTheme::gradBlue.get().stops();
    default:
        return StyleTheme::gradGray.get().stops();
    }
}

QColor RankRowDelegate::countColor(int rank) {
    return QColor::fromRgba(rank <= 3 ? StyleTheme::red246Color : StyleTheme::black31Color);
}

QString RankRowDelegate::metaLine(const Json& item) {
    QStringList parts;
    const auto author = item.find("author");
    // Author and date each take a place even when empty, while categories add one only if there
    // are some. Author "Ann", no readable date and categories A and B give "Ann・・A・B".
    parts << (author != item.end() && author->is_object() ? Utils::jsonText(*author, "screenName")
                                                          : QString());
    const std::optional<QDateTime> created = Utils::readDateTime(Utils::jsonText(item, "created"));
    parts << (created ? created->toString(QStringLiteral("yyyy年MM月dd日")) : QString());
    const auto category = item.find("category");
    if (category != item.end() && category->is_array() && !category->empty()) {
        QStringList names;
        for (const Json& c : *category)
            names << (c.is_object() ? Utils::jsonText(c, "name") : QString());
        parts << names.join(QStringLiteral("・"));
    }
    return parts.join(QStringLiteral("・"));
}

QString RankRowDelegate::routeOf(const Json& item) {
    const QString type = Utils::jsonText(item, "type");
    const QString cid = Utils::jsonText(item, "cid");
    if (type == QLatin1String("post"))
        return QStringLiteral("/homecontentdetailpage/") + cid;
    if (type == QLatin1String("skits"))
        return QStringLiteral("/homeseriespage/") + cid;
    if (type == QLatin1String("big_went"))
        return QStringLiteral("/homeplotpage/") + cid;
    // An empty result means there is no page for this type, and editorEvent() then opens nothing.
    return QString();
}

int RankRowDelegate::cardHeight(const Json& item, int width) const {
    const double meta = QFontMetricsF(StyleTheme::font_gray_153_11->font()).height();
    // Unscaled, the fixed parts are 24 + 10 + 8 + 12 + 20 = 74. A title of 40 and a detail line of
    // 13.5 make 127.5, rounded up to 128 so nothing is cut.
    return qCeil(w(kBadgeHeight) + w(kTitleTop) + titleLines(item, width).height() + w(kMetaTop) +
                 meta + w(kBottom) + w(kRowGap));
}

void RankRowDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                const QModelIndex& index) const {
    // Row 0 is rank 1. Since the rank follows the position, an item that moves in the model
    // changes its number and colours.
    const int rank = index.row() + 1;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Takes off the gap cardHeight() added, which leaves the space between two cards.
    const QRectF card(rect.left(), rect.top(), rect.width(), rect.height() - w(kRowGap));
    QLinearGradient tint(card.topLeft(), card.topRight());
    tint.setStops(tintOf(rank));
    QPainterPath cardPath;
    // The radius is in plain units, not passed through w(), and equals r1 of the badge, so the two
    // outlines coincide in the top-left corner.
    cardPath.addRoundedRect(card, 3, 3);
    painter->fillPath(cardPath, tint);

    // The badge: top-left corner 3, bottom-right 15, the others square.
    const TextStyle& number = StyleTheme::font_white_255_16;
    const QString rankText = QString::number(rank);
    // Grows for long numbers: unscaled, a text 36 wide needs 36 + 16 = 52, more than the minimum
    // of 40. The view count starts from the badge's right edge and moves along with it.
    const double badgeWidth =
        std::max(w(kBadgeWidth), QFontMetricsF(number.font()).horizontalAdvance(rankText) + w(16));
    const QRectF badge(card.left(), card.top(), badgeWidth, w(kBadgeHeight));
    QPainterPath badgePath;
    const double r1 = 3;
    // Capped at the badge's height, or the right edge would run back above the top. A height of 24
    // keeps 15, a height of 12 gives 12.
    const double r2 = std::min(15.0, badge.height());
    badgePath.moveTo(badge.left() + r1, badge.top());
    badgePath.lineTo(badge.right(), badge.top());
    badgePath.lineTo(badge.right(), badge.bottom() - r2);
    // The square corner serves as the control point, which bends the outline from the right edge
    // into the bottom one.
    badgePath.quadTo(badge.right(), badge.bottom(), badge.right() - r2, badge.bottom());
    badgePath.lineTo(badge.left(), badge.bottom());
    badgePath.lineTo(badge.left(), badge.top() + r1);
    badgePath.quadTo(badge.left(), badge.top(), badge.left() + r1, badge.top());
    QLinearGradient fill(badge.topLeft(), badge.topRight());
    fill.setStops(badgeOf(rank));
    painter->fillPath(badgePath, fill);
    painter->setFont(number.font());
    painter->setPen(number.color);
    painter->drawText(badge, Qt::AlignCenter, rankText);

    // A copy, unlike the other styles here, because its colour is changed by rank and the shared
    // style must stay as it is.
    TextStyle views = StyleTheme::font_black_31_12_medium;
    views.color = countColor(rank);
    painter->setFont(views.font());
    painter->setPen(views.color);
    const QRectF viewsBox(badge.right() + w(5), badge.top(), card.width(), badge.height());
    painter->drawText(viewsBox, Qt::AlignLeft | Qt::AlignVCenter,
                      Utils::renderFixedNumber(count(item, "view")) +
                          Utils::txt(QStringLiteral("ll")));

    // Laid out with the row's full width, as in cardHeight(); titleWidth() takes off the sides.
    // Another width here could wrap the title differently from the height reserved for it.
    const CardText::Lines title = titleLines(item, rect.width());
    painter->setFont(StyleTheme::font_black_31_14_bold->font());
    painter->setPen(StyleTheme::font_black_31_14_bold->color);
    const double titleTop = badge.bottom() + w(kTitleTop);
    CardText::draw(*painter, title, QPointF(card.left() + w(kSide), titleTop));

    const TextStyle& grey = StyleTheme::font_gray_153_11;
    painter->setFont(grey.font());
    painter->setPen(grey.color);
    const double metaHeight = QFontMetricsF(grey.font()).height();
    const QRectF metaBox(card.left() + w(kSide), titleTop + title.height() + w(kMetaTop),
                         titleWidth(rect.width()), metaHeight);
    const QString comments =
        Utils::renderFixedNumber(count(item, "commentsNum")) + Utils::txt(QStringLiteral("pl"));
    // Measured first because the comment count is drawn in full and the details get what is left.
    const double commentsWidth = QFontMetricsF(grey.font()).horizontalAdvance(comments);
    painter->drawText(metaBox, Qt::AlignRight | Qt::AlignVCenter, comments);
    // In a box 300 wide with comments of 60, the details get 300 - 60 - 10 = 230 and are cut with
    // an ellipsis beyond that. The lower bound of 0 covers comments wider than the box.
    const QString meta = QFontMetricsF(grey.font())
                             .elidedText(metaLine(item), Qt::ElideRight,
                                         std::max(0.0, metaBox.width() - commentsWidth - w(10)));
    painter->drawText(metaBox, Qt::AlignLeft | Qt::AlignVCenter, meta);
}

bool RankRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return false;
    // Unlike the article card, a ranked row does not follow a redirect link.
    const QString route = routeOf(*item);
    if (!route.isEmpty())
        Utils::hooks().jumpRoute(view(), route);
    // The release counts as handled even when the item's type has no route and nothing was opened.
    return true;
}

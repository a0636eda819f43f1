/*
 * Lays out, paints and hit-tests a list row that holds a whole group: a heading followed by the
 * cards of its "items". cardHeight(), paintCard() and itemAt() each walk the items from the top
 * and add up the heights NewsCard::layout gives with the same m_cards, so a change to the spacing
 * in one must be made in all three. A left release is turned into a distance from the row's top,
 * mapped to an item by itemAt() and opened.
 */
#include "past/day_group_delegate.h"

#include "cards/card_picture.h"
#include "images/net_image_painter.h"
#include "lists/json_list_model.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"

#include <QFontMetricsF>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

using DesktopExtension::w;

namespace {

constexpr double kGap = 10;

// Returns a reference into `group`, or to one shared empty array when "items" is missing or not an
// array, so callers can loop without checks. The reference must not outlive `group`.
const Json& itemsOf(const Json& group) {
    static const Json none = Json::array();
    if (!group.is_object())
        return none;
    const auto it = group.find("items");
    return it != group.end() && it->is_array() ? *it : none;
}

QString headingOf(const Json& group) {
    if (!group.is_object())
        return QString();
    const auto it = group.find("group_name");
    if (it == group.end() || it->is_null())
        return QString();
    // A name that is not a string is shown as its JSON text: the number 7 becomes "7".
    return it->is_string() ? QString::fromStdString(it->get<std::string>())
                           : QString::fromStdString(it->dump());
}

} // namespace

DayGroupDelegate::DayGroupDelegate(QListView* view)
    : CardDelegate(view), m_pictures(new NetImagePainter(view)) {}

double DayGroupDelegate::headingHeight() const {
    return QFontMetricsF(StyleTheme::font_black_31_18_semi->font()).height();
}

int DayGroupDelegate::cardHeight(const Json& group, int width) const {
    double height = headingHeight() + w(kGap);
    for (const Json& item : itemsOf(group))
        height += NewsCard::layout(item, width, m_cards).height;
    // Rounded up once, after the fractional heights are summed, so the last card is not cut off:
    // 250.2 gives 251.
    return qCeil(height + w(kGap));
}

void DayGroupDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& group,
                                 const QModelIndex& index) const {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const TextStyle& heading = StyleTheme::font_black_31_18_semi;
    painter->setFont(heading.font());
    painter->setPen(heading.color);
    painter->drawText(QRectF(rect.left(), rect.top(), rect.width(), headingHeight()),
                      Qt::AlignLeft | Qt::AlignVCenter, headingOf(group));
    const CardPicture::Rows rows(m_pictures, index);
    double y = rect.top() + headingHeight() + w(kGap);
    for (const Json& item : itemsOf(group)) {
        const NewsCard::Layout l = NewsCard::layout(item, rect.width(), m_cards);
        // Keeps whatever one card changes on the painter from reaching the next card.
        painter->save();
        NewsCard::paint(*painter, QPointF(rect.left(), y), l, item, m_cards);
        painter->restore();
        y += l.height;
    }
}

const Json* DayGroupDelegate::itemAt(const Json& group, int width, double y) const {
    double top = headingHeight() + w(kGap);
    for (const Json& item : itemsOf(group)) {
        const double height = NewsCard::layout(item, width, m_cards).height;
        // The range is half open, so a shared border belongs to the lower card only. With the
        // first card at 40 and heights of 100, a y of 140 finds the second card.
        if (y >= top && y < top + height)
            return &item;
        top += height;
    }
    return nullptr;
}

bool DayGroupDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const JsonListModel::Item group = JsonListModel::itemOf(index);
    if (!group)
        return false;
    // The event's position counts from the top of the viewport, itemAt() from the top of the row,
    // hence the subtraction.
    const Json* item = itemAt(*group, cardWidth(), mouse->position().y() - option.rect.top());
    if (!item)
        return false;
    // A copy: the card's action may outlive a reload of the list.
    NewsCard::open(view(), Json(*item));
    return true;
}

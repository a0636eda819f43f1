/*
 * Measures, paints and handles clicks for one card of a list, all from a single geometry function.
 * `layout` turns a JSON item and a width into rectangles and broken text lines, with the origin at
 * the row's top left corner. `cardHeight` takes its height, `paintCard` draws into its rectangles
 * and `editorEvent` tests the click against its box. Nothing is cached between these calls, so
 * they agree only as long as they are given the same item and the same width.
 */
#include "mine/mine_reply_row_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "images/net_image_painter.h"
#include "lists/json_list_model.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/date_read.h"
#include "util/json_value_text.h"
#include "util/utils_format.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"

#include <QFontMetricsF>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;

namespace {

// Distances here are unscaled: `layout` passes them through `w()` where it uses them, so a new
// scale takes effect at the next layout. The two line limits at the end are plain counts and are
// not scaled.
constexpr double kSide = 13;
constexpr double kTop = 10;
constexpr double kPicture = 30;
constexpr double kPictureGap = 10;
constexpr double kAfterAuthor = 7;
constexpr double kAfterText = 8;
constexpr double kBoxPadding = 10;
constexpr double kAfterBox = 20;
constexpr double kAfterDate = 20;
constexpr double kAfterDivider = 10;
constexpr int kTextLines = 100;
constexpr int kTitleLines = 2;

// `layout` measures with these style functions and `paintCard` draws with them. Changing a style
// in only one of the two places would make the text overflow or sit wrongly in its rectangle.
const TextStyle& authorStyle() {
    return StyleTheme::font_black_31_12_medium;
}
const TextStyle& prefixStyle() {
    return StyleTheme::font_blue_30_12;
}
const TextStyle& textStyle() {
    return StyleTheme::font_gray_102_13;
}
const TextStyle& titleStyle() {
    return StyleTheme::font_black_31_14;
}
const TextStyle& dateStyle() {
    return StyleTheme::font_gray_153_11;
}

} // namespace

MineReplyRowDelegate::MineReplyRowDelegate(QListView* view, bool isPosts)
    : CardDelegate(view), m_isPosts(isPosts), m_pictures(new NetImagePainter(view)) {}

// The two trailing spaces are measured as part of the text, so they form the gap before the reply.
// With "reply_author" Ann the result is "@Ann" and two spaces.
QString MineReplyRowDelegate::prefixOf(const Json& item) {
    if (CardFields::integer(item, "parent") == 0)
        return QString();
    return QStringLiteral("@") + CardFields::text(item, "reply_author") + QStringLiteral("  ");
}

// The id comes from the item itself, while title and date come from its "contents" object. A cid
// of 57 gives "/hometopicdetailpage/57" for posts.
QString MineReplyRowDelegate::contentRoute(const Json& item, bool isPosts) {
    const QString cid = Utils::jsonText(item, "cid");
    return (isPosts ? QStringLiteral("/hometopicdetailpage/")
                    : QStringLiteral("/homecontentdetailpage/")) +
           cid;
}

QString MineReplyRowDelegate::dateText(const Json& item) {
    const Json& contents = CardFields::at(item, "contents");
    const auto when = Utils::readDateTime(CardFields::text(contents, "created"));
    return when ? Utils::format(*when) : QString();
}

// `y` runs down the card as a cursor: a block is placed at it, then it moves on by the block's
// height and gap. At scale 1 and width 400 the picture spans 13 to 43, the column starts at 53 and
// is 400 - 13 - 53 = 334 wide.
MineReplyRowDelegate::Layout MineReplyRowDelegate::layout(const Json& item, double width) {
    Layout l;
    const double left = w(kSide);
    l.picture = QRectF(left, w(kTop), w(kPicture), w(kPicture));
    const double x = l.picture.right() + w(kPictureGap);
    // The floor of 1 keeps the column width positive in a view that is still very narrow.
    const double columnW = std::max(1.0, width - w(kSide) - x);
    double y = w(kTop);
    const double authorH = QFontMetricsF(authorStyle().font()).height();
    l.author = QRectF(x, y, columnW, authorH);
    y += authorH + w(kAfterAuthor);

    l.prefixText = prefixOf(item);
    if (!l.prefixText.isEmpty()) {
        const QFontMetricsF prefix(prefixStyle().font());
        // The prefix may take at most the whole column. The same width becomes the indent of the
        // reply's first line, so the two stand side by side.
        const double prefixW = std::min(columnW, prefix.horizontalAdvance(l.prefixText));
        l.prefix = QRectF(x, y, prefixW, QFontMetricsF(textStyle().font()).height());
        l.textIndent = prefixW;
    }
    l.text = CardText::layout(CardFields::text(item, "text"), textStyle().font(), columnW,
                              kTextLines, l.textIndent);
    // Without a prefix its rectangle has height 0 and the text decides; with one, an empty reply
    // still takes a line.
    const double textH = std::max(l.text.height(), l.prefix.height());
    l.textBox = QRectF(x, y, columnW, textH);
    y += textH + w(kAfterText);

    const QString title = CardFields::text(CardFields::at(item, "contents"), "title");
    l.title = CardText::layout(title, titleStyle().font(),
                               std::max(1.0, columnW - 2 * w(kBoxPadding)), kTitleLines);
    // An empty title still gets the height of one line, so the box keeps a usable area to click.
    const double titleH = std::max(l.title.height(), QFontMetricsF(titleStyle().font()).height());
    l.box = QRectF(x, y, columnW, titleH + 2 * w(kBoxPadding));
    y = l.box.bottom() + w(kAfterBox);

    const double dateH = QFontMetricsF(dateStyle().font()).height();
    l.date = QRectF(x, y, columnW, dateH);
    y += dateH + w(kAfterDate);
    l.divider = QRectF(x, y, columnW, 0.5);
    // The bottom margin is part of the height. At scale 1 a card goes on for 20 + 0.5 + 10 + 10 =
    // 40.5 below the date line.
    y += 0.5 + w(kAfterDivider) + w(kTop);
    l.height = y;
    return l;
}

int MineReplyRowDelegate::cardHeight(const Json& item, int width) const {
    // Rounded up, so that a height of 180.5 becomes 181 and the last fraction is not cut off.
    return qCeil(layout(item, width).height);
}

void MineReplyRowDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                     const QModelIndex& index) const {
    // Lives until the function returns and so spans the `CardPicture::paint` call, which is itself
    // given neither `m_pictures` nor the index.
    const CardPicture::Rows rows(m_pictures, index);
    const Layout l = layout(item, rect.width());
    painter->save();
    // Moves the origin to the row's corner so that the layout's rectangles can be used unchanged;
    // `restore()` undoes this for the next row.
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    CardPicture::paint(*painter, l.picture, Utils::getPICURL(item), l.picture.width() / 2);

    painter->setFont(authorStyle().font());
    painter->setPen(authorStyle().color);
    painter->drawText(
        l.author, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(authorStyle().font())
            .elidedText(CardFields::text(item, "author"), Qt::ElideRight, l.author.width()));
    if (!l.prefix.isNull()) {
        painter->setFont(prefixStyle().font());
        painter->setPen(prefixStyle().color);
        // The rectangle is exactly as wide as the measured text, so half a unit of slack keeps
        // rounding from eliding a prefix that fits.
        painter->drawText(l.prefix, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(prefixStyle().font())
                              .elidedText(l.prefixText, Qt::ElideRight, l.prefix.width() + 0.5));
    }
    painter->setFont(textStyle().font());
    painter->setPen(textStyle().color);
    // The indent must be the one the lines were broken with in `layout`.
    CardText::draw(*painter, l.text, l.textBox.topLeft(), l.textIndent);

    painter->fillRect(l.box, QColor::fromRgba(StyleTheme::gray242Color));
    painter->setFont(titleStyle().font());
    painter->setPen(titleStyle().color);
    CardText::draw(*painter, l.title, l.box.topLeft() + QPointF(w(kBoxPadding), w(kBoxPadding)));

    painter->setFont(dateStyle().font());
    painter->setPen(dateStyle().color);
    painter->drawText(l.date, Qt::AlignLeft | Qt::AlignVCenter, dateText(item));
    painter->fillRect(l.divider, QColor::fromRgba(StyleTheme::gray230Color));
    painter->restore();
}

bool MineReplyRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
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
    // Turns the viewport position into the row's own coordinates: a release at y 420 in a row that
    // starts at 300 is tested at 120.
    const QPointF at = mouse->position() - QPointF(option.rect.topLeft());
    if (!layout(*item, option.rect.width()).box.contains(at))
        return false;
    Utils::hooks().jumpRoute(view(), contentRoute(*item, m_isPosts));
    return true;
}

/*
 * Measures and paints the apps of a list and answers clicks on them, as full-width rows or as
 * tiles, depending on the flag given to the constructor. sizeHint and cardHeight settle the space
 * of an item; paintCard then hands its rectangle to paintRow or paintTile, which work downwards
 * with a running y. paintRow steps through the same line heights and gaps that cardHeight adds up,
 * so the two must be changed together. A left click ends in open, which reports the click and
 * opens the address.
 */
#include "welfare/welfare_app_delegate.h"

#include "api/home_api.h"
#include "cards/card_fields.h"
#include "cards/card_text.h"
#include "images/net_image_painter.h"
#include "lists/json_list_model.h"
#include "lists/refresh_list_view.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/utils_format.h"
#include "util/utils_links.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

using DesktopExtension::w;

namespace {

constexpr double kPicture = 60;
constexpr double kRowSpace = 17;
constexpr double kPillHeight = 26;
constexpr double kNameHeight = 20;
constexpr QRgb kHairline = StyleTheme::gray238Color;

// The pill of an app: the "xiazi" text on a red capsule, as wide as its text allows.
QRectF pillRect(const QPointF& centre) {
    // The width follows the text in the pill's own font, plus w(24) for both sides together.
    // Callers that need only the width pass {0, 0} as the centre.
    const QFontMetricsF metrics(StyleTheme::font_white_255_12->font());
    const double width = metrics.horizontalAdvance(Utils::txt(QStringLiteral("xiazi"))) + w(24);
    return QRectF(centre.x() - width / 2, centre.y() - w(kPillHeight) / 2, width, w(kPillHeight));
}

void paintPill(QPainter* painter, const QRectF& rect) {
    QPainterPath path;
    // A radius of half the height turns both ends into half circles.
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter->fillPath(path, QColor::fromRgba(StyleTheme::red246Color));
    painter->setFont(StyleTheme::font_white_255_12->font());
    painter->setPen(QColor::fromRgba(StyleTheme::whiteColor));
    painter->drawText(rect, Qt::AlignCenter, Utils::txt(QStringLiteral("xiazi")));
}

void paintLine(QPainter* painter, const QRectF& rect, const QString& text, const TextStyle& style,
               Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    const QFont font = style.font();
    painter->setFont(font);
    painter->setPen(style.color);
    // In a very narrow view the width left for text can be negative, so it is held at zero before
    // eliding.
    const QString shown =
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, rect.width()));
    painter->drawText(rect, int(align) | Qt::TextSingleLine, shown);
}

CardText::Lines introLines(const Json& app, double width) {
    return CardText::layout(CardFields::string(app, "intro"), StyleTheme::font_black_31_12->font(),
                            width, 2);
}

QFontMetricsF metricsOf(const TextStyle& style) {
    return QFontMetricsF(style.font());
}

} // namespace

WelfareAppDelegate::WelfareAppDelegate(QListView* view, bool rows)
    : CardDelegate(view), m_list(view), m_rows(rows), m_pictures(new NetImagePainter(view)) {}

void WelfareAppDelegate::prepareView(QListView* view) {
    view->verticalScrollBar()->setSingleStep(DesktopExtension::wi(24));
    // Adjust lays the items out again when the view is resized; without it the tiles would keep
    // their old places.
    view->setResizeMode(QListView::Adjust);
    view->viewport()->setCursor(Qt::PointingHandCursor);
    if (!m_rows) {
        if (auto* cards = qobject_cast<RefreshListView*>(view))
            cards->setColumns(kColumns);
    }
}

// The integer division drops the remainder: a card width of 1000 gives 999 / 7 = 142, and seven
// such tiles take 994 pixels. The lower bound of 1 keeps the width positive while the view has
// hardly any.
int WelfareAppDelegate::tileWidth() const {
    // One pixel short, so that seven always fit on a line whatever the rounding.
    return std::max(1, (cardWidth() - 1) / kColumns);
}

QSize WelfareAppDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // A tile replaces only the width; the height stays as the base class gave it.
    QSize size = CardDelegate::sizeHint(option, index);
    if (!m_rows)
        size.setWidth(tileWidth());
    return size;
}

int WelfareAppDelegate::cardHeight(const Json& item, int width) const {
    if (!m_rows) {
        // The gap is taken off before the ratio is applied and added again below. With w() at one
        // pixel per unit and a tile width of 142, that is 132 / 0.72 + 10 = 193.3, rounded up to
        // 194. Neither the item nor the given width plays a part, which is what lets
        // uniformHeights be true for tiles.
        const double tile = tileWidth() - w(kTileGap);
        return qCeil(tile / kTileRatio + w(kTileGap));
    }
    const double textWidth = width - w(kPicture) - w(10) - pillRect({0, 0}).width() - w(10);
    const double texts = metricsOf(StyleTheme::font_black_31_14_bold).height() + w(4) +
                         metricsOf(StyleTheme::font_gray_153_12).height() + w(4) +
                         introLines(item, textWidth).height();
    // The taller of picture and texts decides. At one pixel per unit, a row with short texts is 17
    // + 60 + 17 + 0.5 = 94.5, rounded up to 95. The last half unit is room for the hairline.
    return qCeil(w(kRowSpace) + std::max(w(kPicture), texts) + w(kRowSpace) + w(0.5));
}

bool WelfareAppDelegate::onlyApp(const QModelIndex& index) const {
    // An index of any other kind of model gives false, so its row keeps the hairline.
    const auto* model = qobject_cast<const JsonListModel*>(index.model());
    return model && model->size() == 1;
}

void WelfareAppDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                   const QModelIndex& index) const {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // A tile takes tileWidth() from the left edge of the rectangle, whatever its full width, to
    // agree with sizeHint.
    if (m_rows)
        paintRow(painter, rect, item, index);
    else
        paintTile(painter, QRect(rect.topLeft(), QSize(tileWidth(), rect.height())), item, index);
}

void WelfareAppDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& app,
                                  const QModelIndex& index) const {
    const double top = rect.top() + w(kRowSpace);
    const QRectF picture(rect.left(), top, w(kPicture), w(kPicture));
    m_pictures->paint(painter, picture, Utils::getPICURL(app), index, BoxFit::Cover, w(5));

    const QRectF pill = pillRect({0, 0});
    const double textLeft = picture.right() + w(10);
    const double textWidth = rect.right() - textLeft - pill.width() - w(10);
    double y = top;
    const double nameHeight = metricsOf(StyleTheme::font_black_31_14_bold).height();
    paintLine(painter, QRectF(textLeft, y, textWidth, nameHeight), CardFields::string(app, "name"),
              StyleTheme::font_black_31_14_bold);
    y += nameHeight + w(4);
    const double countHeight = metricsOf(StyleTheme::font_gray_153_12).height();
    paintLine(painter, QRectF(textLeft, y, textWidth, countHeight),
              Utils::renderFixedNumber(CardFields::integer(app, "clicked")),
              StyleTheme::font_gray_153_12);
    y += countHeight + w(4);
    const CardText::Lines intro = introLines(app, textWidth);
    painter->setFont(StyleTheme::font_black_31_12->font());
    painter->setPen(StyleTheme::font_black_31_12->color);
    CardText::draw(*painter, intro, QPointF(textLeft, y));

    // The pill is centred on the whole body, not on the picture: when a long intro makes the row
    // taller, the pill moves down while the picture stays at the top.
    const double bodyHeight = rect.height() - 2 * w(kRowSpace) - w(0.5);
    paintPill(painter, pillRect(QPointF(rect.right() - pill.width() / 2, top + bodyHeight / 2)));
    if (!onlyApp(index)) {
        // QRect::bottom() is the last pixel row, so 1 is added to reach the true lower edge.
        painter->fillRect(QRectF(rect.left(), rect.bottom() + 1 - w(0.5), rect.width(), w(0.5)),
                          QColor::fromRgba(kHairline));
    }
}

void WelfareAppDelegate::paintTile(QPainter* painter, const QRect& rect, const Json& app,
                                   const QModelIndex& index) const {
    // The gap is shared by the tiles on either side of it.
    const QRectF tile = QRectF(rect).adjusted(w(kTileGap) / 2, 0, -w(kTileGap) / 2, -w(kTileGap));
    // At one pixel per unit the block is 60 + 6 + 20 + 6 + 26 = 118, so a tile 184 high leaves 33
    // above it. In a lower tile the block starts at the top edge and runs over the bottom.
    const double block = w(kPicture) + w(6) + w(kNameHeight) + w(6) + w(kPillHeight);
    double y = tile.top() + std::max(0.0, (tile.height() - block) / 2);
    const QRectF picture(tile.center().x() - w(kPicture) / 2, y, w(kPicture), w(kPicture));
    m_pictures->paint(painter, picture, Utils::getPICURL(app), index, BoxFit::Cover, w(8));
    y += w(kPicture) + w(6);
    paintLine(painter, QRectF(tile.left(), y, tile.width(), w(kNameHeight)),
              CardFields::string(app, "name"), StyleTheme::font_black_31_14_bold, Qt::AlignCenter);
    y += w(kNameHeight) + w(6);
    paintPill(painter, pillRect(QPointF(tile.center().x(), y + w(kPillHeight) / 2)));
}

// value() throws on JSON that is not an object, hence the tests; a missing field is sent as null.
void WelfareAppDelegate::open(QObject* context, const Json& app) {
    // The report is not waited for and does not change what opens.
    reqAdClickCount(app.is_object() ? app.value("report_id", Json()) : Json(),
                    app.is_object() ? app.value("report_type", Json()) : Json(), context,
                    [](std::optional<RawResponseModel>) {});
    Utils::openURL(CardFields::string(app, "url"));
}

bool WelfareAppDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                     const QStyleOptionViewItem&, const QModelIndex& index) {
    // False leaves the event unhandled for the view; true is returned only after an app has been
    // opened.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return false;
    open(m_list, *item);
    return true;
}

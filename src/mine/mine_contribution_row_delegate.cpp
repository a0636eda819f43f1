/*
 * Lays out, paints and opens the rows of one contribution tab. The status given at construction is
 * the same for all rows of the view and decides which optional parts a row has and whether it can
 * be opened. layout() is the one source of geometry: cardHeight takes the row height from it and
 * paintCard its rectangles, so a change of measure there reaches both. The static text and route
 * helpers signal "not on this tab" with an empty string, which the painting and the click handling
 * test for.
 */
#include "mine/mine_contribution_row_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_picture.h"
#include "images/net_image_painter.h"
#include "lists/json_list_model.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"
#include "util/utils_hooks.h"
#include "util/utils_links.h"

#include <QFontMetricsF>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>

using DesktopExtension::w;

namespace {

// Lengths in design units, which go through w() before use.
constexpr double kGap = 10;
constexpr double kReviewTop = 10;
constexpr double kAfter = 20;
constexpr int kTitleLines = 3;

const TextStyle& titleStyle() {
    return StyleTheme::font_black_31_15_bold;
}
const TextStyle& dateStyle() {
    return StyleTheme::font_gray_153_12;
}
const TextStyle& redStyle() {
    return StyleTheme::font_red_246_12;
}
const TextStyle& stageStyle() {
    return StyleTheme::font_black_31_12;
}

} // namespace

MineContributionRowDelegate::MineContributionRowDelegate(QListView* view, qint64 status)
    : CardDelegate(view), m_status(status), m_pictures(new NetImagePainter(view)) {}

QString MineContributionRowDelegate::royaltyText(const Json& item, qint64 status) {
    if (status != 0)
        return QString();
    return Utils::txt(QStringLiteral("gfsy")) + QStringLiteral("：") +
           Utils::jsonText(item, "income") + QStringLiteral(" RMB");
}

QString MineContributionRowDelegate::reviewText(const Json& item, qint64 status) {
    if (status == 0)
        return Utils::txt(QStringLiteral("dsh"));
    if (status == 1)
        return Utils::jsonText(item, "denied_reason");
    return QString();
}

QString MineContributionRowDelegate::routeOf(const Json& item, qint64 status) {
    if (status != 2)
        return QString();
    return QStringLiteral("/homecontentdetailpage/") + Utils::jsonText(item, "cid");
}

// The rectangles are relative to the row's own top left corner; paintCard moves the painter there
// before it uses them.
MineContributionRowDelegate::Layout
MineContributionRowDelegate::layout(const Json& item, double width, qint64 status) {
    Layout l;
    const double pictureW = width / 2;
    // The picture takes half the row at a ratio of 375 to 130: a row 750 wide gives a picture of
    // 375 by 130.
    l.picture = QRectF(0, 0, pictureW, pictureW * 130 / 375);
    const double x = l.picture.right() + w(kGap);
    // Stays at 1 or more, so that a very narrow view still gives the text layout a positive width.
    const double columnW = std::max(1.0, width - x);
    l.titleLines = CardText::layout(CardFields::text(item, "title"), titleStyle().font(), columnW,
                                    kTitleLines);
    l.title = QRectF(x, 0, columnW, l.titleLines.height());
    const double dateH = QFontMetricsF(dateStyle().font()).height();
    // The taller side sets the height, and the date sits at its bottom. With a picture 52 high, a
    // title of 60 and a date of 15, the row part is 75 and the date starts at 60; with a picture
    // 130 high it starts at 115.
    const double rowH = std::max(l.picture.height(), l.title.height() + dateH);
    l.picture.setHeight(std::max(l.picture.height(), 1.0));
    l.date = QRectF(x, rowH - dateH, columnW, dateH);
    double y = rowH;
    // On the other tabs review stays a null rectangle, which paintCard takes as the sign to leave
    // the line out.
    if (status == 0 || status == 1) {
        const double reviewH = QFontMetricsF(stageStyle().font()).height();
        l.review = QRectF(0, y + w(kReviewTop), width, reviewH);
        y = l.review.bottom();
    }
    l.height = y + w(kAfter);
    return l;
}

int MineContributionRowDelegate::cardHeight(const Json& item, int width) const {
    // Rounded up, since a height cut to whole pixels could clip the row: 95.2 gives 96.
    return qCeil(layout(item, width, m_status).height);
}

void MineContributionRowDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                            const QModelIndex& index) const {
    const CardPicture::Rows rows(m_pictures, index);
    const Layout l = layout(item, rect.width(), m_status);
    painter->save();
    painter->translate(rect.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    CardPicture::paint(*painter, l.picture, Utils::getPICURL(item), w(4));
    painter->setFont(titleStyle().font());
    painter->setPen(titleStyle().color);
    CardText::draw(*painter, l.titleLines, l.title.topLeft());
    painter->setFont(dateStyle().font());
    painter->setPen(dateStyle().color);
    painter->drawText(l.date, Qt::AlignLeft | Qt::AlignVCenter,
                      Utils::jsonText(item, "created_at"));
    const QString royalty = royaltyText(item, m_status);
    if (!royalty.isEmpty()) {
        painter->setFont(redStyle().font());
        painter->setPen(redStyle().color);
        // Shares the rectangle of the date, one text at each end of the same line.
        painter->drawText(l.date, Qt::AlignRight | Qt::AlignVCenter, royalty);
    }
    if (!l.review.isNull()) {
        const QString stage = Utils::txt(QStringLiteral("dqshjd"));
        painter->setFont(stageStyle().font());
        painter->setPen(stageStyle().color);
        painter->drawText(l.review, Qt::AlignLeft | Qt::AlignVCenter, stage);
        // The red text starts where the stage text ends, so the width is measured in the font the
        // stage was drawn with. In a row 300 wide with a stage of 72, the reason has 228 left and
        // is elided to that.
        const double stageW = QFontMetricsF(stageStyle().font()).horizontalAdvance(stage);
        const QRectF rest = l.review.adjusted(stageW, 0, 0, 0);
        painter->setFont(redStyle().font());
        painter->setPen(redStyle().color);
        painter->drawText(
            rest, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(redStyle().font())
                .elidedText(reviewText(item, m_status), Qt::ElideRight, rest.width()));
    }
    // Undoes the shift to this row's corner, which would otherwise carry over to whatever is
    // painted next.
    painter->restore();
}

bool MineContributionRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                              const QStyleOptionViewItem&,
                                              const QModelIndex& index) {
    // Acts on the release of the left button. Returning false leaves the event unhandled, here as
    // well as for a missing item or a tab whose rows have no route.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    const JsonListModel::Item item = JsonListModel::itemOf(index);
    if (!item)
        return false;
    const QString route = routeOf(*item, m_status);
    if (route.isEmpty())
        return false;
    Utils::hooks().jumpRoute(view(), route);
    return true;
}

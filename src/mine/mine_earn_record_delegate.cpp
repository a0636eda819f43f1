/*
 * Measures and paints an income record in two lines: nickname and amount above, description and
 * time below. cardHeight and paintCard work out the column width, the wrapped description and the
 * content height separately, with the same formulas. A change to a font, a gap or the line limit
 * has to be made in both, or the text no longer fits the row it was given.
 */
#include "mine/mine_earn_record_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_text.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>

#include <algorithm>

using DesktopExtension::w;
using DesktopExtension::wi;

namespace {

constexpr double kSide = 13;
constexpr double kGap = 10;

qint64 typeOf(const Json& record) {
    return CardFields::integer(record, "type");
}

} // namespace

MineEarnRecordDelegate::MineEarnRecordDelegate(QListView* view) : CardDelegate(view) {}

QString MineEarnRecordDelegate::amountText(const Json& record) {
    const qint64 type = typeOf(record);
    // A record of another type gets no sign: a coinCnt of 50 reads "+50" for type 1, "-50" for
    // type 2 and "50" for type 3.
    const QString sign = type == 1 ? QStringLiteral("+") : type == 2 ? QStringLiteral("-") : "";
    return sign + Utils::jsonText(record, "coinCnt");
}

QColor MineEarnRecordDelegate::amountColor(const Json& record) {
    return QColor::fromRgba(typeOf(record) == 1 ? StyleTheme::blue25Color
                                                : StyleTheme::red246Color);
}

int MineEarnRecordDelegate::cardHeight(const Json& item, int width) const {
    // 70 units, or more when the description runs to several lines.
    const double half = std::max(1.0, (width - 2 * w(kSide) - w(kGap)) / 2);
    const CardText::Lines desc = CardText::layout(Utils::jsonText(item, "desc"),
                                                  StyleTheme::font_gray_153_12->font(), half, 5);
    const double first = QFontMetricsF(StyleTheme::font_black_31_14->font()).height();
    // The content is at least 42 units, and 28 more are left for the space above and below. At a
    // scale of 1, a first line of 20 and a description of 17 make 41, so 42 counts and the row is
    // 70; a description of 51 makes 75 and a row of 103.
    const double content = std::max(w(42), first + w(4) + desc.height());
    return std::max(wi(70), qCeil(content + w(28)));
}

void MineEarnRecordDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                       const QModelIndex&) const {
    painter->setRenderHint(QPainter::TextAntialiasing);
    const double left = rect.left() + w(kSide);
    // QRect::right() is the last pixel inside, so 1 is added to get the edge. For a row 375 wide
    // from 0, with w(13) as 13, the edge is 374 + 1 - 13 = 362, and the inner width of 349 agrees
    // with cardHeight.
    const double right = rect.right() + 1 - w(kSide);
    const double width = std::max(1.0, right - left);
    const double half = std::max(1.0, (width - w(kGap)) / 2);
    const CardText::Lines desc = CardText::layout(Utils::jsonText(item, "desc"),
                                                  StyleTheme::font_gray_153_12->font(), half, 5);
    const double first = QFontMetricsF(StyleTheme::font_black_31_14->font()).height();
    const double content = std::max(w(42), first + w(4) + desc.height());
    const double top = rect.top() + (rect.height() - content) / 2;

    const TextStyle& name = StyleTheme::font_black_31_14;
    painter->setFont(name.font());
    painter->setPen(name.color);
    const QString amount = amountText(item);
    // The amount is measured first and the nickname gets what is left: of 349, an amount of 40 and
    // a gap of 10 leave 299. The amount is not shortened.
    const double amountWidth = QFontMetricsF(name.font()).horizontalAdvance(amount);
    painter->drawText(QRectF(left, top, std::max(0.0, width - amountWidth - w(kGap)), first),
                      Qt::AlignLeft | Qt::AlignTop,
                      QFontMetricsF(name.font())
                          .elidedText(Utils::jsonText(item, "nickname"), Qt::ElideRight,
                                      std::max(0.0, width - amountWidth - w(kGap))));
    painter->setPen(amountColor(item));
    painter->drawText(QRectF(left, top, width, first), Qt::AlignRight | Qt::AlignTop, amount);

    const TextStyle& grey = StyleTheme::font_gray_153_12;
    painter->setFont(grey.font());
    painter->setPen(grey.color);
    const double lineHeight = QFontMetricsF(grey.font()).height();
    // The description and the time hang from the bottom of the content, so the slack of a short
    // record falls between the two lines.
    const double bottom = top + content;
    CardText::draw(*painter, desc, QPointF(left, bottom - desc.height()));
    // Elided on the left, so that a time too long for its half keeps its end.
    painter->drawText(QRectF(left + half + w(kGap), bottom - lineHeight, half, lineHeight),
                      Qt::AlignRight | Qt::AlignBottom,
                      QFontMetricsF(grey.font())
                          .elidedText(Utils::jsonText(item, "created_at"), Qt::ElideLeft, half));
    // A hairline of at least one pixel: a thinner one paints none.
    const int line = std::max(1, int(w(0.5)));
    // bottom() is the last pixel row inside, so the line ends exactly at the lower edge of the row
    // and stays within it.
    painter->fillRect(QRectF(left, rect.bottom() + 1 - line, width, double(line)),
                      QColor::fromRgba(StyleTheme::gray230Color));
}

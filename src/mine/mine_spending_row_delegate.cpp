/*
 * Measures and paints one spending record as a gray rounded card: source and signed amount on the
 * first line, description and date on the second. cardHeight and paintCard use the same paddings,
 * line heights and descLines, so a change to the layout in one needs the same change in the other.
 */
#include "mine/mine_spending_row_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_text.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "widgets/screen_kit.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>

using DesktopExtension::w;

namespace {

constexpr double kSpendPad = 13;
// The gap is the empty strip below a card: cardHeight counts it and paintCard leaves it unpainted.
constexpr double kSpendGap = 20;
constexpr int kDescLines = 5;

QString field(const Json& item, const char* key) {
    return CardFields::asText(CardFields::at(item, key));
}

double lineOf(const TextStyle& style) {
    return QFontMetricsF(style.font()).height();
}

void drawText(QPainter* p, const TextStyle& style, const QRectF& box, int flags,
              const QString& text) {
    p->setFont(style.font());
    p->setPen(style.color);
    // The width is held at zero or more, since a narrow row can make the box's width negative.
    const QString shown =
        QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, std::max(0.0, box.width()));
    p->drawText(box, flags | Qt::TextSingleLine, shown);
}

} // namespace
MineSpendingRowDelegate::MineSpendingRowDelegate(QListView* view) : CardDelegate(view) {}

bool MineSpendingRowDelegate::isIncome(const Json& item) {
    // Any type other than 1 counts as spending: a coin of "50" reads "+ 50" for type 1 and "- 50"
    // otherwise.
    return CardFields::integer(item, "type") == 1;
}

QString MineSpendingRowDelegate::movement(const Json& item) {
    return (isIncome(item) ? QStringLiteral("+ ") : QStringLiteral("- ")) + field(item, "coin");
}

QString MineSpendingRowDelegate::source(const Json& item) {
    const QString text = field(item, "source_str");
    return text.isEmpty() ? Utils::txt("zwsj") : text;
}

namespace {

CardText::Lines descLines(const Json& item, int width) {
    // Takes the full row width and works out the left half itself: at a scale of 1, a width of 362
    // gives (362 - 26 - 10) / 2 = 163. The floor of 1 keeps the layout width positive.
    const double half = std::max(1.0, (width - 2 * w(kSpendPad) - w(10)) / 2);
    return CardText::layout(field(item, "desc"), StyleTheme::font_gray_153_12->font(), half,
                            kDescLines);
}

} // namespace

int MineSpendingRowDelegate::cardHeight(const Json& item, int width) const {
    const double h14 = lineOf(StyleTheme::font_black_31_14);
    const double h12 = lineOf(StyleTheme::font_gray_153_12);
    // The date shares this line, so it is at least one gray line high even when the description is
    // empty.
    const double second = std::max(h12, descLines(item, width).height());
    return int(std::ceil(2 * w(kSpendPad) + h14 + w(10) + second + w(kSpendGap)));
}

void MineSpendingRowDelegate::paintCard(QPainter* p, const QRect& rect, const Json& item,
                                        const QModelIndex&) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect.left(), rect.top(), rect.width(), rect.height() - w(kSpendGap));
    p->setPen(Qt::NoPen);
    p->setBrush(QColor::fromRgba(StyleTheme::gray244Color));
    p->drawRoundedRect(box, w(3), w(3));
    const double left = box.left() + w(kSpendPad);
    const double inner = box.width() - 2 * w(kSpendPad);
    double y = box.top() + w(kSpendPad);
    const TextStyle& black = StyleTheme::font_black_31_14;
    const double h14 = lineOf(black);
    const TextStyle coin =
        Utils::styleOf(14, isIncome(item) ? StyleTheme::blue25Color : StyleTheme::red246Color);
    const QString moved = movement(item);
    // The amount gets its own width plus 1 against rounding, but at most half the card, so the
    // source keeps room; a longer amount is elided.
    const double movedWidth =
        std::min(inner / 2, QFontMetricsF(coin.font()).horizontalAdvance(moved) + 1);
    drawText(p, black, QRectF(left, y, inner - movedWidth - w(10), h14),
             Qt::AlignLeft | Qt::AlignVCenter, source(item));
    drawText(p, coin, QRectF(left + inner - movedWidth, y, movedWidth, h14),
             Qt::AlignRight | Qt::AlignVCenter, moved);
    y += h14 + w(10);
    const TextStyle& gray = StyleTheme::font_gray_153_12;
    const double half = (inner - w(10)) / 2;
    p->setFont(gray.font());
    p->setPen(gray.color);
    CardText::draw(*p, descLines(item, rect.width()), QPointF(left, y));
    drawText(p, gray, QRectF(left + half + w(10), y, half, lineOf(gray)),
             Qt::AlignRight | Qt::AlignVCenter, field(item, "created_at"));
    p->restore();
}

/*
 * Measures and paints one income bill straight from its JSON record. The record's kind decides the
 * headline, the sign and colour of the amount, and whether a tag pill is drawn. cardHeight and
 * paintCard walk through the same parts in the same order and share headLines and innerWidth; a
 * part added to one has to be added to the other, or the content no longer fits its row.
 */
#include "mine/mine_income_bill_delegate.h"

#include "cards/card_fields.h"
#include "cards/card_text.h"
#include "text/text_table.h"
#include "theme/desktop_extension.h"
#include "theme/style_theme.h"
#include "util/json_value_text.h"

#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QPainterPath>

using DesktopExtension::w;

namespace {

// These lengths are in design units and go through w() where they are used. kBelow is the gap
// under a card: it counts in the row's height but lies outside the filled box.
constexpr double kSide = 13;
constexpr double kInner = 13;
constexpr double kBelow = 10;
constexpr double kStep = 5;
constexpr double kPill = 18;
constexpr QRgb kFill = StyleTheme::gray247Color;
constexpr QRgb kGreen = StyleTheme::green76Color;

const Json& member(const Json& record, const char* key) {
    // A lasting null value stands in for a missing or non-object member, so the function can
    // return a reference and callers can search the result without a test of their own.
    static const Json none;
    const auto it = record.find(key);
    return it != record.end() && it->is_object() ? *it : none;
}

double innerWidth(int width) {
    // At a scale of 1 a row of 375 leaves 375 - 26 - 26 = 323 for the text; a very narrow row
    // still gets 1.
    return std::max(1.0, width - 2 * w(kSide) - 2 * w(kInner));
}

CardText::Lines headLines(const Json& item, int width) {
    return CardText::layout(MineIncomeBillDelegate::headline(item),
                            StyleTheme::font_black_31_12_bold->font(), innerWidth(width), 3);
}

} // namespace

MineIncomeBillDelegate::MineIncomeBillDelegate(QListView* view) : CardDelegate(view) {}

qint64 MineIncomeBillDelegate::kindOf(const Json& record) {
    // A record without a snapshot gives 0, which isWithdrawalStep counts as a step, so such a bill
    // has no tag pill.
    return CardFields::integer(member(record, "snapshot_data"), "status");
}

QString MineIncomeBillDelegate::headline(const Json& record) {
    const Json& snapshot = member(record, "snapshot_data");
    if (isWithdrawalStep(kindOf(record))) {
        // The key is tested before it is read, because operator[] on a constant JSON object needs
        // the key to exist. A null description also leads to the substitute text, while an empty
        // string is kept.
        const bool has =
            snapshot.is_object() && snapshot.contains("descp") && !snapshot["descp"].is_null();
        return has ? Utils::jsonText(snapshot, "descp") : Utils::txt("zwsj");
    }
    return Utils::jsonText(snapshot, "title");
}

QString MineIncomeBillDelegate::tagLine(const Json& record) {
    QStringList tags;
    const Json& source = member(record, "source_member");
    if (source.is_object()) {
        const auto it = source.find("tag_list");
        if (it != source.end() && it->is_array())
            for (const Json& tag : *it)
                tags << Utils::jsonText(tag);
    }
    // Tags "a" and "b" end the line as "a#b"; without tags just the label and the blank remain.
    return Utils::txt("tgqy") + QStringLiteral(" ") + tags.join(QLatin1Char('#'));
}

QString MineIncomeBillDelegate::amountLine(const Json& record) {
    const QString coins = Utils::jsonText(record, "coinCnt") + QStringLiteral(" RMB");
    // With a coinCnt of 5, kind 6 ends in "+5 RMB", kinds 1 and 0 in "-5 RMB", and any other kind
    // in "5 RMB" without a sign.
    switch (kindOf(record)) {
    case 6:
        return Utils::txt("txtk") + QStringLiteral("：+") + coins;
    case 1:
        return Utils::txt("txcg") + QStringLiteral("：-") + coins;
    case 0:
        return Utils::txt("sqtx") + QStringLiteral("：-") + coins;
    default:
        return Utils::txt("gfsy") + QStringLiteral("：") + coins;
    }
}

QColor MineIncomeBillDelegate::amountColor(const Json& record) {
    return QColor::fromRgba(kindOf(record) == 6 ? kGreen : StyleTheme::red246Color);
}

int MineIncomeBillDelegate::cardHeight(const Json& item, int width) const {
    const double line = QFontMetricsF(StyleTheme::font_black_31_12->font()).height();
    // With a headline 30 high and a text line of 15, at a scale of 1, a step takes 26 + 30 + 5 +
    // 15 + 10 = 86 and a royalty 23 more, 109. The sum is rounded up so that no fraction is cut
    // off.
    double height = 2 * w(kInner) + headLines(item, width).height() + w(kStep) + line;
    if (!isWithdrawalStep(kindOf(item)))
        height += w(kPill) + w(kStep);
    return qCeil(height + w(kBelow));
}

void MineIncomeBillDelegate::paintCard(QPainter* painter, const QRect& rect, const Json& item,
                                       const QModelIndex&) const {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    const QRectF box(rect.left() + w(kSide), rect.top(), rect.width() - 2 * w(kSide),
                     rect.height() - w(kBelow));
    QPainterPath fill;
    fill.addRoundedRect(box, w(3), w(3));
    painter->fillPath(fill, QColor::fromRgba(kFill));
    const double left = box.left() + w(kInner);
    const double width = innerWidth(rect.width());
    // From here on `top` marks where the next part begins; each part moves it by its own height
    // and one step.
    double top = box.top() + w(kInner);

    const CardText::Lines head = headLines(item, rect.width());
    painter->setFont(StyleTheme::font_black_31_12_bold->font());
    painter->setPen(StyleTheme::font_black_31_12_bold->color);
    CardText::draw(*painter, head, QPointF(left, top));
    top += head.height() + w(kStep);

    // Has to be the same condition as in cardHeight, which reserves the room for the pill.
    if (!isWithdrawalStep(kindOf(item))) {
        const TextStyle& pillText = StyleTheme::font_white_255_10;
        const QFontMetricsF metrics(pillText.font());
        // The text is shortened first and the pill then made to fit it, so text and padding
        // together stay within the inner width.
        const QString tags =
            metrics.elidedText(tagLine(item), Qt::ElideRight, std::max(0.0, width - 2 * w(8)));
        const QRectF pill(left, top, metrics.horizontalAdvance(tags) + 2 * w(8), w(kPill));
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, w(3), w(3));
        painter->fillPath(pillPath, QColor::fromRgba(StyleTheme::red246Color));
        painter->setFont(pillText.font());
        painter->setPen(pillText.color);
        painter->drawText(pill, Qt::AlignCenter, tags);
        top += w(kPill) + w(kStep);
    }

    const TextStyle& black = StyleTheme::font_black_31_12;
    const QFontMetricsF metrics(black.font());
    const QRectF row(left, top, width, metrics.height());
    const QString amount = amountLine(item);
    // The amount has precedence over the date: in a row of 323 an amount of 120 leaves 193 for the
    // date after the gap of 10.
    const double amountWidth = std::min(width, metrics.horizontalAdvance(amount));
    painter->setFont(black.font());
    painter->setPen(amountColor(item));
    // Shortened at its left end, so the figure and the currency stay readable when space runs out.
    painter->drawText(row, Qt::AlignRight | Qt::AlignVCenter,
                      metrics.elidedText(amount, Qt::ElideLeft, width));
    painter->setPen(black.color);
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(Utils::jsonText(item, "created_at"), Qt::ElideRight,
                                         std::max(0.0, width - amountWidth - w(10))));
}
